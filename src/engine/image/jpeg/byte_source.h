// What a walk over a file's structure reads the file through: its size, and bytes at offsets
// the walk chooses. A file held in memory is one; a file on disk read a few bytes at a time
// (the memory estimate, the stamp's finder) is another, behind a small adapter of its user.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace shrinkwell {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Fills `out` with the bytes at `offset`. False when they do not all lie in the source or
  // cannot be read.
  virtual bool Read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

// Bytes held in memory; they must outlive the source.
class SpanByteSource final : public ByteSource {
 public:
  explicit SpanByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace shrinkwell
