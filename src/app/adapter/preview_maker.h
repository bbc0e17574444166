// The one adapter between the preview's worker and the window. The window asks for a look at
// a photo with the settings of the moment; a worker thread of the maker's own makes the
// output through the engine's own way (PreviewPhoto: the bytes a run would write, nothing
// written) and decodes the photo and the output for showing, and the maker hands the result
// to the window thread as a value. A newer request makes the older one stop at the engine's
// next question and its result is dropped, so that the window only ever shows the look at
// what it asked last; the window thread never waits for the worker, but at the maker's end.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "photo_outcome.h"
#include "shrink_settings.h"

namespace shrinkwell::app {

struct PreviewResult {
  QString path;
  shrinkwell::ShrinkSettings settings;  // as asked
  shrinkwell::PhotoOutcome outcome;  // kDone when `result` is what a run would write
  qint64 photoBytes = 0;
  qint64 outputBytes = 0;
  std::vector<std::uint8_t> output;  // the bytes a run would write
  QImage original;  // upright, full size; null when the photo could not be shown
  QImage result;    // the output decoded; null unless the outcome is kDone
  double milliseconds = 0.0;  // the engine's way to the output's bytes
};

class CPreviewMaker final : public QObject {
  Q_OBJECT

 public:
  explicit CPreviewMaker(QObject* parent = nullptr);
  // Stops the look under way and joins the worker.
  ~CPreviewMaker() override;

  // A look at the photo at `path` with `settings`, replacing any asked before.
  void Request(const QString& path, const shrinkwell::ShrinkSettings& settings);

 signals:
  // On the window thread: the look last asked for.
  void Made(const shrinkwell::app::PreviewResult& result);

 private:
  struct Job {
    std::uint64_t id = 0;
    QString path;
    shrinkwell::ShrinkSettings settings;
  };
  void Work(std::stop_token stop);
  static PreviewResult Make(const Job& job, const std::function<bool()>& superseded);

  std::mutex m_mutex;  // guards m_next and m_nLatest
  std::condition_variable_any m_wake;
  std::optional<Job> m_next;
  std::uint64_t m_nLatest = 0;  // the id of the request made last
  std::jthread m_worker;         // last: joined before the members it uses go
};

}  // namespace shrinkwell::app

Q_DECLARE_METATYPE(shrinkwell::app::PreviewResult)
