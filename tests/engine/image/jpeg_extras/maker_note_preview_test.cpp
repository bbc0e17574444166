// A DiMAGE camera's preview that its maker note places after the picture: found where the
// note says, only when it lies wholly after the picture and opens as a JPEG.
#include "image/jpeg_extras/maker_note_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fixture_camera_trailers.h"
#include "fixture_images.h"
#include "image/jpeg/jpeg_layout.h"

namespace shrinkwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Photo {
  Bytes file;
  Bytes preview;
  std::size_t picture_end = 0;
};

Photo MinoltaPhoto() {
  Photo p;
  p.preview = testing::JpegBytes(testing::MakePattern(32, 24));
  p.file = testing::MinoltaPreviewPhoto(testing::JpegBytes(testing::MakePattern(64, 48)), p.preview);
  p.picture_end = JpegPictureEnd(p.file).value_or(0);
  return p;
}

TEST(FindMakerNotePreviewTest, FoundWhereTheMakerNoteSays) {
  const Photo p = MinoltaPhoto();
  const auto range = FindMakerNotePreview(p.file, p.picture_end);
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->end, p.file.size());
  ASSERT_EQ(range->end - range->begin, p.preview.size());
  // Its first byte as the camera writes it (0x02), the rest the preview's own.
  EXPECT_EQ(p.file[range->begin], 0x02);
  EXPECT_TRUE(std::equal(p.preview.begin() + 1, p.preview.end(),
                         p.file.begin() + static_cast<std::ptrdiff_t>(range->begin) + 1));
}

TEST(FindMakerNotePreviewTest, NotWhenItReachesIntoThePictureOrIsNoJpeg) {
  const Photo p = MinoltaPhoto();
  const auto range = FindMakerNotePreview(p.file, p.picture_end);
  ASSERT_TRUE(range.has_value());
  // Read as if the picture ended after the preview's start.
  EXPECT_FALSE(FindMakerNotePreview(p.file, range->begin + 1).has_value());
  Bytes not_jpeg = p.file;
  not_jpeg[range->begin + 1] = 0x00;  // no SOI after its first byte
  EXPECT_FALSE(FindMakerNotePreview(not_jpeg, p.picture_end).has_value());
  Bytes cut(p.file.begin(), p.file.end() - 10);  // its end past the file's
  EXPECT_FALSE(FindMakerNotePreview(cut, p.picture_end).has_value());
  // A photo without such a maker note.
  const Bytes plain = testing::JpegBytes(testing::MakePattern(16, 16));
  EXPECT_FALSE(FindMakerNotePreview(plain, plain.size()).has_value());
}

}  // namespace
}  // namespace shrinkwell
