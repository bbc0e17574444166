// The one-line texts the program reads back (the stamp, the choices it records): fields in a
// fixed order, every step failing once one has failed, numbers read whatever the locale.
#include "field_cursor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string_view>

namespace shrinkwell {
namespace {

// Reads "v=<int> s=<float>", then an optional " x=<int>", the form the stamp's fields take.
struct Read {
  bool done = false;
  int v = -1;
  float s = -1.0f;
  bool has_x = false;
  int x = -1;
};

Read ReadFields(std::string_view text) {
  Read r;
  FieldCursor cursor(text);
  cursor.Literal("v=").Value(r.v).Literal(" s=").Value(r.s);
  r.has_x = cursor.Has(" x=");
  if (r.has_x) cursor.Value(r.x);
  r.done = cursor.Done();
  return r;
}

struct CursorCase {
  const char* name;
  std::string_view text;
  bool done;
  int v;
  bool has_x;
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class FieldCursorTest : public ::testing::TestWithParam<CursorCase> {};

TEST_P(FieldCursorTest, ReadsOnlyTheWholeForm) {
  const CursorCase& c = GetParam();
  const Read r = ReadFields(c.text);
  EXPECT_EQ(r.done, c.done);
  EXPECT_EQ(r.v, c.v);
  EXPECT_EQ(r.has_x, c.has_x);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FieldCursorTest,
    ::testing::Values(CursorCase{"Whole", "v=12 s=0.5", true, 12, false},
                      CursorCase{"WithOptionalField", "v=12 s=0.5 x=3", true, 12, true},
                      CursorCase{"TrailingBytes", "v=12 s=0.5!", false, 12, false},
                      CursorCase{"OptionalFieldWithoutNumber", "v=12 s=0.5 x=", false, 12, true},
                      CursorCase{"WrongLiteral", "w=12 s=0.5", false, -1, false},
                      // The literal after a failed number is not read, nor the optional field:
                      // once a step failed, every step does.
                      CursorCase{"NumberMissing", "v= s=0.5 x=3", false, -1, false},
                      CursorCase{"NegativeNumber", "v=-4 s=1", true, -4, false},
                      CursorCase{"PlusSignRefused", "v=+4 s=1", false, -1, false},
                      CursorCase{"Empty", "", false, -1, false}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

TEST(FieldCursorTest, NumbersIgnoreTheLocale) {
  // A locale whose decimal separator is a comma must not change what "0.5" reads as.
  const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const Read r = ReadFields("v=1 s=0.5");
  if (set != nullptr) std::setlocale(LC_NUMERIC, "C");
  EXPECT_TRUE(r.done);
  EXPECT_FLOAT_EQ(r.s, 0.5f);
}

TEST(FieldCursorTest, NumberOutOfRangeFails) {
  int value = 7;
  FieldCursor cursor("99999999999");
  cursor.Value(value);
  EXPECT_FALSE(cursor.Done());
  EXPECT_EQ(value, 7);
}

}  // namespace
}  // namespace shrinkwell
