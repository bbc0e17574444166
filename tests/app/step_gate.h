// A photo step for window tests that passes every photo by (as 10 × 10) once the test opens
// the gate, so that a test can look at the window while a run is held in its first photos.
// It counts the photos begun and ended, and a test can wait for those counts.
#pragma once

#include <chrono>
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
      ++m_nBegun;
      m_changed.notify_all();
      m_changed.wait(lock, [this] { return m_bOpen; });
      shrinkwell::PhotoOutcome outcome;
      outcome.status = shrinkwell::PhotoStatus::kPassed;
      outcome.path = photo.path;
      outcome.width = outcome.height = 10;
      ++m_nEnded;
      m_changed.notify_all();
      return outcome;
    };
  }
  void Open() {
    {
      std::lock_guard lock(m_mutex);
      m_bOpen = true;
    }
    m_changed.notify_all();
  }

  // Whether `count` photos have begun (ended) within `limit`.
  bool WaitForBegun(int count, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_nBegun >= count; });
  }
  bool WaitForEnded(int count, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_nEnded >= count; });
  }
  int Begun() {
    std::lock_guard lock(m_mutex);
    return m_nBegun;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bOpen = false;
  int m_nBegun = 0;
  int m_nEnded = 0;
};

}  // namespace shrinkwell::app::testing
