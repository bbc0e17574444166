#include "run/extension_filter.h"

#include <gtest/gtest.h>

namespace shrinkwell {
namespace {

struct ExtensionCase {
  const char* list;
  const char* path;
  bool matches;
};

class MatchesExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(MatchesExtensionTest, Decides) {
  const ExtensionCase& c = GetParam();
  EXPECT_EQ(MatchesExtension(c.list, c.path), c.matches)
      << "list '" << c.list << "' path '" << c.path << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchesExtensionTest,
    ::testing::Values(ExtensionCase{".jpg|.png|.jpeg", "/pics/a.jpg", true},
                      ExtensionCase{".jpg|.png|.jpeg", "/pics/B.JPG", true},
                      ExtensionCase{".jpg|.png|.jpeg", "/pics/c.Png", true},
                      ExtensionCase{".jpg|.png|.jpeg", "/pics/d.jpeg", true},
                      ExtensionCase{".jpg|.png|.jpeg", "/pics/e.gif", false},
                      ExtensionCase{".jpg|.png|.jpeg", "/pics/f.jpe", false},
                      ExtensionCase{".jpg|.png|.jpeg", "/pics/g", false},
                      ExtensionCase{".jpg", "/pics/a.jpg.small.jpg",
                                    true},                         // only the last dot counts
                      ExtensionCase{"jpg", "/pics/a.jpg", false},  // an item without its dot
                      ExtensionCase{"", "/pics/a.JPG", true},      // empty list is ".jpg"
                      ExtensionCase{"", "/pics/a.png", false},
                      ExtensionCase{".jpg||.png", "/pics/a.png", true},  // empty middle item
                      ExtensionCase{".jpg||.png", "/pics/a.jpg", true},
                      ExtensionCase{"|.jpg", "/pics/a.jpg", false},  // first bar does not split
                      ExtensionCase{"|.jpg|.png", "/pics/a.png", true},
                      ExtensionCase{".jpg| .png", "/pics/a.png", false},  // items are not trimmed
                      ExtensionCase{".ｊpg", "/pics/a.ｊpg", true},   // full-width letter, exact
                      ExtensionCase{".ｊpg", "/pics/a.Ｊpg", false},  // no folding outside ASCII
                      ExtensionCase{".ｊpg", "/pics/a.jpg", false},
                      ExtensionCase{".b/photo", "/a.b/photo", true},  // dot in the folder only
                      ExtensionCase{".jpg", "/a.b/photo", false},
                      ExtensionCase{"|", "|", true},  // no dot: the whole path
                      ExtensionCase{".jpg|", "/p/a.jpg", true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace shrinkwell
