#include "image/codec/heif_library.h"

namespace shrinkwell {

void EnsureHeifStarted() {
  static const bool started = [] {
    heif_init(nullptr);
    return true;
  }();
  (void)started;
}

}  // namespace shrinkwell
