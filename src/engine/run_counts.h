// How many photos of a run ended which way, and how many folders the walk could not read.
#pragma once

namespace shrinkwell {

struct RunCounts {
  int done = 0;
  int passed = 0;
  int read_failed = 0;
  int save_failed = 0;
  int unreadable_folders = 0;
  int Errors() const { return read_failed + save_failed; }
  // Anything that went wrong: a photo that failed or a folder whose photos were not handled.
  bool Failed() const { return Errors() > 0 || unreadable_folders > 0; }
  int Photos() const { return done + passed + read_failed + save_failed; }
};

}  // namespace shrinkwell
