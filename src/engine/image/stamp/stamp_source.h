// Bounded reads of a file's bytes at given offsets, for finding the output stamp without
// reading the file whole: the first kHeadBytes are read once, anything beyond them with a
// small pread each, and every read is checked against the file's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/byte_order.h"  // for the places that read the fields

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

}  // namespace shrinkwell
