// The six values that steer one run, and the check that runs before a run may begin.
#pragma once

#include <cstdint>
#include <string>

#include "run_report.h"

namespace shrinkwell {

struct ShrinkSettings {
  // Root of the walk: an absolute path, no trailing slash except for "/". Empty means
  // that no folder was chosen.
  std::string m_strFolder;
  // Items separated by "|"; an empty list counts as ".jpg".
  std::string m_strExtensions = ".jpg|.png|.jpeg";
  float m_fScale = 1.0f;
  std::int32_t m_nSideThreshold = 2000;
  int m_bOverwrite = 0;
  int m_bRecursive = 0;
};

inline constexpr double kMinScale = 0.05;
inline constexpr double kMaxScale = 1.0;
inline constexpr std::int32_t kMinSideThreshold = 1000;

// Adds the folder, extension, summary and verdict lines to the log and answers whether the
// run may start. Changes nothing else.
bool CheckShrinkSettings(const ShrinkSettings& settings, RunReport& log);

}  // namespace shrinkwell
