// Text from the file system in the JSON report: valid UTF-8 as it is, anything else
// readable with U+FFFD and exact in base64; every line parses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "json_text.h"

namespace shrinkwell::cli {
namespace {

struct Base64Case {
  std::string bytes;
  std::string text;
};

class Base64Test : public testing::TestWithParam<Base64Case> {};

// The test vectors of RFC 4648, section 10, and the byte values at both ends.
TEST_P(Base64Test, MatchesTheRfc) { EXPECT_EQ(Base64(GetParam().bytes), GetParam().text); }

// The lengths cover each remainder modulo three: "f" needs two padding signs, "fo" one, "foo"
// none. The last case passes its length because the literal starts with a zero byte, which would
// otherwise end it at once; its bits regroup as 0, 15, 63 and 62, which reach "/" and "+", the
// last two signs of the alphabet.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Test,
                         testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="},
                                         Base64Case{"fo", "Zm8="}, Base64Case{"foo", "Zm9v"},
                                         Base64Case{"foob", "Zm9vYg=="},
                                         Base64Case{"fooba", "Zm9vYmE="},
                                         Base64Case{"foobar", "Zm9vYmFy"},
                                         Base64Case{std::string("\0\xff\xfe", 3), "AP/+"}),
                         [](const testing::TestParamInfo<Base64Case>& info) {
                           return "Case" + std::to_string(info.index);
                         });

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique in the list.
struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, JudgesAndWritesParsableJson) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  PutFileText(object, "path", c.bytes);
  const std::string line = JsonLine(object);
  ASSERT_EQ(line.back(), '\n');
  // A newline inside the path has to come out escaped; a raw one would be found before the end and
  // split the record in two.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
  const auto parsed = nlohmann::json::parse(line);  // throws on invalid JSON or UTF-8
  // The base64 key appears just for invalid bytes, so its presence tells a reader that "path" is
  // not exact.
  EXPECT_EQ(parsed.contains("path_base64"), !c.valid);
  if (c.valid) {
    EXPECT_EQ(parsed["path"].get<std::string>(), c.bytes);
  } else {
    EXPECT_EQ(parsed["path_base64"].get<std::string>(), Base64(c.bytes));
    EXPECT_NE(parsed["path"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos)
        << "U+FFFD stands for the bad bytes";
  }
}

// The invalid cases break different rules: E9 announces a three-byte sequence but a dot follows;
// E7 98 stops before its third byte; ED A0 80 would encode the surrogate U+D800; C0 AF is a
// two-byte form of "/", which must be written as one byte.
INSTANTIATE_TEST_SUITE_P(Paths, Utf8Test,
                         testing::Values(Utf8Case{"Ascii", "/photos/a.jpg", true},
                                         Utf8Case{"Chinese", "/照片/瘦影.jpg", true},
                                         Utf8Case{"NewlineAndQuote", "/a\n\"b\".jpg", true},
                                         Utf8Case{"Latin1Byte", "/photos/caf\xe9.jpg", false},
                                         Utf8Case{"CutSequence", "/photos/\xe7\x98", false},
                                         Utf8Case{"Surrogate", "/photos/\xed\xa0\x80.jpg", false},
                                         Utf8Case{"Overlong", "/photos/\xc0\xaf.jpg", false}),
                         [](const testing::TestParamInfo<Utf8Case>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace shrinkwell::cli
