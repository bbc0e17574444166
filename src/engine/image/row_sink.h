// Where a decoder delivers its rows, top to bottom, as RGBX.
#pragma once

#include <cstdint>

namespace shrinkwell {

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Called once, before the first row, with the size of the rows that follow. May throw
  // (allocation); a decoder calls it outside any codec callback.
  virtual void Begin(int width, int height) = 0;
  // One row of `width` RGBX pixels. Must not throw: it runs between codec calls that may
  // jump back on an error.
  virtual void PushRow(const std::uint8_t* rgbx) noexcept = 0;
};

// Accepts rows and keeps nothing: decoding into it only proves the file decodes.
class DiscardingSink final : public RowSink {
 public:
  void Begin(int, int) override {}
  void PushRow(const std::uint8_t*) noexcept override {}
};

}  // namespace shrinkwell
