// The six values that steer one run, and the check that runs before a run may begin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "output_choices.h"
#include "run_report.h"

namespace shrinkwell {

// The six values are m_strFolder, m_strExtensions, the scale (OutputChoices::m_fScale),
// m_nSideThreshold, m_bOverwrite and m_bRecursive. The choices an output is made by (the
// scale, the sizes asked for, the encoding and what the output carries) are the settings'
// OutputChoices, which every output's stamp records.
struct ShrinkSettings : OutputChoices {
  // Root of the walk: an absolute path, no trailing slash except for "/". Empty means
  // that no folder was chosen.
  std::string m_strFolder;
  // Items separated by "|"; an empty list counts as ".jpg".
  std::string m_strExtensions = ".jpg|.png|.jpeg";
  // With sides asked for (AsksSides()) it may be 0: a photo is then handled when it is
  // larger than what was asked.
  std::int32_t m_nSideThreshold = 2000;
  int m_bOverwrite = 0;
  int m_bRecursive = 0;

  // Choices beyond the six above; every default keeps the behaviour without them. Those
  // that change an output's bytes (quality, format, metadata, ...) are OutputChoices.
  // Absolute; outputs go there at the photo's path relative to m_strFolder. Empty: beside
  // the photo.
  std::string m_strOutputFolder;
  bool m_bTrash = false;         // with m_bOverwrite: the original goes to the Trash
  bool m_bReshrink = false;      // outputs of earlier runs and up-to-date outputs are redone
  // With m_strOutputFolder: only the photos reduced go there; by default every photo the run
  // handles does, one not reduced as it is (its pixels unchanged, copied).
  bool m_bReducedOnly = false;
  bool m_bSkipLarger = false;    // a result not smaller than the photo is not written
  bool m_bDryRun = false;        // everything but writing
  // Symbolic links in the folder are followed (to folders and photos, anywhere but into a
  // Trash, each folder entered once); by default they are passed over with a note.
  bool m_bFollowLinks = false;
  // Data after a JPEG's picture that forms nothing this program knows (beyond the few stray
  // bytes always dropped as padding) is dropped rather than the photo passed by.
  bool m_bDropTrailing = false;
  // With m_bLosslessJxl (OutputChoices) over the photo, the JPEG XL file takes its place as
  // <name>.jxl; m_bStripGps then drops the location from the JPEG first (without
  // m_bKeepMetadata: the JPEG's metadata is kept whole otherwise). m_bRestoreJpeg turns this
  // program's reversible JPEG XL files (".jxl") back into their JPEGs instead, byte for byte,
  // and goes with none of the output choices.
  bool m_bRestoreJpeg = false;
  // The run handles only the photos whose path relative to m_strFolder falls into shard
  // m_nShardIndex of m_nShardCount.
  int m_nShardIndex = 0;
  int m_nShardCount = 1;
};

inline constexpr double kMinScale = 0.05;
inline constexpr double kMaxScale = 1.0;
inline constexpr std::int32_t kMinSideThreshold = 1000;
// The lowest quality a size limit may take a photo to: below it JPEG, WebP and AVIF outputs
// look broken rather than small.
inline constexpr int kMinLimitQuality = 40;
// The lowest target score: below it a photo looks broken rather than small.
inline constexpr int kMinTargetScore = 30;
// With m_bMaxSizeShrink, each step takes the sides to this share of the last, until the file
// fits or a side would fall under kMinLimitSide.
inline constexpr double kLimitShrinkStep = 0.85;
inline constexpr int kMinLimitSide = 16;

// Why choices beyond the six cannot go together: a usage error, which each front words in
// its own language (a switch over every value, which the compiler checks).
enum class ChoiceConflict {
  kQualityOutOfRange,         // m_nQuality not 0 to 100
  kFormatWithOverwrite,       // an output format other than JPEG, with m_bOverwrite
  kOutputFolderWithOverwrite,
  kTrashWithoutOverwrite,
  kStripGpsWithoutMetadata,   // m_bStripGps without m_bKeepMetadata
  kNegativeSize,              // a side or size asked for under 0
  kLongSideAndFit,            // both ask for the sides
  kFitWithoutBothSides,       // only one of m_nFitWidth and m_nFitHeight
  kShrinkWithoutSizeLimit,    // m_bMaxSizeShrink without m_nMaxBytes
  kSizeLimitOverLossless,     // a size limit, overwriting photos of a lossless format
  kShardOutOfRange,           // not 0 <= m_nShardIndex < m_nShardCount
  kLosslessWithPixelChoices,  // m_bLosslessJxl with a scale, sizes, a size limit, a quality
                              // or an output format: no pixel is touched
  kRestoreWithOutputChoices,  // m_bRestoreJpeg with any choice of how outputs are made
  kTargetOutOfRange,          // m_nTargetScore not 0 or kMinTargetScore to 100
  kTargetWithQuality,         // both m_nTargetScore and m_nQuality
  kTargetOverLossless,        // a target score, overwriting photos of a lossless format
};

// The first reason the choices beyond the six cannot go together, or nothing when they can.
// Logs nothing; fronts call it before CheckShrinkSettings.
std::optional<ChoiceConflict> CheckOutputChoices(const ShrinkSettings& settings);

// Turns off every choice that goes only with another that is off: the Trash without
// overwriting, dropping the location without keeping the camera information, stepping the
// sides down without a size limit. For the window, whose greyed-out controls keep their
// state; the command line refuses such choices instead (CheckOutputChoices).
void DropIdleChoices(ShrinkSettings& settings);

// The extensions a run's walk takes: ".jxl" when JPEGs are restored, else m_strExtensions.
std::string WalkedExtensions(const ShrinkSettings& settings);

// Adds the folder, extension, summary and verdict lines to the log and answers whether the
// run may start. Changes nothing else.
bool CheckShrinkSettings(const ShrinkSettings& settings, RunReport& log);

}  // namespace shrinkwell
