// libjpeg is driven in two small C-style steps, each with its own setjmp: the first sets the
// file's parameters and hands out the coefficient arrays, the second writes them. Between the
// two, our own code fills the arrays and calls nothing in libjpeg, so no longjmp ever crosses
// a C++ frame. Where libjpeg's own pipeline does the work, our rounding runs inside it
// (libjpeg_rounding.h) as plain functions that hold nothing to release. The compressed data
// goes into a malloc'd buffer that a destination manager of our own grows; the buffer belongs to
// the caller's frame, so a codec error can leak nothing.
#include "image/jpeg_encoder/jpeg_encoder.h"

#include "image/jpeg/libjpeg_error.h"

#include <jerror.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "image/jpeg_encoder/jpeg_coefficients.h"
#include "image/jpeg_encoder/jpeg_scans.h"
#include "image/jpeg_encoder/libjpeg_rounding.h"

namespace shrinkwell {
namespace {

struct GrowingDestination {
  jpeg_destination_mgr pub;
  unsigned char* data;
  std::size_t capacity;
  std::size_t size;
};

GrowingDestination* DestinationOf(j_compress_ptr cinfo) {
  return reinterpret_cast<GrowingDestination*>(cinfo->dest);
}

void InitDestination(j_compress_ptr cinfo) {
  GrowingDestination* dest = DestinationOf(cinfo);
  dest->pub.next_output_byte = dest->data;
  dest->pub.free_in_buffer = dest->capacity;
}

boolean GrowDestination(j_compress_ptr cinfo) {
  GrowingDestination* dest = DestinationOf(cinfo);
  const std::size_t grown = dest->capacity * 2;
  auto* data = static_cast<unsigned char*>(std::realloc(dest->data, grown));
  if (data == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  dest->data = data;
  dest->pub.next_output_byte = data + dest->capacity;
  dest->pub.free_in_buffer = grown - dest->capacity;
  dest->capacity = grown;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  GrowingDestination* dest = DestinationOf(cinfo);
  dest->size = dest->capacity - dest->pub.free_in_buffer;
}

constexpr char kAbandoned[] = "encoding abandoned: the run was stopped";

// Whether the caller asks to abandon the encode. It is asked between libjpeg calls, where a
// throw would leave libjpeg unfinished yet unwound; a stop check that throws lets it go on.
bool StopAsked(const std::function<bool()>& stop) noexcept {
  try {
    return stop && stop();
  } catch (...) {
    return false;
  }
}

// The file's layout as libjpeg needs it, gathered before the first step.
struct FileLayout {
  JDIMENSION width;
  JDIMENSION height;
  int luma_samples;             // h and v sampling factor of Y (Cb and Cr have 1)
  const jpeg_scan_info* scans;  // nullptr: one sequential scan
  int scan_count;
  unsigned int tables[2][64];
  ComponentBlocks blocks[kComponents];
};

struct CoefficientArrays {
  jvirt_barray_ptr arrays[kComponents];
  JBLOCKARRAY rows[kComponents];
};

JDIMENSION WholeMcus(int blocks, int per_mcu) {
  return static_cast<JDIMENSION>((blocks + per_mcu - 1) / per_mcu * per_mcu);
}

// The file's parameters, for input of YCbCr coefficients or of RGBX pixel rows. With
// `unit_steps`, libjpeg's quantiser divides by 1 and the tables go in later (UseOurRounding).
void SetParameters(j_compress_ptr cinfo, const FileLayout* layout, bool pixel_rows,
                   bool unit_steps = false) {
  cinfo->image_width = layout->width;
  cinfo->image_height = layout->height;
  cinfo->input_components = pixel_rows ? 4 : kComponents;
  cinfo->in_color_space = pixel_rows ? JCS_EXT_RGBX : JCS_YCbCr;
  jpeg_set_defaults(cinfo);
  cinfo->comp_info[0].h_samp_factor = layout->luma_samples;
  cinfo->comp_info[0].v_samp_factor = layout->luma_samples;
  jpeg_add_quant_table(cinfo, 0, unit_steps ? kUnitSteps.data() : layout->tables[0], 100, TRUE);
  jpeg_add_quant_table(cinfo, 1, unit_steps ? kUnitSteps.data() : layout->tables[1], 100, TRUE);
  cinfo->optimize_coding = TRUE;
  if (layout->scans != nullptr) {
    cinfo->scan_info = layout->scans;
    cinfo->num_scans = layout->scan_count;
  }
}

// Step one: parameters, and coefficient arrays covering whole MCUs, each accessible whole.
// They are not zeroed: every block that holds samples is written, and libjpeg reads no
// other (it makes its own dummy blocks to fill the last MCUs).
bool StartFile(j_compress_ptr cinfo, LibjpegError* state, GrowingDestination* dest,
               const FileLayout* layout, CoefficientArrays* coefficients) {
  if (setjmp(state->jump)) return false;
  jpeg_create_compress(cinfo);
  cinfo->dest = &dest->pub;
  SetParameters(cinfo, layout, false);
  for (int c = 0; c < kComponents; ++c) {
    const ComponentBlocks& blocks = layout->blocks[c];
    const JDIMENSION wide = WholeMcus(blocks.wide, blocks.per_mcu);
    const JDIMENSION high = WholeMcus(blocks.high, blocks.per_mcu);
    coefficients->arrays[c] = (*cinfo->mem->request_virt_barray)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, FALSE, wide, high, high);
  }
  (*cinfo->mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(cinfo));
  for (int c = 0; c < kComponents; ++c) {
    const JDIMENSION high = WholeMcus(layout->blocks[c].high, layout->blocks[c].per_mcu);
    coefficients->rows[c] = (*cinfo->mem->access_virt_barray)(
        reinterpret_cast<j_common_ptr>(cinfo), coefficients->arrays[c], 0, high, TRUE);
  }
  return true;
}

// Step two: entropy coding and the file's markers.
bool FinishFile(j_compress_ptr cinfo, LibjpegError* state, CoefficientArrays* coefficients) {
  if (setjmp(state->jump)) return false;
  jpeg_write_coefficients(cinfo, coefficients->arrays);
  jpeg_finish_compress(cinfo);
  return true;
}

// The whole file from pixel rows, through libjpeg's own colour conversion, downsampling, DCT
// and quantisation, or our rounding of its coefficients when `rounding` is given. Left
// unfinished, with kAbandoned as its message, when `stop` asks.
bool CompressRows(j_compress_ptr cinfo, LibjpegError* state, GrowingDestination* dest,
                  const FileLayout* layout, const Image* image, LibjpegRounding* rounding,
                  const std::function<bool()>* stop) {
  if (setjmp(state->jump)) return false;
  jpeg_create_compress(cinfo);
  cinfo->dest = &dest->pub;
  SetParameters(cinfo, layout, true, rounding != nullptr);
  jpeg_start_compress(cinfo, TRUE);
  if (rounding != nullptr) UseOurRounding(cinfo, layout->tables, rounding);
  while (cinfo->next_scanline < cinfo->image_height) {
    if (cinfo->next_scanline % kJpegStopRows == 0 && StopAsked(*stop)) {
      std::strcpy(state->message, kAbandoned);
      return false;
    }
    JSAMPROW row = const_cast<JSAMPROW>(image->Row(static_cast<int>(cinfo->next_scanline)));
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

std::vector<jpeg_scan_info> ScanInfo(std::span<const ScanSpec> script) {
  std::vector<jpeg_scan_info> scans;
  for (const ScanSpec& spec : script) {
    jpeg_scan_info scan{};
    scan.comps_in_scan = spec.count;
    for (int i = 0; i < spec.count; ++i) scan.component_index[i] = spec.components[i];
    scan.Ss = spec.Ss;
    scan.Se = spec.Se;
    scan.Ah = spec.Ah;
    scan.Al = spec.Al;
    scans.push_back(scan);
  }
  return scans;
}

FileLayout LayoutOf(const Image& image, const JpegPlan& plan,
                    const std::vector<jpeg_scan_info>& scans) {
  FileLayout layout{};
  layout.width = static_cast<JDIMENSION>(image.width);
  layout.height = static_cast<JDIMENSION>(image.height);
  layout.luma_samples = plan.sampling == ChromaSampling::k420 ? 2 : 1;
  layout.scans = scans.empty() ? nullptr : scans.data();
  layout.scan_count = static_cast<int>(scans.size());
  for (int k = 0; k < 64; ++k) {
    layout.tables[0][k] = plan.luma[k];
    layout.tables[1][k] = plan.chroma[k];
  }
  for (int c = 0; c < kComponents; ++c)
    layout.blocks[c] = BlocksOf(image.width, image.height, plan.sampling, c);
  return layout;
}

// The levels of the file, in libjpeg's arrays: quantised there from `image`, or copied from
// `quantised` when it is given.
void FillArrays(const Image& image, const JpegPlan& plan, const CoefficientImage* quantised,
                const CoefficientArrays& arrays) {
  std::vector<std::int16_t*> starts[kComponents];
  for (int c = 0; c < kComponents; ++c) {
    const int high = BlocksOf(image.width, image.height, plan.sampling, c).high;
    for (int by = 0; by < high; ++by) starts[c].push_back(arrays.rows[c][by][0]);
  }
  const CoefficientImage::RowStarts rows[kComponents] = {starts[0].data(), starts[1].data(),
                                                         starts[2].data()};
  CoefficientImage levels(image.width, image.height, plan.sampling, rows);
  if (quantised == nullptr) {
    QuantiseImage(image, plan, levels);
    return;
  }
  for (int c = 0; c < kComponents; ++c) {
    const ComponentBlocks& blocks = levels.Blocks(c);
    for (int by = 0; by < blocks.high; ++by)
      std::memcpy(levels.Block(c, 0, by), quantised->Block(c, 0, by),
                  sizeof(JBLOCK) * static_cast<std::size_t>(blocks.wide));
  }
}

// Everything one encode holds in libjpeg, released whatever happens (an exception from our
// own code between the steps included).
struct CompressSession {
  jpeg_compress_struct cinfo{};
  LibjpegError state{};
  GrowingDestination dest{};
  CompressSession() {
    cinfo.err = LibjpegErrorManager(state);
    dest.pub.init_destination = InitDestination;
    dest.pub.empty_output_buffer = GrowDestination;
    dest.pub.term_destination = TermDestination;
  }
  ~CompressSession() {
    jpeg_destroy_compress(&cinfo);  // safe on a zeroed struct
    std::free(dest.data);
  }
  CompressSession(const CompressSession&) = delete;
  CompressSession& operator=(const CompressSession&) = delete;
};

// A plan that neither trellis-quantises nor sharpens chroma needs nothing but what libjpeg's
// own pipeline does: its SIMD colour conversion, downsampling and integer DCT give the
// coefficients our float path would, but for one step in a few, in a fraction of the time.
bool LibjpegTransforms(const JpegPlan& plan) {
  return plan.trellis_lambda <= 0 && plan.chroma_sharpening == 0;
}

// Writes one file of `image` in the scans of `script`, its levels quantised on the way (by
// libjpeg when the plan allows) or taken from `quantised`.
bool WriteJpegFile(const Image& image, const JpegPlan& plan, const CoefficientImage* quantised,
                   std::span<const ScanSpec> script, std::vector<std::uint8_t>& out,
                   std::string& error, const std::function<bool()>& stop) {
  const std::vector<jpeg_scan_info> scans = ScanInfo(script);
  const FileLayout layout = LayoutOf(image, plan, scans);
  CompressSession session;
  // A reduced photo compresses to well under a tenth of its raw size at the usual qualities.
  session.dest.capacity = static_cast<std::size_t>(image.width) * image.height / 2 + 4096;
  session.dest.data = static_cast<unsigned char*>(std::malloc(session.dest.capacity));
  if (session.dest.data == nullptr) {
    error = "out of memory";
    return false;
  }
  bool ok;
  if (quantised == nullptr && LibjpegTransforms(plan)) {
    LibjpegRounding rounding{nullptr, plan.dead_zones, {}, {}};
    ok = CompressRows(&session.cinfo, &session.state, &session.dest, &layout, &image,
                      RoundsPlainly(plan.dead_zones) ? nullptr : &rounding, &stop);
  } else {
    CoefficientArrays arrays{};
    ok = StartFile(&session.cinfo, &session.state, &session.dest, &layout, &arrays);
    if (ok) {
      FillArrays(image, plan, quantised, arrays);
      if (StopAsked(stop)) {
        error = kAbandoned;
        return false;
      }
      ok = FinishFile(&session.cinfo, &session.state, &arrays);
    }
  }
  if (!ok) {
    error = session.state.message;
    return false;
  }
  out.assign(session.dest.data, session.dest.data + session.dest.size);
  return true;
}

}  // namespace

bool EncodeJpeg(const Image& image, const JpegPlan& plan, std::vector<std::uint8_t>& out,
                std::string& error, const std::function<bool()>& stop) {
  if (image.width <= 0 || image.height <= 0) {
    error = "empty image";
    return false;
  }
  if (plan.scan_layouts.size() == 1)
    return WriteJpegFile(image, plan, nullptr, ScanScript(plan.scan_layouts[0]), out, error, stop);
  // Several layouts of the same levels: quantise once, keep the smallest file.
  CoefficientImage levels(image.width, image.height, plan.sampling);
  QuantiseImage(image, plan, levels);
  std::vector<std::uint8_t> candidate;
  for (std::size_t i = 0; i < plan.scan_layouts.size(); ++i) {
    if (!WriteJpegFile(image, plan, &levels, ScanScript(plan.scan_layouts[i]), candidate, error,
                       stop))
      return false;
    if (i == 0 || candidate.size() < out.size()) out.swap(candidate);
  }
  return true;
}

}  // namespace shrinkwell
