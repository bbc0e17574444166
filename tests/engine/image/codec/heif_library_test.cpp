// libheif's start-up, once per process whatever thread asks first, and the owners of its
// objects, which every HEIF user of the engine holds libheif's handles in.
#include "image/codec/heif_library.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fixture_images.h"
#include "image/codec/heif_encoder.h"

namespace shrinkwell {
namespace {

TEST(HeifLibraryTest, StartsOnceFromAnyThreadAndOwnsItsHandles) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back(EnsureHeifStarted);
  for (std::thread& t : threads) t.join();
  EnsureHeifStarted();
  // The codecs it registers decode what the engine encodes.
  EXPECT_TRUE(heif_have_decoder_for_format(heif_compression_HEVC) ||
              heif_have_decoder_for_format(heif_compression_AV1));
  if (!HeifEncoderAvailable(ImageFormat::kHeif)) GTEST_SKIP() << "no encoder";
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(EncodeHeif(testing::MakePattern(24, 16), ImageFormat::kHeif, 50, bytes, error));
  const HeifPtr<heif_context> context(heif_context_alloc());
  ASSERT_TRUE(context);
  ASSERT_EQ(heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(),
                                                       nullptr)
                .code,
            heif_error_Ok);
  heif_image_handle* raw = nullptr;
  ASSERT_EQ(heif_context_get_primary_image_handle(context.get(), &raw).code, heif_error_Ok);
  const HeifPtr<heif_image_handle> handle(raw);
  EXPECT_EQ(heif_image_handle_get_width(handle.get()), 24);
  EXPECT_EQ(heif_image_handle_get_height(handle.get()), 16);
}

}  // namespace
}  // namespace shrinkwell
