// Colours kept true: pixels in an embedded profile's space come out as the sRGB colours they
// stand for, whatever format carries the profile.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <lcms2.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "fixture_formats.h"
#include "fixture_images.h"
#include "image/codec/image_decoder.h"
#include "image/pixels/colour_transform.h"

namespace shrinkwell {
namespace {

using testing::Bytes;
using testing::MaxDifference;

Image Decode(const Bytes& bytes, std::string& error) { return testing::DecodeBytes(bytes, error); }

// Patches of saturated and muted sRGB colours, 16 × 16 pixels each; their centres are far
// from where JPEG's chroma subsampling blends neighbours.
Image Patches() {
  static constexpr std::uint8_t kColours[7][3] = {{200, 30, 40},  {40, 180, 60},   {30, 60, 200},
                                                  {230, 200, 40}, {128, 128, 128}, {90, 60, 50},
                                                  {250, 250, 250}};
  Image image(7 * 16, 16);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::copy_n(kColours[x / 16], 3, image.Row(y) + x * 4);
      image.Row(y)[x * 4 + 3] = 255;
    }
  }
  return image;
}

// The largest difference at the patch centres.
int CentreDifference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 256;
  int worst = 0;
  for (int x = 8; x < a.width; x += 16) {
    for (int c = 0; c < 3; ++c)
      worst = std::max(worst, std::abs(a.Row(8)[x * 4 + c] - b.Row(8)[x * 4 + c]));
  }
  return worst;
}

TEST(Colour, DisplayP3PatchesKeepTheirSrgbAppearance) {
  const Image srgb = Patches();
  const Bytes p3 = testing::DisplayP3Profile();
  const Image in_p3 = testing::FromSrgb(srgb, p3);
  ASSERT_GT(CentreDifference(in_p3, srgb), 20);  // shown unconverted, they would look wrong
  struct Case {
    const char* name;
    Bytes bytes;
    int tolerance;
  };
  const std::vector<Case> cases = {
      {"png", testing::PngWithIcc(in_p3, p3), 2},
      {"tiff", testing::TiffBytes(in_p3, testing::TiffKind::kRgb8, 1, p3), 2},
      {"webp", testing::WebpBytes(in_p3, p3), 2},
      {"jpeg", testing::JpegWithIcc(in_p3, p3), 4}};
  for (const Case& c : cases) {
    std::string error;
    const Image decoded = Decode(c.bytes, error);
    EXPECT_LE(CentreDifference(decoded, srgb), c.tolerance) << c.name << ": " << error;
  }
}

TEST(Colour, GreyProfileIsApplied) {
  const Image srgb = testing::ToGray(testing::MakePattern(35, 39));
  const Bytes gray18 = testing::Gray18Profile();
  const Image stored = testing::FromSrgb(srgb, gray18);
  ASSERT_GT(MaxDifference(stored, srgb), 10);
  std::string error;
  const Image decoded =
      Decode(testing::TiffBytes(stored, testing::TiffKind::kGray8, 1, gray18), error);
  EXPECT_LE(MaxDifference(decoded, srgb), 3) << error;
}

TEST(Colour, ProfilesThatChangeNothingOrCannotBeReadCostNothing) {
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'i', 'c', 'c'};
  EXPECT_EQ(MakeSrgbConverter({}, PixelLayout::kRgbx), nullptr);
  EXPECT_EQ(MakeSrgbConverter(garbage, PixelLayout::kRgbx), nullptr);
  const Bytes srgb = MakeRgbProfile({0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06});
  EXPECT_EQ(MakeSrgbConverter(srgb, PixelLayout::kRgbx), nullptr);
  EXPECT_NE(MakeSrgbConverter(testing::DisplayP3Profile(), PixelLayout::kRgbx), nullptr);
  // An RGB profile cannot describe CMYK rows: the plain formula takes over.
  const auto plain = MakeSrgbConverter(testing::DisplayP3Profile(), PixelLayout::kCmyk);
  ASSERT_NE(plain, nullptr);
  const std::uint8_t cmyk[4] = {255, 0, 128, 51};  // full cyan, no magenta, half yellow, 20% black
  std::uint8_t rgbx[4] = {};
  plain->Convert(cmyk, rgbx, 1);
  EXPECT_EQ(rgbx[0], 0);
  EXPECT_EQ(rgbx[1], 204);
  EXPECT_EQ(rgbx[2], 102);
}

// Real profiles that Debian ships: Adobe RGB (1998) from icc-profiles-free and
// Ghostscript's CMYK press profile from libgs10-common (both installed for the tests).
constexpr char kAdobeRgb[] = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
constexpr char kPressCmyk[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

TEST(Colour, AdobeRgbFromDebianKeepsItsSrgbAppearance) {
  const Bytes adobe = testing::ReadBytes(kAdobeRgb);
  ASSERT_FALSE(adobe.empty()) << kAdobeRgb << " is missing (package icc-profiles-free)";
  const Image srgb = Patches();
  const Image stored = testing::FromSrgb(srgb, adobe);
  ASSERT_GT(CentreDifference(stored, srgb), 10);
  std::string error;
  EXPECT_LE(CentreDifference(Decode(testing::PngWithIcc(stored, adobe), error), srgb), 2) << error;
}

// A CMYK JPEG as Adobe applications write it: inverted samples and an Adobe marker.
Bytes CmykJpegWithIcc(const std::vector<std::uint8_t>& ink, int width, int height,
                      const Bytes& icc) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 98, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  if (!icc.empty()) jpeg_write_icc_profile(&cinfo, icc.data(), static_cast<unsigned>(icc.size()));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      row[i] = static_cast<std::uint8_t>(255 - ink[cinfo.next_scanline * row.size() + i]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

TEST(Colour, CmykWithItsOwnProfileFromDebian) {
  const Bytes press = testing::ReadBytes(kPressCmyk);
  ASSERT_FALSE(press.empty()) << kPressCmyk << " is missing (package libgs10-common)";
  // Ink amounts for the patches, then what lcms2 says they look like in sRGB.
  const Image srgb = Patches();
  cmsHPROFILE srgb_profile = cmsCreate_sRGBProfile();
  cmsHPROFILE cmyk_profile =
      cmsOpenProfileFromMem(press.data(), static_cast<cmsUInt32Number>(press.size()));
  ASSERT_NE(cmyk_profile, nullptr);
  const cmsUInt32Number pixels = static_cast<cmsUInt32Number>(srgb.width * srgb.height);
  std::vector<std::uint8_t> ink(pixels * 4);
  Image expected(srgb.width, srgb.height);
  cmsHTRANSFORM to_ink = cmsCreateTransform(srgb_profile, TYPE_RGBA_8, cmyk_profile, TYPE_CMYK_8,
                                            INTENT_PERCEPTUAL, 0);
  cmsHTRANSFORM to_srgb = cmsCreateTransform(cmyk_profile, TYPE_CMYK_8, srgb_profile, TYPE_RGBA_8,
                                             INTENT_PERCEPTUAL, 0);
  cmsDoTransform(to_ink, srgb.pixels.data(), ink.data(), pixels);
  cmsDoTransform(to_srgb, ink.data(), expected.pixels.data(), pixels);
  cmsDeleteTransform(to_ink);
  cmsDeleteTransform(to_srgb);
  cmsCloseProfile(cmyk_profile);
  cmsCloseProfile(srgb_profile);

  std::string error;
  const Image decoded = Decode(CmykJpegWithIcc(ink, srgb.width, srgb.height, press), error);
  EXPECT_LE(CentreDifference(decoded, expected), 4) << error;
  // Without its profile the same file reads differently, so the profile made the difference.
  const Image plain = Decode(CmykJpegWithIcc(ink, srgb.width, srgb.height, {}), error);
  EXPECT_GT(CentreDifference(plain, expected), 10) << error;
}

}  // namespace
}  // namespace shrinkwell
