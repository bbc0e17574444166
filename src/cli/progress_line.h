// The text of the progress bar: photos handled of photos found, percent, photos per second,
// time left and the saving so far, fitted to the terminal's width; once a stop is asked
// for, that the run is stopping.
#pragma once

#include <string>

namespace shrinkwell::cli {

struct ProgressState {
  long handled = 0;       // photos that have ended
  long found = 0;         // photos the count-ahead walk has found so far
  bool counted = false;   // the count has ended
  double seconds = 0.0;   // since the run began
  double saved_kb = 0.0;  // the run's total so far
  bool stopping = false;  // a stop was asked for: the photos begun are being finished
};

// What the bar says from the first Ctrl-C on; short enough for any terminal it is drawn on.
inline constexpr char kStoppingText[] =
    "stopping after the photos in progress; Ctrl-C again to end now";

// One line of at most `columns` - 1 terminal columns (the cursor never reaches the last
// column, so the line never wraps). Until the count has ended it says that it is still
// counting and gives no percent or time left. Photos that appeared after they were counted
// can make `handled` exceed `found`: the bar then stands full, never beyond. While stopping
// it is kStoppingText and the photos handled.
std::string FormatProgressLine(const ProgressState& state, int columns);

// Columns that `text` takes on a terminal: one per character, two for the wide characters
// of East Asian scripts (code points from U+1100 on, which covers the tool's own texts).
int TerminalColumns(const std::string& text);

// "42s", "4m05s", "1h07m".
std::string FormatDuration(double seconds);

}  // namespace shrinkwell::cli
