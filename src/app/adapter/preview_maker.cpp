// The preview's worker and its hand-over to the window.
#include "adapter/preview_maker.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <fstream>
#include <iterator>
#include <vector>

#include "image/upright_picture.h"
#include "photo/photo_location.h"
#include "photo/shrink_photo.h"

namespace shrinkwell::app {
namespace {

QImage ToQImage(const shrinkwell::Image& picture) {
  const QImage view(picture.pixels.data(), picture.width, picture.height,
                    static_cast<qsizetype>(picture.Stride()), QImage::Format_RGBX8888);
  return view.copy();  // the engine's buffer goes with the worker's scope
}

QImage ShowFile(std::span<const std::uint8_t> bytes) {
  shrinkwell::Image picture;
  std::string error;
  if (!shrinkwell::DecodeUprightPicture(bytes, picture, error)) return {};
  return ToQImage(picture);
}

std::vector<std::uint8_t> ReadWhole(const QString& path) {
  std::ifstream file(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

CPreviewMaker::CPreviewMaker(QObject* parent)
    : QObject(parent), m_worker([this](std::stop_token stop) { Work(stop); }) {
  qRegisterMetaType<shrinkwell::app::PreviewResult>();
}

CPreviewMaker::~CPreviewMaker() {
  m_worker.request_stop();
  m_worker.join();
}

void CPreviewMaker::Request(const QString& path, const shrinkwell::ShrinkSettings& settings) {
  {
    const std::lock_guard lock(m_mutex);
    m_next = Job{++m_nLatest, path, settings};
  }
  m_wake.notify_one();
}

void CPreviewMaker::Work(std::stop_token stop) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(m_mutex);
      if (!m_wake.wait(lock, stop, [this] { return m_next.has_value(); })) return;
      job = std::move(*m_next);
      m_next.reset();
    }
    const auto superseded = [this, &stop, id = job.id] {
      if (stop.stop_requested()) return true;
      const std::lock_guard lock(m_mutex);
      return m_nLatest != id;
    };
    PreviewResult result = Make(job, superseded);
    if (superseded()) continue;
    // Shown on the window thread if it is still the last asked for when it arrives there.
    QMetaObject::invokeMethod(
        this,
        [this, id = job.id, result = std::move(result)] {
          bool latest = false;
          {
            const std::lock_guard lock(m_mutex);
            latest = m_nLatest == id;
          }
          if (latest) emit Made(result);
        },
        Qt::QueuedConnection);
  }
}

PreviewResult CPreviewMaker::Make(const Job& job, const std::function<bool()>& superseded) {
  PreviewResult result;
  result.path = job.path;
  result.settings = job.settings;
  QElapsedTimer clock;
  clock.start();
  const shrinkwell::PhotoPreview preview =
      shrinkwell::PreviewPhoto(shrinkwell::LocatePhoto(job.path.toStdString()), job.settings,
                               superseded);
  result.milliseconds = clock.nsecsElapsed() / 1e6;
  result.outcome = preview.outcome;
  result.outputBytes = static_cast<qint64>(preview.output.size());
  result.output = preview.output;
  if (superseded()) return result;
  const std::vector<std::uint8_t> photo = ReadWhole(job.path);
  result.photoBytes = static_cast<qint64>(photo.size());
  result.original = ShowFile(photo);
  if (!preview.output.empty() && !superseded()) result.result = ShowFile(preview.output);
  return result;
}

}  // namespace shrinkwell::app
