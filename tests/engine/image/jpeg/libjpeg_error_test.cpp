// The one libjpeg error manager: a fatal error jumps back to the caller's setjmp with
// libjpeg's message copied onto that handle's own manager, so that two handles failing in
// turn each keep their own message.
#include "image/jpeg/libjpeg_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_images.h"

namespace shrinkwell {
namespace {

// The small C-style function the header asks for: nothing with a destructor in its frame.
// Answers whether the header was read; on a fatal error the message is in `error`.
bool ReadHeaderC(const std::uint8_t* data, unsigned long size, LibjpegError* error,
                 int* width) {
  jpeg_decompress_struct cinfo;
  cinfo.err = LibjpegErrorManager(*error);
  error->message[0] = '\0';
  if (setjmp(error->jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  EXPECT_EQ(LibjpegErrorOf(reinterpret_cast<j_common_ptr>(&cinfo)), error);
  jpeg_mem_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  *width = static_cast<int>(cinfo.image_width);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

TEST(LibjpegErrorTest, AFatalErrorJumpsBackWithItsMessageOnItsHandle) {
  const std::vector<std::uint8_t> good = testing::JpegBytes(testing::MakePattern(24, 16));
  const std::vector<std::uint8_t> not_jpeg{0x89, 'P', 'N', 'G', 0, 0, 0, 0};
  std::vector<std::uint8_t> bad_frame = good;
  // A frame of 0 × 0: libjpeg refuses it as an empty image.
  for (std::size_t i = 2; i + 9 < bad_frame.size(); ++i) {
    if (bad_frame[i] == 0xFF && bad_frame[i + 1] == 0xC0) {
      std::memset(&bad_frame[i + 5], 0, 4);
      break;
    }
  }
  LibjpegError first{}, second{};
  int width = 0;
  EXPECT_FALSE(ReadHeaderC(not_jpeg.data(), not_jpeg.size(), &first, &width));
  EXPECT_FALSE(ReadHeaderC(bad_frame.data(), bad_frame.size(), &second, &width));
  const std::string first_message = first.message, second_message = second.message;
  EXPECT_NE(first_message.find("Not a JPEG file"), std::string::npos) << first_message;
  EXPECT_NE(second_message, first_message);
  EXPECT_FALSE(second_message.empty());
  // Each message stayed with its own handle.
  EXPECT_EQ(std::string(first.message), first_message);

  LibjpegError fine{};
  EXPECT_TRUE(ReadHeaderC(good.data(), good.size(), &fine, &width));
  EXPECT_EQ(width, 24);
  EXPECT_STREQ(fine.message, "");
}

}  // namespace
}  // namespace shrinkwell
