#include "image/metadata/exiv2_library.h"

#include <mutex>

#include "image/metadata/xmp_namespaces.h"

namespace shrinkwell {
namespace {

// exiv2 calls this around every change of the XMP namespace registry, which all threads
// share; without it two photos registering a namespace at once corrupt it.
void LockXmpRegistry(void* data, bool lock) {
  auto* mutex = static_cast<std::mutex*>(data);
  if (lock) {
    mutex->lock();
  } else {
    mutex->unlock();
  }
}

}  // namespace

std::mutex& Exiv2Calls() {
  static std::mutex calls;
  return calls;
}

void EnsureExiv2Started() {
  static std::once_flag once;
  std::call_once(once, [] {
    static std::mutex xmp_registry;
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize(LockXmpRegistry, &xmp_registry);
    FixXmpNamespaces();
  });
}

}  // namespace shrinkwell
