// A RunReport that keeps what it is told, for tests; its stop flag can be raised at any
// moment, also from a photo step.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "run_report.h"

namespace shrinkwell::testing {

class RecordingReport final : public RunReport {
 public:
  void AddLine(const std::string& line) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  void ShowSaved(double savedKB) override {
    std::lock_guard lock(mutex_);
    shown_.push_back(savedKB);
  }
  bool StopRequested() const override { return stop.load(); }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<double> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

  std::atomic<bool> stop{false};

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<double> shown_;
};

}  // namespace shrinkwell::testing
