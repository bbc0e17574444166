// Reads a one-line text of fields in a fixed order, for the texts this program writes and
// reads back (the output stamp and the choices it records): every step fails once one has
// failed, and numbers are read as std::from_chars reads them, whatever the locale.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace shrinkwell {

class FieldCursor {
 public:
  explicit FieldCursor(std::string_view text) : rest_(text) {}

  FieldCursor& Literal(std::string_view literal) {
    ok_ = ok_ && rest_.starts_with(literal);
    if (ok_) rest_.remove_prefix(literal.size());
    return *this;
  }
  template <typename Number>
  FieldCursor& Value(Number& value) {
    if (!ok_) return *this;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
    ok_ = error == std::errc();
    if (ok_) rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
    return *this;
  }
  // Steps over `literal` when it comes next: the start of a field that may be absent.
  bool Has(std::string_view literal) {
    if (!ok_ || !rest_.starts_with(literal)) return false;
    rest_.remove_prefix(literal.size());
    return true;
  }
  bool Done() const { return ok_ && rest_.empty(); }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

}  // namespace shrinkwell
