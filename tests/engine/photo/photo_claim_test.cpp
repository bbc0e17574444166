// A photo another process holds is passed by, untouched, and taken once it is let go: two
// runs over one folder never shrink one photo both.
#include "photo/photo_claim.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "fixture_images.h"
#include "photo/shrink_photo.h"
#include "trash_fixture.h"

namespace shrinkwell {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct ClaimCase {
  const char* name;
  bool overwrite;
  bool trash;
};

class HeldPhoto : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(HeldPhoto, IsPassedByUntouchedAndTakenOnceLetGo) {
  const ClaimCase c = GetParam();
  TempDir dir;
  const std::string photo = dir / "p.jpg";
  testing::WriteBytes(
      photo, testing::JpegBytes(testing::MakePattern(64, 48), testing::JpegKind::kBaseline, 80));
  const std::vector<std::uint8_t> original = testing::ReadBytes(photo);
  ShrinkSettings settings;
  settings.m_fScale = 0.5f;
  settings.m_nSideThreshold = 10;
  settings.m_bOverwrite = c.overwrite ? 1 : 0;
  settings.m_bTrash = c.trash ? 1 : 0;
  TempDir root;
  const testing::TestHome home(root.path());

  // The claim as another run holds it: its own open file, locked.
  UniqueFd other(::open(photo.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
  WrittenFiles written;
  const PhotoOutcome passed = ShrinkPhoto(LocatePhoto(photo), settings, written);
  EXPECT_EQ(passed.status, PhotoStatus::kPassed) << passed.detail;
  EXPECT_EQ(passed.pass_reason, PassReason::kHeldElsewhere);
  EXPECT_EQ(FormatOutcomeLine(passed), "[PASS] " + photo + ", 0, 0");
  EXPECT_EQ(testing::ReadBytes(photo), original);
  EXPECT_FALSE(fs::exists(photo + ".small.jpg"));
  EXPECT_TRUE(testing::TrashEntries(home.trash()).empty());

  other = UniqueFd();
  const PhotoOutcome done = ShrinkPhoto(LocatePhoto(photo), settings, written);
  EXPECT_EQ(done.status, PhotoStatus::kDone) << done.detail;
  EXPECT_EQ(testing::DecodeFile(c.overwrite ? photo : photo + ".small.jpg").width, 32);
  EXPECT_EQ(testing::TrashEntries(home.trash()).size(), c.trash ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldPhoto,
                         ::testing::Values(ClaimCase{"Beside", false, false},
                                           ClaimCase{"Overwrite", true, false},
                                           ClaimCase{"OverwriteToTheTrash", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shrinkwell
