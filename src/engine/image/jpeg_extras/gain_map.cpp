#include "image/jpeg_extras/gain_map.h"

#include <algorithm>
#include <cstdlib>

#include "image/codec/image_encoder.h"
#include "image/jpeg/jpeg_frame.h"
#include "image/jpeg/jpeg_layout.h"
#include "image/jpeg/jpeg_markers.h"
#include "image/jpeg/libjpeg_error.h"
#include "image/jpeg_extras/following_picture.h"

namespace shrinkwell {
namespace {

// libjpeg's compressor and the memory it writes into, released together.
struct Compressor {
  jpeg_compress_struct cinfo{};
  LibjpegError error{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool created = false;
  ~Compressor() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
};

// Runs libjpeg; every frame a longjmp crosses is libjpeg's or this one, which holds nothing
// to release (all of it is in `c`, owned by the caller).
bool CompressGray(Compressor& c, const Image& image, int quality,
                  const std::vector<JpegSegment>& carried, std::vector<JSAMPLE>& row) {
  c.cinfo.err = LibjpegErrorManager(c.error);
  if (setjmp(c.error.jump)) return false;
  jpeg_create_compress(&c.cinfo);
  c.created = true;
  jpeg_mem_dest(&c.cinfo, &c.buffer, &c.size);
  c.cinfo.image_width = static_cast<JDIMENSION>(image.width);
  c.cinfo.image_height = static_cast<JDIMENSION>(image.height);
  c.cinfo.input_components = 1;
  c.cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c.cinfo);
  jpeg_set_quality(&c.cinfo, quality, TRUE);
  c.cinfo.optimize_coding = TRUE;
  c.cinfo.write_JFIF_header = FALSE;
  jpeg_start_compress(&c.cinfo, TRUE);
  for (const JpegSegment& segment : carried) {
    jpeg_write_marker(&c.cinfo, segment.marker,
                      reinterpret_cast<const JOCTET*>(segment.payload.data()),
                      static_cast<unsigned>(segment.payload.size()));
  }
  while (c.cinfo.next_scanline < c.cinfo.image_height) {
    const std::uint8_t* rgbx = image.Row(static_cast<int>(c.cinfo.next_scanline));
    for (int x = 0; x < image.width; ++x) row[x] = rgbx[x * kBytesPerPixel];
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&c.cinfo, rows, 1);
  }
  jpeg_finish_compress(&c.cinfo);
  return true;
}

// The gain map's segments that travel with it: every APPn but the JFIF header.
std::vector<JpegSegment> CarriedSegments(std::span<const std::uint8_t> jpeg) {
  std::vector<JpegSegment> carried;
  for (const JpegSegment& segment : JpegHeaderSegments(jpeg)) {
    if (jpeg_marker::IsApplication(segment.marker) && segment.marker != jpeg_marker::kApp0) {
      carried.push_back(segment);
    }
  }
  return carried;
}

}  // namespace

bool ReduceGainMap(std::span<const std::uint8_t> gain_map, const GainMapFit& fit,
                   std::vector<std::uint8_t>& out, std::string& error) {
  Image reduced;
  const FollowingFit following{.scale = fit.scale, .orientation = fit.orientation};
  if (!ReduceFollowingPicture(gain_map, following, reduced, error)) return false;
  const int quality = fit.quality > 0 ? fit.quality : kJpegQuality;
  const auto carried = CarriedSegments(gain_map);
  const auto frame = ReadJpegFrame(gain_map);
  if (!frame || frame->components != 1) {
    if (!EncodeImage(reduced, ImageFormat::kJpeg, out, error, EncodeSettings{.quality = quality, .stop = {}}))
      return false;
    // Its segments go right after SOI, ahead of what the encoder wrote.
    std::vector<std::uint8_t> segments;
    for (const JpegSegment& segment : carried) {
      const auto* begin = gain_map.data() + segment.begin;
      segments.insert(segments.end(), begin, begin + (segment.end() - segment.begin));
    }
    out.insert(out.begin() + 2, segments.begin(), segments.end());
    return true;
  }
  Compressor compressor;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(reduced.width));
  if (!CompressGray(compressor, reduced, quality, carried, row)) {
    error = std::string("encoding: ") + compressor.error.message;
    return false;
  }
  out.assign(compressor.buffer, compressor.buffer + compressor.size);
  return true;
}

}  // namespace shrinkwell
