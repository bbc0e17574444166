#include "image/codec/tiff_encoder.h"

#include "image/codec/tiff_memory.h"

namespace shrinkwell {
namespace {

bool SetFields(TIFF* tiff, const Image& image) {
  return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width)) &&
         TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height)) &&
         TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
         TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) &&
         TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
         TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
         TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
         TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
         TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
         TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
}

}  // namespace

bool EncodeTiff(const Image& image, std::vector<std::uint8_t>& out, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = "empty image";
    return false;
  }
  std::vector<std::uint8_t> buffer;
  TiffMessages messages;
  TiffMemoryStream stream(buffer);
  UniqueTiff tiff = OpenMemoryTiff(stream, "w", messages);
  bool ok = tiff && SetFields(tiff.get(), image);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
  for (int y = 0; ok && y < image.height; ++y) {
    const std::uint8_t* in = image.Row(y);
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = in[x * 4 + c];
    }
    ok = TIFFWriteScanline(tiff.get(), row.data(), static_cast<std::uint32_t>(y), 0) >= 0;
  }
  ok = ok && TIFFWriteDirectory(tiff.get());
  tiff.reset();
  if (!ok) {
    error = messages.error[0] != '\0' ? messages.error : "TIFF encoding failed";
    return false;
  }
  out = std::move(buffer);
  return true;
}

}  // namespace shrinkwell
