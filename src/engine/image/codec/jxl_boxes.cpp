#include "image/codec/jxl_boxes.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace shrinkwell {
namespace {

constexpr std::uint8_t kSignatureBox[12] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};

std::uint64_t Be(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

void PutBe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct BrotliDecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Decompresses a whole Brotli stream, never beyond kMaxUnpackedBoxBytes.
bool Unbrotli(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
              std::string& error) {
  const std::unique_ptr<BrotliDecoderState, BrotliDecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) {
    error = "out of memory";
    return false;
  }
  std::size_t available_in = in.size();
  const std::uint8_t* next_in = in.data();
  out.clear();
  for (;;) {
    const std::size_t used = out.size();
    if (used >= kMaxUnpackedBoxBytes) break;
    out.resize(std::min(kMaxUnpackedBoxBytes, std::max<std::size_t>(used * 2, 4096)));
    std::size_t available_out = out.size() - used;
    std::uint8_t* next_out = out.data() + used;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.resize(out.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in == 0) return true;
      error = "a compressed metadata box has bytes after its stream";
      return false;
    }
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      error = "a compressed metadata box is damaged";
      return false;
    }
  }
  error = "a compressed metadata box unpacks to more than " +
          std::to_string(kMaxUnpackedBoxBytes >> 20) + " MiB";
  return false;
}

}  // namespace

bool IsJxlContainer(std::span<const std::uint8_t> file) {
  return file.size() >= sizeof kSignatureBox &&
         std::equal(std::begin(kSignatureBox), std::end(kSignatureBox), file.begin());
}

bool SplitJxlBoxes(std::span<const std::uint8_t> file, std::vector<JxlBox>& boxes,
                   std::string& error) {
  boxes.clear();
  if (!IsJxlContainer(file)) {
    error = "not a JPEG XL container";
    return false;
  }
  std::uint64_t at = 0;
  while (at < file.size()) {
    const std::uint64_t left = file.size() - at;
    if (left < 8) break;
    std::uint64_t size = Be(file.data() + at, 4);
    std::uint64_t header = 8;
    if (size == 1) {
      if (left < 16) break;
      size = Be(file.data() + at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = left;  // to the end of the file
    }
    if (size < header || size > left) break;
    boxes.push_back({std::string(reinterpret_cast<const char*>(file.data() + at + 4), 4),
                     file.subspan(at + header, size - header)});
    at += size;
  }
  if (at != file.size()) {
    boxes.clear();
    error = "JPEG XL boxes damaged";
    return false;
  }
  return true;
}

void AppendJxlBox(std::vector<std::uint8_t>& out, std::string_view type,
                  std::span<const std::uint8_t> content) {
  const std::uint64_t size = 8 + content.size();
  if (size <= 0xFFFFFFFFu) {
    PutBe(out, size, 4);
    out.insert(out.end(), type.begin(), type.begin() + 4);
  } else {
    PutBe(out, 1, 4);
    out.insert(out.end(), type.begin(), type.begin() + 4);
    PutBe(out, size + 8, 8);
  }
  out.insert(out.end(), content.begin(), content.end());
}

bool UnpackMetadataBoxes(std::vector<std::uint8_t>& file, std::string& error) {
  std::vector<JxlBox> boxes;
  if (!SplitJxlBoxes(file, boxes, error)) return false;
  std::vector<std::uint8_t> out;
  out.reserve(file.size() + 4096);
  std::vector<std::uint8_t> unpacked;
  for (const JxlBox& box : boxes) {
    const std::string_view inner = box.type == "brob" && box.content.size() >= 4
                                       ? std::string_view(
                                             reinterpret_cast<const char*>(box.content.data()), 4)
                                       : std::string_view();
    if (inner == "Exif" || inner == "xml ") {
      if (!Unbrotli(box.content.subspan(4), unpacked, error)) return false;
      AppendJxlBox(out, inner, unpacked);
    } else {
      AppendJxlBox(out, box.type, box.content);
    }
  }
  file.swap(out);
  return true;
}

}  // namespace shrinkwell
