// The names sync clients give the files they are still writing, which a watch never takes
// for photos.
#include "watch/sync_temp_names.h"

#include <gtest/gtest.h>

namespace shrinkwell {
namespace {

TEST(SyncTempNames, AreNeverPhotos) {
  const struct {
    const char* name;
    bool temp;
  } cases[] = {
      {".syncthing.IMG_0001.jpg.tmp", true},
      {"~syncthing~IMG_0001.jpg.tmp", true},
      {".IMG_0001.jpg.~3f2a", true},
      {"IMG_0001.jpg.part", true},
      {"IMG_0001.jpg.ocTransferId1234.part", true},
      {".shrinkwell-0123456789abcdef.tmp", true},
      {"IMG_0001.jpg", false},
      {".hidden.jpg", false},
      {"IMG~1.jpg", false},
      {"syncthing.jpg", false},
      {".IMG_0001.jpg.~", false},
      {"part.jpg", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSyncTempName(c.name), c.temp) << c.name;
}

}  // namespace
}  // namespace shrinkwell
