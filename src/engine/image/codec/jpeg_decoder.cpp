// Error policy for hostile or damaged files: fatal libjpeg errors fail the photo; so do the
// warnings that mean picture data was lost (a bad Huffman or arithmetic code, lost
// resynchronisation, and "premature end of data segment", which libjpeg gives when a scan
// needs bits the file no longer has and it makes them up), since writing the damaged
// picture over the photo would lose what remains of it. Other warnings (extraneous bytes
// between markers, odd Adobe transforms) are common in camera files and harmless.
//
// A file that ends without its end-of-image marker ("premature end of JPEG file") is whole
// when the picture was complete before the data ran out: no scan was cut short (no lost
// data, above) and no scan is missing (every coefficient of every component refined to full
// precision in a progressive file; every component in a scan of its own or a shared one in
// a sequential file). Some cameras and editors write such files. Arithmetic coding makes
// up missing data without a warning, so there a missing end is always a read failure.
//
// Progressive files with an absurd number of scans are refused, as they cost time out of
// all proportion to their size.
//
// setjmp lives only in the small C-style functions below; nothing with a destructor lives
// in a frame that longjmp skips.
#include "image/codec/jpeg_decoder.h"

// libjpeg_error.h (with jpeglib.h) first: the message codes jerror.h declares depend on the
// library's build settings, which jpeglib.h brings in.
#include "image/jpeg/libjpeg_error.h"

#include <jerror.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "image/decode_bounds.h"
#include "image/exif_orientation.h"

namespace shrinkwell {
namespace {

// Real progressive files have a dozen scans or so; TurboJPEG's own limit is 500.
constexpr int kMaxScans = 500;

// The shared manager, with what this decoder's policy (above) records besides.
struct JpegErrorState {
  LibjpegError error;           // first, so that cinfo->err can be cast back
  bool data_lost;               // a scan was damaged or cut short
  bool data_ended;              // the file ended before its end-of-image marker
  bool every_scan_present;      // judged once every row was read
  unsigned scanned_components;  // bit i: component i was in a scan that began
};

JpegErrorState* StateOf(j_common_ptr cinfo) {
  return reinterpret_cast<JpegErrorState*>(LibjpegErrorOf(cinfo));
}

// The first warning that counts is the one a failure names.
void KeepMessage(j_common_ptr cinfo, JpegErrorState* state) {
  if (state->error.message[0] == '\0') (*cinfo->err->format_message)(cinfo, state->error.message);
}

void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  JpegErrorState* state = StateOf(cinfo);
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
      state->data_ended = true;
      KeepMessage(cinfo, state);
      break;
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
      state->data_lost = true;
      KeepMessage(cinfo, state);
      break;
    default:
      break;
  }
}

// Called before every step of input and output, so it sees every scan once it has begun.
void OnJpegProgress(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  JpegErrorState* state = StateOf(cinfo);
  for (int i = 0; i < dinfo->comps_in_scan; ++i) {
    state->scanned_components |= 1u << dinfo->cur_comp_info[i]->component_index;
  }
  if (dinfo->input_scan_number > kMaxScans) {
    std::snprintf(state->error.message, sizeof state->error.message, "more than %d scans",
                  kMaxScans);
    std::longjmp(state->error.jump, 1);
  }
}

// After the file ended early: whether every scan of the picture had come before it did.
bool EveryScanPresent(j_decompress_ptr cinfo, const JpegErrorState& state) {
  if (cinfo->arith_code) return false;
  if (cinfo->progressive_mode) {
    for (int c = 0; c < cinfo->num_components; ++c) {
      for (int k = 0; k < DCTSIZE2; ++k) {
        if (cinfo->coef_bits[c][k] != 0) return false;
      }
    }
    return true;
  }
  return state.scanned_components == (1u << cinfo->num_components) - 1;
}

bool ReadJpegHeader(j_decompress_ptr cinfo, JpegErrorState* state, jpeg_progress_mgr* progress,
                    const unsigned char* data, unsigned long size) {
  if (setjmp(state->error.jump)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->progress = progress;
  jpeg_mem_src(cinfo, data, size);
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);  // ICC profile, possibly in several parts
  jpeg_read_header(cinfo, TRUE);
  return true;
}

// On success `*icc` is null (no profile) or a malloc'd block the caller frees.
bool ReadJpegIcc(j_decompress_ptr cinfo, JpegErrorState* state, JOCTET** icc, unsigned* size) {
  *icc = nullptr;
  if (setjmp(state->error.jump)) return false;
  if (!jpeg_read_icc_profile(cinfo, icc, size)) *icc = nullptr;
  return true;
}

bool CalcJpegOutput(j_decompress_ptr cinfo, JpegErrorState* state) {
  if (setjmp(state->error.jump)) return false;
  jpeg_calc_output_dimensions(cinfo);
  return true;
}

bool DecodeJpegRows(j_decompress_ptr cinfo, JpegErrorState* state, RowSink* sink,
                    unsigned char* row) {
  if (setjmp(state->error.jump)) return false;
  jpeg_start_decompress(cinfo);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(cinfo, rows, 1) != 1) return false;
    sink->PushRow(row);
  }
  // Judged before finishing, which frees the record of the scans.
  state->every_scan_present = EveryScanPresent(cinfo, *state);
  jpeg_finish_decompress(cinfo);
  return true;
}

Orientation FindExifOrientation(j_decompress_ptr cinfo) {
  static constexpr unsigned char kExifId[] = {'E', 'x', 'i', 'f', 0, 0};
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < sizeof kExifId) continue;
    if (std::memcmp(m->data, kExifId, sizeof kExifId) != 0) continue;
    return ParseExifOrientation(
        std::span<const std::uint8_t>(m->data + sizeof kExifId, m->data_length - sizeof kExifId));
  }
  return Orientation::kNormal;
}

class JpegDecoder final : public ImageDecoder {
 public:
  JpegDecoder() {
    cinfo_.err = LibjpegErrorManager(state_.error);
    state_.error.pub.emit_message = OnJpegMessage;
    progress_.progress_monitor = OnJpegProgress;
  }
  ~JpegDecoder() override { jpeg_destroy_decompress(&cinfo_); }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  bool Open(std::span<const std::uint8_t> bytes, std::string& error) {
    if (!ReadJpegHeader(&cinfo_, &state_, &progress_, bytes.data(), bytes.size())) {
      error = state_.error.message;
      return false;
    }
    info_.width = static_cast<int>(cinfo_.image_width);
    info_.height = static_cast<int>(cinfo_.image_height);
    if (!WithinPixelLimit(cinfo_.image_width, cinfo_.image_height)) {
      error = "image too large";
      return false;
    }
    // Arithmetic coding can spend a small fraction of a bit on a block: such a file is held
    // to the bound of the formats that can (see decode_bounds.h).
    const bool can_hold =
        cinfo_.arith_code
            ? PlausibleForFileSize(bytes.size(), cinfo_.image_width, cinfo_.image_height)
            : JpegCanHold(bytes.size(), cinfo_.image_width, cinfo_.image_height);
    if (!can_hold) {
      error = "file too small for the image it declares";
      return false;
    }
    info_.orientation = FindExifOrientation(&cinfo_);
    // Adobe writes CMYK inverted (255 = no ink); that convention is the usual one.
    const bool cmyk = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
    layout_ = cmyk ? PixelLayout::kInvertedCmyk : PixelLayout::kRgbx;
    return ReadIcc(error);
  }

 protected:
  bool DecodeRows(RowSink& sink, int min_width, int min_height, std::string& error) override {
    cinfo_.out_color_space = layout_ == PixelLayout::kRgbx ? JCS_EXT_RGBX : JCS_CMYK;
    cinfo_.scale_num = ChooseJpegScaleNum(info_.width, info_.height, min_width, min_height);
    cinfo_.scale_denom = 8;
    if (!CalcJpegOutput(&cinfo_, &state_)) {
      error = state_.error.message;
      return false;
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(cinfo_.output_width) * 4);
    sink.Begin(static_cast<int>(cinfo_.output_width), static_cast<int>(cinfo_.output_height));
    if (!DecodeJpegRows(&cinfo_, &state_, &sink, row.data())) {
      error = state_.error.message[0] != '\0' ? state_.error.message : "truncated image";
      return false;
    }
    if (state_.data_lost || (state_.data_ended && !state_.every_scan_present)) {
      error = state_.error.message;
      return false;
    }
    return true;
  }

 private:
  struct FreeDeleter {
    void operator()(JOCTET* p) const { std::free(p); }
  };

  bool ReadIcc(std::string& error) {
    JOCTET* raw = nullptr;
    unsigned size = 0;
    if (!ReadJpegIcc(&cinfo_, &state_, &raw, &size)) {
      error = state_.error.message;
      return false;
    }
    const std::unique_ptr<JOCTET, FreeDeleter> icc(raw);
    if (icc && size <= kMaxIccBytes) info_.icc_profile.assign(icc.get(), icc.get() + size);
    return true;
  }

  jpeg_decompress_struct cinfo_{};
  JpegErrorState state_{};
  jpeg_progress_mgr progress_{};
};

}  // namespace

int ChooseJpegScaleNum(int width, int height, int min_width, int min_height) {
  if (min_width <= 0 || min_height <= 0) return 8;
  auto scaled = [](int side, int num) { return (static_cast<long long>(side) * num + 7) / 8; };
  for (int num = 1; num < 8; ++num) {
    if (scaled(width, num) >= min_width && scaled(height, num) >= min_height) return num;
  }
  return 8;
}

std::unique_ptr<ImageDecoder> OpenJpegDecoder(std::span<const std::uint8_t> bytes,
                                              std::string& error) {
  auto decoder = std::make_unique<JpegDecoder>();
  if (!decoder->Open(bytes, error)) return nullptr;
  return decoder;
}

}  // namespace shrinkwell
