// The choices an output is made by: their text in a stamp, read back exactly, and the
// judgement of whether a recorded output is what a run asking otherwise would make.
#include "output_choices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "output_quality.h"

namespace shrinkwell {
namespace {

OutputChoices With(void (*change)(OutputChoices&)) {
  OutputChoices c;
  change(c);
  return c;
}

struct TextCase {
  const char* name;
  OutputChoices choices;
  std::string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class OutputChoicesTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(OutputChoicesTextTest, WrittenAndReadBackEqual) {
  const TextCase& c = GetParam();
  EXPECT_EQ(FormatOutputChoices(c.choices.Recorded()), c.text);
  bool sizes_only = true;
  const std::optional<OutputChoices> read = ParseOutputChoices(c.text, &sizes_only);
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(sizes_only);
  EXPECT_EQ(*read, c.choices.Recorded());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, OutputChoicesTextTest,
    ::testing::Values(
        TextCase{"Defaults", OutputChoices{}, " scale=1 metadata=none"},
        TextCase{"ShortestFloat", With([](OutputChoices& c) { c.m_fScale = 0.1f; }),
                 " scale=0.1 metadata=none"},
        TextCase{"LongSide", With([](OutputChoices& c) { c.m_nLongSide = 1600; }),
                 " scale=1 long=1600 metadata=none"},
        TextCase{"Fit",
                 With([](OutputChoices& c) {
                   c.m_nFitWidth = 800;
                   c.m_nFitHeight = 600;
                 }),
                 " scale=1 fit=800x600 metadata=none"},
        TextCase{"MaxBytesMayShrink",
                 With([](OutputChoices& c) {
                   c.m_nMaxBytes = 500000;
                   c.m_bMaxSizeShrink = true;
                 }),
                 " scale=1 max=500000+shrink metadata=none"},
        TextCase{"EveryEncodingChoice",
                 With([](OutputChoices& c) {
                   c.m_fScale = 0.5f;
                   c.m_nQuality = 90;
                   c.m_eFormat = OutputFormat::kWebp;
                   c.m_eEffort = EncodeEffort::kMax;
                   c.m_bKeepMetadata = true;
                   c.m_bStripGps = true;
                   c.m_bDropMotion = true;
                   c.m_bDropHdr = true;
                 }),
                 " scale=0.5 metadata=kept quality=90 format=webp effort=max strip-gps "
                 "drop-motion drop-hdr"},
        // Recorded: stepping down only under a size limit, the location only with metadata.
        TextCase{"ShrinkWithoutLimitNotRecorded",
                 With([](OutputChoices& c) { c.m_bMaxSizeShrink = true; }),
                 " scale=1 metadata=none"},
        TextCase{"StripGpsWithoutMetadataNotRecorded",
                 With([](OutputChoices& c) { c.m_bStripGps = true; }), " scale=1 metadata=none"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

struct RefusedCase {
  const char* name;
  std::string text;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class ParseOutputChoicesRefusesTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ParseOutputChoicesRefusesTest, OnlyTheFormsThisProgramWrites) {
  EXPECT_FALSE(ParseOutputChoices(GetParam().text).has_value()) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseOutputChoicesRefusesTest,
    ::testing::Values(RefusedCase{"Empty", ""}, RefusedCase{"ZeroScale", " scale=0"},
                      RefusedCase{"NegativeScale", " scale=-0.5"},
                      RefusedCase{"NotANumber", " scale=nan"},
                      RefusedCase{"LeadingZero", " scale=0.50 metadata=none"},
                      RefusedCase{"ChoiceAtItsDefault", " scale=1 metadata=none format=jpeg"},
                      RefusedCase{"UnknownFormat", " scale=1 metadata=none format=gif"},
                      RefusedCase{"OtherOrder", " scale=1 metadata=none effort=max quality=9"},
                      RefusedCase{"NoMetadataWord", " scale=1 quality=9"},
                      RefusedCase{"TrailingSpace", " scale=1 metadata=none "}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(OutputChoicesTest, OlderStampsRecordTheSizesAlone) {
  OutputChoices c;
  c.m_fScale = 0.25f;
  c.m_nMaxBytes = 1000;
  c.m_nQuality = 60;
  const std::string older = FormatOutputChoices(c, true);
  EXPECT_EQ(older, " scale=0.25 max=1000");
  bool sizes_only = false;
  const auto read = ParseOutputChoices(older, &sizes_only);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(sizes_only);
  EXPECT_EQ(*read, c.SizesOnly());
  // An upgrade rewrites nothing: the choices it does not record count as met...
  EXPECT_TRUE(MakesSameOutput(*read, true, c));
  // ...but the sizes it records still count.
  OutputChoices smaller = c;
  smaller.m_fScale = 0.5f;
  EXPECT_FALSE(MakesSameOutput(*read, true, smaller));
}

struct SameCase {
  const char* name;
  OutputChoices recorded;
  OutputChoices asked;
  bool same;
};

void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }

class MakesSameOutputTest : public ::testing::TestWithParam<SameCase> {};

TEST_P(MakesSameOutputTest, JudgesByTheEffectiveChoices) {
  EXPECT_EQ(MakesSameOutput(GetParam().recorded, false, GetParam().asked), GetParam().same);
  EXPECT_EQ(MakesSameOutput(GetParam().asked, false, GetParam().recorded), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, MakesSameOutputTest,
    ::testing::Values(
        SameCase{"Equal", OutputChoices{}, OutputChoices{}, true},
        SameCase{"OtherScale", OutputChoices{}, With([](OutputChoices& c) { c.m_fScale = 0.5f; }),
                 false},
        // With sides asked for, the scale plays no part.
        SameCase{"ScaleUnderSides", With([](OutputChoices& c) { c.m_nLongSide = 900; }),
                 With([](OutputChoices& c) {
                   c.m_nLongSide = 900;
                   c.m_fScale = 0.3f;
                 }),
                 true},
        SameCase{"JpegDefaultQualityNamed", OutputChoices{},
                 With([](OutputChoices& c) { c.m_nQuality = kJpegQuality; }), true},
        SameCase{"WebpDefaultQualityNamed",
                 With([](OutputChoices& c) { c.m_eFormat = OutputFormat::kWebp; }),
                 With([](OutputChoices& c) {
                   c.m_eFormat = OutputFormat::kWebp;
                   c.m_nQuality = kWebpDefaultQuality;
                 }),
                 true},
        SameCase{"JpegDefaultIsNotWebps",
                 With([](OutputChoices& c) { c.m_eFormat = OutputFormat::kWebp; }),
                 With([](OutputChoices& c) {
                   c.m_eFormat = OutputFormat::kWebp;
                   c.m_nQuality = kJpegQuality;
                 }),
                 false},
        SameCase{"ShrinkWithoutLimit", OutputChoices{},
                 With([](OutputChoices& c) { c.m_bMaxSizeShrink = true; }), true},
        SameCase{"MetadataKept", OutputChoices{},
                 With([](OutputChoices& c) { c.m_bKeepMetadata = true; }), false},
        SameCase{"DropHdr", OutputChoices{}, With([](OutputChoices& c) { c.m_bDropHdr = true; }),
                 false}),
    [](const ::testing::TestParamInfo<SameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shrinkwell
