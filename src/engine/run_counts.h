// How many photos of a run ended which way, and how many folders the walk could not read.
#pragma once

namespace shrinkwell {

struct RunCounts {
  int done = 0;
  int passed = 0;  // every [PASS], outputs of earlier runs among them
  int read_failed = 0;
  int save_failed = 0;
  int unreadable_folders = 0;
  // Of `passed`: photos whose output is up to date, photos this program shrunk before, and
  // outputs of earlier runs, which are not photos (EarlierWorkOf).
  int up_to_date = 0;
  int shrunk_before = 0;
  int earlier_outputs = 0;
  int Errors() const { return read_failed + save_failed; }
  // Anything that went wrong: a photo that failed or a folder whose photos were not handled.
  bool Failed() const { return Errors() > 0 || unreadable_folders > 0; }
  int Photos() const { return done + passed + read_failed + save_failed; }
  // The photos passed by, the outputs of earlier runs left out.
  int PassedPhotos() const { return passed - earlier_outputs; }
};

}  // namespace shrinkwell
