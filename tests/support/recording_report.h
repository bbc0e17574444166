// A RunReport that keeps what it is told, for tests; its stop flag can be raised at any
// moment, also from a photo step. It also notes whether two calls ever overlapped, which
// the engine promises never happens.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "run_report.h"

namespace shrinkwell::testing {

struct FoundReport {
  long found;
  bool complete;
};

class RecordingReport final : public RunReport {
 public:
  // Keeps each row as its line, as the command line shows it.
  void AddRow(const LogRow& row) override {
    const CallGuard guard(*this);
    std::lock_guard lock(mutex_);
    lines_.push_back(FormatLogLine(row));
  }
  void ShowSaved(double savedKB) override {
    const CallGuard guard(*this);
    std::lock_guard lock(mutex_);
    shown_.push_back(savedKB);
  }
  bool StopRequested() const override {
    const CallGuard guard(*this);
    return stop.load();
  }
  void Repaint() override { const CallGuard guard(*this); }
  void PhotoEnded(const PhotoOutcome& outcome) override {
    const CallGuard guard(*this);
    std::lock_guard lock(mutex_);
    outcomes_.push_back(outcome);
  }
  void PhotosFound(long found, bool complete) override {
    const CallGuard guard(*this);
    std::lock_guard lock(mutex_);
    found_.push_back({found, complete});
  }

  void EntryPassedOver(const std::string& path, PassedOver why) override {
    const CallGuard guard(*this);
    std::lock_guard lock(mutex_);
    passed_over_.emplace_back(path, why);
  }

  void Watching(long folders) override {
    const CallGuard guard(*this);
    std::lock_guard lock(mutex_);
    watching_.push_back(folders);
  }
  void WatchIdle() override {
    const CallGuard guard(*this);
    idles.fetch_add(1);
  }
  void WatchRescan(const std::string& /*why*/) override {
    const CallGuard guard(*this);
    rescans.fetch_add(1);
  }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<double> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<PhotoOutcome> outcomes() const {
    std::lock_guard lock(mutex_);
    return outcomes_;
  }
  std::vector<FoundReport> found() const {
    std::lock_guard lock(mutex_);
    return found_;
  }
  std::vector<std::pair<std::string, PassedOver>> passed_over() const {
    std::lock_guard lock(mutex_);
    return passed_over_;
  }
  // Whether a call began while another was still going on.
  bool overlapped() const { return overlapped_.load(); }

  std::vector<long> watching() const {
    std::lock_guard lock(mutex_);
    return watching_;
  }

  std::atomic<bool> stop{false};
  std::atomic<int> idles{0};
  std::atomic<int> rescans{0};

 private:
  class CallGuard {
   public:
    explicit CallGuard(const RecordingReport& report) : report_(report) {
      if (report_.calls_in_progress_.fetch_add(1) != 0) report_.overlapped_ = true;
    }
    ~CallGuard() { report_.calls_in_progress_.fetch_sub(1); }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

   private:
    const RecordingReport& report_;
  };

  mutable std::mutex mutex_;
  mutable std::atomic<int> calls_in_progress_{0};
  mutable std::atomic<bool> overlapped_{false};
  std::vector<std::string> lines_;
  std::vector<double> shown_;
  std::vector<PhotoOutcome> outcomes_;
  std::vector<FoundReport> found_;
  std::vector<std::pair<std::string, PassedOver>> passed_over_;
  std::vector<long> watching_;
};

}  // namespace shrinkwell::testing
