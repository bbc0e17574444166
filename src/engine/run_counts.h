// How many photos of a run ended which way.
#pragma once

namespace shrinkwell {

struct RunCounts {
  int done = 0;
  int passed = 0;
  int read_failed = 0;
  int save_failed = 0;
  int Errors() const { return read_failed + save_failed; }
  int Photos() const { return done + passed + read_failed + save_failed; }
};

}  // namespace shrinkwell
