// The compressed data goes into a malloc'd buffer that a destination manager of our own
// grows; the buffer belongs to the caller's frame, so a codec error (which longjmps out of
// the small C-style function) can leak nothing.
#include "jpeg_encoder.h"

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace shrinkwell {
namespace {

struct EncoderErrorState {
  // Must stay the first member: libjpeg sees only the address of pub, and OnEncoderFatal casts
  // that address back to the whole struct.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires error_exit not to return. The text is formatted before the jump, into state
// owned by EncodeJpeg, so it can still be read once CompressRows has been left.
[[noreturn]] void OnEncoderFatal(j_common_ptr cinfo) {
  auto* state = reinterpret_cast<EncoderErrorState*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, state->message);
  std::longjmp(state->jump, 1);
}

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

// libjpeg calls this when the buffer is completely full, so all of the old capacity counts as
// written, whatever free_in_buffer says. With 5000 bytes, the block becomes 10000, and writing
// resumes at offset 5000 with 5000 free. If realloc fails, dest->data still points to the old
// block, which EncodeJpeg frees.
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

// Takes plain pointers and keeps no local with a destructor, because a longjmp back to the setjmp
// runs none.
bool CompressRows(j_compress_ptr cinfo, EncoderErrorState* state, GrowingDestination* dest,
                  const Image* image, int quality) {
  if (setjmp(state->jump)) return false;
  jpeg_create_compress(cinfo);
  // Set after jpeg_create_compress, which zeroes the struct apart from a few fields such as err.
  cinfo->dest = &dest->pub;
  cinfo->image_width = static_cast<JDIMENSION>(image->width);
  cinfo->image_height = static_cast<JDIMENSION>(image->height);
  cinfo->input_components = 4;
  cinfo->in_color_space = JCS_EXT_RGBX;
  // Reads in_color_space, so that comes first; quality and optimize_coding come after, or the
  // defaults would overwrite them.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  cinfo->optimize_coding = TRUE;
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row[1] = {const_cast<JSAMPROW>(image->Row(static_cast<int>(cinfo->next_scanline)))};
    jpeg_write_scanlines(cinfo, row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

struct FreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};

}  // namespace

bool EncodeJpeg(const Image& image, int quality, std::vector<std::uint8_t>& out,
                std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = "empty image";
    return false;
  }
  // A reduced photo compresses to well under a tenth of its raw size at the usual qualities.
  const std::size_t initial = image.Stride() * image.height / 8 + 4096;
  std::unique_ptr<unsigned char, FreeDeleter> owned(
      static_cast<unsigned char*>(std::malloc(initial)));
  if (!owned) {
    error = "out of memory";
    return false;
  }
  GrowingDestination dest{};
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = GrowDestination;
  dest.pub.term_destination = TermDestination;
  // Ownership is given up here because realloc may move or free the block, leaving a stale pointer
  // in owned.
  dest.data = owned.release();
  dest.capacity = initial;

  jpeg_compress_struct cinfo{};
  EncoderErrorState state{};
  cinfo.err = jpeg_std_error(&state.pub);
  state.pub.error_exit = OnEncoderFatal;
  const bool ok = CompressRows(&cinfo, &state, &dest, &image, quality);
  // Runs after success and failure alike; zero-initialising cinfo makes it valid even if creation
  // failed early.
  jpeg_destroy_compress(&cinfo);
  owned.reset(dest.data);  // whatever the buffer became, it is ours to free
  if (!ok) {
    error = state.message;
    return false;
  }
  // TermDestination sets size during jpeg_finish_compress, so it is meaningful only on success;
  // failures leave out untouched.
  out.assign(dest.data, dest.data + dest.size);
  return true;
}

}  // namespace shrinkwell
