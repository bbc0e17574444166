// WebP fixtures, ICC profiles, and JPEG and PNG files that embed a profile.
#include <lcms2.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>

#include "fixture_formats.h"
#include "fixture_images.h"

namespace shrinkwell::testing {
namespace {

// Takes ownership of the handle: the profile is closed here, so callers pass a freshly created one
// and must not touch it afterwards.
Bytes SaveProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  // With a null buffer lcms2 only reports the size needed; the second call then fills a vector of
  // that length.
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes icc(size);
  cmsSaveProfileToMem(profile, icc.data(), &size);
  cmsCloseProfile(profile);
  return icc;
}

// Lossless WebP data of one image, as a bare bitstream file.
Bytes EncodeLossless(const Image& image) {
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  WebPPicture picture;
  WebPPictureInit(&picture);
  // use_argb has to be set before the import, which otherwise converts to YUV and loses colour
  // precision before the lossless encoder sees the pixels.
  picture.width = image.width, picture.height = image.height, picture.use_argb = 1;
  WebPPictureImportRGBX(&picture, image.pixels.data(), static_cast<int>(image.Stride()));
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite, picture.custom_ptr = &writer;
  // The result is kept and tested only after the picture and writer are freed, so a failed encode
  // throws without leaking. The bytes are copied first because clearing the writer frees them.
  const bool ok = WebPEncode(&config, &picture);
  Bytes out(writer.mem, writer.mem + writer.size);
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&writer);
  if (!ok) throw std::runtime_error("WebP fixture");
  return out;
}

// A 26-byte little-endian TIFF block: an 8-byte header pointing to IFD0 at offset 8, one SHORT
// entry for tag 0x0112, then a zero next-IFD offset. Orientation 6 gives the value bytes 6, 0.
// There is no "Exif" prefix, unlike in WithExifOrientation.
Bytes ExifWithOrientation(int orientation) {
  return {'I',
          'I',
          42,
          0,
          8,
          0,
          0,
          0,
          1,
          0,
          0x12,
          0x01,
          3,
          0,
          1,
          0,
          0,
          0,
          static_cast<std::uint8_t>(orientation),
          0,
          0,
          0,
          0,
          0,
          0,
          0};
}

}  // namespace

Bytes WebpBytes(const Image& image, const Bytes& icc, int orientation) {
  const Bytes bitstream = EncodeLossless(image);
  // A bare bitstream has no place for metadata, so the mux is needed only when there is a profile
  // or an orientation other than 1.
  if (icc.empty() && orientation == 1) return bitstream;
  WebPMux* mux = WebPMuxNew();
  const WebPData image_data{bitstream.data(), bitstream.size()};
  // The final 1 makes the mux keep its own copy, here and for both chunks.
  WebPMuxSetImage(mux, &image_data, 1);
  if (!icc.empty()) {
    const WebPData chunk{icc.data(), icc.size()};
    WebPMuxSetChunk(mux, "ICCP", &chunk, 1);
  }
  const Bytes exif = ExifWithOrientation(orientation);
  if (orientation != 1) {
    const WebPData chunk{exif.data(), exif.size()};
    WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
  }
  WebPData assembled{};
  WebPMuxAssemble(mux, &assembled);
  Bytes out(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return out;
}

// The canvas takes the size of `first`, and the encoder accepts only frames of that size, so both
// images must have equal dimensions.
Bytes AnimatedWebpBytes(const Image& first, const Image& second) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(first.width, first.height, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  int timestamp = 0;
  for (const Image* frame : {&first, &second}) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.width = frame->width, picture.height = frame->height, picture.use_argb = 1;
    WebPPictureImportRGBX(&picture, frame->pixels.data(), static_cast<int>(frame->Stride()));
    WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
    WebPPictureFree(&picture);
    timestamp += 100;
  }
  // A frame lasts until the next timestamp. The frames start at 0 and 100 ms, and this null frame
  // at 200 ends the sequence, which gives the second one its 100 ms.
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData assembled{};
  WebPAnimEncoderAssemble(encoder, &assembled);
  Bytes out(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPAnimEncoderDelete(encoder);
  return out;
}

Bytes DisplayP3Profile() {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE p3 = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  // Type 4 takes g, a, b, c, d: (a*x + b)^g from d upwards and c*x below it. So 0.5 becomes (0.555
  // / 1.055)^2.4, about 0.214.
  const cmsFloat64Number srgb_curve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb_curve);
  // The three channels share one curve. The profile holds its own copies, so the curve is freed
  // once, after saving.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const Bytes icc = SaveProfile(cmsCreateRGBProfile(&d65, &p3, curves));
  cmsFreeToneCurve(curve);
  return icc;
}

Bytes Gray18Profile() {
  // Mid grey 128 decodes to about 0.289 here, against 0.216 with the sRGB curve.
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
  const Bytes icc = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
  cmsFreeToneCurve(curve);
  return icc;
}

Image FromSrgb(const Image& srgb, const Bytes& icc) {
  cmsHPROFILE source = cmsCreate_sRGBProfile();
  cmsHPROFILE target = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  const bool gray = cmsGetColorSpace(target) == cmsSigGrayData;
  // Grey output is one byte followed by three skipped ones, so a pixel still takes four bytes and
  // the result fits the RGBA layout of `out`.
  const cmsUInt32Number out_format =
      gray ? COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3) : TYPE_RGBA_8;
  cmsHTRANSFORM transform =
      cmsCreateTransform(source, TYPE_RGBA_8, target, out_format, INTENT_RELATIVE_COLORIMETRIC, 0);
  // Starting from a copy gives the right dimensions and keeps the fourth byte, which lcms2 leaves
  // alone without a flag to copy alpha.
  Image out = srgb;
  cmsDoTransform(transform, srgb.pixels.data(), out.pixels.data(),
                 static_cast<cmsUInt32Number>(srgb.width * srgb.height));
  // The transform wrote only the first byte of each grey pixel; G and B still hold the sRGB values
  // until they are overwritten here.
  if (gray) {
    for (std::size_t i = 0; i < out.pixels.size(); i += 4)
      out.pixels[i + 1] = out.pixels[i + 2] = out.pixels[i];
  }
  cmsDeleteTransform(transform);
  cmsCloseProfile(source);
  cmsCloseProfile(target);
  return out;
}

// An APP2 ICC_PROFILE marker (one part) right after the SOI.
Bytes JpegWithIcc(const Image& image, const Bytes& icc) {
  Bytes jpeg = JpegBytes(image, JpegKind::kBaseline, 98);
  Bytes marker = {0xFF, 0xE2, 0, 0, 'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
  marker.insert(marker.end(), icc.begin(), icc.end());
  // The length counts its own two bytes but not FF E2. A 500-byte profile makes an 18 + 500 byte
  // marker, so 516 is stored as 2, 4. One marker has room for a profile of at most 65519 bytes.
  const std::size_t length = marker.size() - 2;
  marker[2] = static_cast<std::uint8_t>(length >> 8), marker[3] = static_cast<std::uint8_t>(length);
  jpeg.insert(jpeg.begin() + 2, marker.begin(), marker.end());
  return jpeg;
}

// An iCCP chunk right after IHDR.
Bytes PngWithIcc(const Image& image, const Bytes& icc) {
  Bytes png = PngBytes(image, {2 /* RGB */, 8});
  uLongf packed_size = compressBound(static_cast<uLong>(icc.size()));
  Bytes packed(packed_size);
  // packed_size goes in as the buffer's capacity and comes out as the compressed length, so only
  // that many bytes are inserted below.
  compress(packed.data(), &packed_size, icc.data(), static_cast<uLong>(icc.size()));
  // Four length bytes to fill in, the chunk type, the profile name "P3" with its NUL, and
  // compression method 0 (deflate).
  Bytes chunk = {0, 0, 0, 0, 'i', 'C', 'C', 'P', 'P', '3', 0, 0};
  chunk.insert(chunk.end(), packed.begin(), packed.begin() + packed_size);
  // The length covers the data only, not the length field or the type: 300 packed bytes give 312 -
  // 8 = 304, stored as 0, 0, 1, 48.
  const std::size_t length = chunk.size() - 8;
  for (int i = 0; i < 4; ++i) chunk[i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  // The CRC covers type and data but not the length, and must be taken before its own bytes are
  // appended.
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<std::uint8_t>(crc >> (24 - 8 * i)));
  // 33 is the 8-byte signature plus the 25-byte IHDR chunk; a colour profile must precede the
  // image data.
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
  return png;
}

}  // namespace shrinkwell::testing
