// The output stamp in WebP (a chunk of our own at the end of an extended file) and in
// HEIF/AVIF (a top-level 'uuid' box after the last box). Both are found by hopping from one
// chunk or box header to the next, so only headers and the stamp itself are read.
#include <webp/mux.h>

#include <algorithm>
#include <array>
#include <memory>

#include "image/stamp/stamp_places.h"

namespace shrinkwell::stamp_places {
namespace {

constexpr char kWebpFourcc[] = "SHRK";
constexpr std::size_t kRiffHeader = 12;  // "RIFF", size, "WEBP"

// The 'uuid' box's user type that says "output stamp of this program".
constexpr std::array<std::uint8_t, 16> kStampUuid = {
    0xFD, 0x08, 0x81, 0x97, 0x5B, 0x30, 0x47, 0x9C, 0xA0, 0x04, 0xB1, 0x72, 0xD0, 0x03, 0x64, 0x1A};
constexpr std::size_t kUuidBoxHeader = 8 + kStampUuid.size();

struct MuxDeleter {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// Owns the bytes libwebpmux assembles.
struct AssembledWebp {
  WebPData data;
  AssembledWebp() { WebPDataInit(&data); }
  ~AssembledWebp() { WebPDataClear(&data); }
  AssembledWebp(const AssembledWebp&) = delete;
  AssembledWebp& operator=(const AssembledWebp&) = delete;
};

// One top-level box: where its contents begin and where it ends.
struct BoxHeader {
  std::uint64_t start = 0;
  std::uint64_t body = 0;
  std::uint64_t end = 0;
  bool is_stamp_uuid = false;
};

// Reads the box header at `at`; false at the end of the file or for a header that is no
// box (too small, past the end, or "to the end of the file", which leaves nothing after it).
bool ReadBoxHeader(StampSource& source, std::uint64_t at, BoxHeader& box) {
  std::uint8_t header[kUuidBoxHeader];
  if (!source.Read(at, 8, header)) return false;
  std::uint64_t size = Be32(header);
  std::uint64_t length = 8;
  if (size == 1) {
    if (!source.Read(at + 8, 8, header + 8)) return false;
    size = Be64(header + 8);
    length = 16;
  }
  if (size < length || size > source.size() - at) return false;
  box = {at, at + length, at + size, false};
  if (std::string_view(reinterpret_cast<const char*>(header + 4), 4) == "uuid" && length == 8 &&
      size >= kUuidBoxHeader && source.Read(at + 8, kStampUuid.size(), header + 8)) {
    box.is_stamp_uuid = std::equal(kStampUuid.begin(), kStampUuid.end(), header + 8);
    box.body = at + kUuidBoxHeader;
  }
  return true;
}

}  // namespace

bool StampWebp(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error) {
  const WebPData input = {bytes.data(), bytes.size()};
  const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&input, 0));
  const WebPData chunk = {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  AssembledWebp assembled;
  if (!mux || WebPMuxSetChunk(mux.get(), kWebpFourcc, &chunk, 1) != WEBP_MUX_OK ||
      WebPMuxAssemble(mux.get(), &assembled.data) != WEBP_MUX_OK) {
    error = "WebP container damaged";
    return false;
  }
  std::vector<std::uint8_t> stamped(assembled.data.bytes,
                                    assembled.data.bytes + assembled.data.size);
  bytes.swap(stamped);  // `mux` refers to the old bytes until it is deleted
  return true;
}

std::optional<OutputStamp> FindWebp(StampSource& source) {
  std::uint8_t header[8];
  if (!source.Read(4, 4, header)) return std::nullopt;
  const std::uint64_t end = std::min<std::uint64_t>(source.size(), 8 + std::uint64_t{Le32(header)});
  std::uint64_t at = kRiffHeader;
  for (int step = 0; step < kMaxSteps && at + 8 <= end && source.Read(at, 8, header); ++step) {
    const std::uint32_t size = Le32(header + 4);
    if (std::string_view(reinterpret_cast<const char*>(header), 4) == kWebpFourcc &&
        size <= kMaxStampText) {
      std::string text;
      if (!source.ReadText(at + 8, size, text)) return std::nullopt;
      if (auto found = ParseOutputStamp(text)) return found;
    }
    at += 8 + std::uint64_t{size} + (size & 1);  // chunks are padded to an even length
  }
  return std::nullopt;
}

bool StampBmff(std::vector<std::uint8_t>& bytes, std::string_view text, std::string& error) {
  StampSource source{std::span<const std::uint8_t>(bytes)};
  BoxHeader box;
  std::uint64_t at = 0;
  while (at < bytes.size()) {
    if (!ReadBoxHeader(source, at, box) || box.is_stamp_uuid) {
      error = box.is_stamp_uuid ? "the file carries a marker already" : "ISO media boxes damaged";
      return false;
    }
    at = box.end;
  }
  const std::size_t size = kUuidBoxHeader + text.size();
  const std::uint8_t header[8] = {static_cast<std::uint8_t>(size >> 24),
                                  static_cast<std::uint8_t>(size >> 16),
                                  static_cast<std::uint8_t>(size >> 8),
                                  static_cast<std::uint8_t>(size),
                                  'u',
                                  'u',
                                  'i',
                                  'd'};
  bytes.insert(bytes.end(), header, header + 8);
  bytes.insert(bytes.end(), kStampUuid.begin(), kStampUuid.end());
  bytes.insert(bytes.end(), text.begin(), text.end());
  return true;
}

std::optional<OutputStamp> FindBmff(StampSource& source) {
  BoxHeader box;
  std::uint64_t at = 0;
  for (int step = 0; step < kMaxSteps && ReadBoxHeader(source, at, box); ++step) {
    if (box.is_stamp_uuid && box.end - box.body <= kMaxStampText) {
      std::string text;
      if (!source.ReadText(box.body, static_cast<std::size_t>(box.end - box.body), text)) {
        return std::nullopt;
      }
      return ParseOutputStamp(text);
    }
    at = box.end;
  }
  return std::nullopt;
}

}  // namespace shrinkwell::stamp_places
