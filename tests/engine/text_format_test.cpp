// Names placed in log lines: control bytes escaped as `ls -b` shows them, everything else as
// it was, so that a name without control bytes reads exactly as before. Counts and formats
// worded as English has them.
#include "text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace shrinkwell {
namespace {

struct EscapeCase {
  const char* name;
  std::string given;
  std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeControlsTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeControlsTest, ShowsTheNameOnOneLine) {
  const EscapeCase& c = GetParam();
  const std::string shown = EscapeControls(c.given);
  EXPECT_EQ(shown, c.shown);
  for (const char byte : shown) {
    const auto code = static_cast<unsigned char>(byte);
    EXPECT_FALSE(code < 0x20 || code == 0x7F) << "a control byte is left: " << int{code};
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, EscapeControlsTest,
    ::testing::Values(EscapeCase{"Plain", "/photos/2021/harbour.jpg", "/photos/2021/harbour.jpg"},
                      EscapeCase{"Empty", "", ""},
                      EscapeCase{"Newline", "/p/a\nb.jpg", "/p/a\\nb.jpg"},
                      EscapeCase{"LettersOfTheirOwn", "\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
                      EscapeCase{"OtherControlsInOctal", std::string("\x01\x1b[0m\x1f\x7f"),
                                 "\\001\\033[0m\\037\\177"},
                      EscapeCase{"NulInOctal", std::string("a\0b", 3), "a\\000b"},
                      EscapeCase{"BackslashKept", "a\\nb\\x.jpg", "a\\nb\\x.jpg"},
                      EscapeCase{"NonAsciiKept", "照片/été\xff.jpg", "照片/été\xff.jpg"},
                      EscapeCase{"SpaceAndPrintableKept", " ~'\"$*? ", " ~'\"$*? "},
                      EscapeCase{"TrailingNewline", "x.jpg\n", "x.jpg\\n"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

struct WordingCase {
  const char* name;
  std::string worded;
  std::string expected;
};

void PrintTo(const WordingCase& c, std::ostream* os) { *os << c.name; }

class WordingTest : public ::testing::TestWithParam<WordingCase> {};

TEST_P(WordingTest, ReadsAsEnglish) { EXPECT_EQ(GetParam().worded, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    CountsAndArticles, WordingTest,
    ::testing::Values(WordingCase{"OneByte", CountOf(1, "byte", "bytes"), "1 byte"},
                      WordingCase{"NoBytes", CountOf(0, "byte", "bytes"), "0 bytes"},
                      WordingCase{"TwoBytes", CountOf(2, "byte", "bytes"), "2 bytes"},
                      WordingCase{"ElevenBytes", CountOf(11, "byte", "bytes"), "11 bytes"},
                      WordingCase{"AnAvif", WithArticle("AVIF output"), "an AVIF output"},
                      WordingCase{"AWebp", WithArticle("WebP output"), "a WebP output"},
                      WordingCase{"AHeif", WithArticle("HEIF output"), "a HEIF output"},
                      WordingCase{"AJpeg", WithArticle("JPEG output"), "a JPEG output"}),
    [](const ::testing::TestParamInfo<WordingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell
