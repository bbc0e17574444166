// A photo step for window tests that passes every photo by (as 10 × 10) once the test opens
// the gate, so that a test can look at the window while a run is held in its first photos.
#pragma once

#include <condition_variable>
#include <mutex>

#include "photo/photo_location.h"
#include "run/shrink_run.h"

namespace shrinkwell::app::testing {

class StepGate {
 public:
  shrinkwell::PhotoStep Step() {
    return [this](const shrinkwell::PhotoLocation& photo) {
      std::unique_lock lock(m_mutex);
      m_opened.wait(lock, [this] { return m_bOpen; });
      shrinkwell::PhotoOutcome outcome;
      outcome.status = shrinkwell::PhotoStatus::kPassed;
      outcome.path = photo.path;
      outcome.width = outcome.height = 10;
      return outcome;
    };
  }
  void Open() {
    {
      std::lock_guard lock(m_mutex);
      m_bOpen = true;
    }
    m_opened.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_opened;
  bool m_bOpen = false;
};

}  // namespace shrinkwell::app::testing
