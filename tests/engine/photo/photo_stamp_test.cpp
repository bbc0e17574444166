// The stamp an output carries about its photo: the photo as it was opened, the run's
// choices, the output's sides; and it reads back from the output as written.
#include "photo/photo_stamp.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "fixture_images.h"
#include "photo/photo_location.h"

namespace shrinkwell {
namespace {

using testing::TempDir;

TEST(PhotoStamp, RecordsThePhotoAsOpenedTheChoicesAndTheOutputsSides) {
  TempDir dir;
  const auto bytes = testing::JpegBytes(testing::MakePattern(64, 48));
  testing::WriteBytes(dir / "p.jpg", bytes);
  // A modification time with nanoseconds, so that a stamp rounding it would show.
  const struct timespec times[2] = {{1'600'000'000, 123'456'789}, {1'600'000'000, 987'654'321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "p.jpg").c_str(), times, 0), 0);
  PhotoFile file;
  std::string error;
  ASSERT_TRUE(OpenPhotoFile(LocatePhoto(dir / "p.jpg"), file, error)) << error;
  ShrinkSettings settings;
  settings.m_fScale = 0.5f;
  settings.m_bKeepMetadata = true;
  settings.m_nQuality = 60;

  const OutputStamp stamp = PhotoStamp(file, settings, 48, 64, 24, 32);
  EXPECT_EQ(stamp.source_width, 48);
  EXPECT_EQ(stamp.source_height, 64);
  EXPECT_EQ(stamp.source_bytes, static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(stamp.source_mtime_sec, 1'600'000'000);
  EXPECT_EQ(stamp.source_mtime_nsec, 987'654'321);
  EXPECT_TRUE(stamp.choices == settings.Recorded());
  EXPECT_EQ(stamp.output_width, 24);
  EXPECT_EQ(stamp.output_height, 32);

  auto output = testing::JpegBytes(testing::MakePattern(24, 32));
  ASSERT_TRUE(StampOutput(output, ImageFormat::kJpeg, stamp, error)) << error;
  const auto read = ReadOutputStamp(output);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->source_mtime_nsec, stamp.source_mtime_nsec);
  EXPECT_TRUE(read->choices == stamp.choices);
}

}  // namespace
}  // namespace shrinkwell
