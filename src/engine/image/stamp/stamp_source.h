// Bounded reads of a file's bytes at given offsets, for finding the output stamp without
// reading the file whole: the first kHeadBytes are read once, anything beyond them with a
// small pread each, and every read is checked against the file's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shrinkwell {

class StampSource {
 public:
  static constexpr std::size_t kHeadBytes = 64 * 1024;
  // The most one Read may ask for, and the most preads one file may cost.
  static constexpr std::size_t kMaxRead = 64 * 1024;
  static constexpr int kMaxPreads = 16;

  // A file held whole in memory; `bytes` must outlive the source.
  explicit StampSource(std::span<const std::uint8_t> bytes);
  // An open file of `size` bytes; its first bytes are read at once (see head()).
  StampSource(int fd, std::uint64_t size);

  std::uint64_t size() const { return size_; }
  // The file's first bytes (all of them when it is held in memory).
  std::span<const std::uint8_t> head() const { return head_; }

  // Copies `length` bytes at `offset` into `out`. False when they lie past the file's end,
  // `length` exceeds kMaxRead, the read fails, or the file has used up its preads.
  bool Read(std::uint64_t offset, std::size_t length, std::uint8_t* out);
  bool Read(std::uint64_t offset, std::size_t length, std::vector<std::uint8_t>& out);
  // The same bytes as text.
  bool ReadText(std::uint64_t offset, std::size_t length, std::string& out);

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::vector<std::uint8_t> head_storage_;
  std::span<const std::uint8_t> head_;
  int preads_left_ = kMaxPreads;
};

// Fields of a given byte order at a pointer the caller has bounds-checked.
inline std::uint32_t Be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
inline std::uint32_t Be32(const std::uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }
inline std::uint32_t Le16(const std::uint8_t* p) { return (std::uint32_t{p[1]} << 8) | p[0]; }
inline std::uint32_t Le32(const std::uint8_t* p) { return (Le16(p + 2) << 16) | Le16(p); }
inline std::uint64_t Be64(const std::uint8_t* p) {
  return (std::uint64_t{Be32(p)} << 32) | Be32(p + 4);
}

}  // namespace shrinkwell
