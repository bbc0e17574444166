// The progress bar of a run, its texts and the line left after a run.
#include "widgets/run_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <cmath>

namespace shrinkwell::app {
namespace {

// Below this much of a run, photos per second say little.
constexpr double kMinSecondsForRate = 0.5;

const QLocale& TextLocale() {
  static const QLocale locale(QLocale::Chinese, QLocale::China);
  return locale;
}

QString Count(long value) { return TextLocale().toString(static_cast<qlonglong>(value)); }

// 0:07, 12:34 or 1:02:03.
QString Duration(double seconds) {
  const long total = std::lround(std::max(seconds, 0.0));
  const long hours = total / 3600;
  const QString minutesAndSeconds =
      QStringLiteral("%1:%2")
          .arg(hours > 0 ? (total / 60) % 60 : total / 60, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
          .arg(total % 60, 2, 10, QLatin1Char('0'));
  return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesAndSeconds) : minutesAndSeconds;
}

}  // namespace

int ProgressPercent(const RunProgress& progress) {
  if (!progress.counted) return -1;
  if (progress.found <= 0) return 100;
  const long handled = std::min(progress.handled, progress.found);
  return static_cast<int>(handled * 100 / progress.found);
}

QString ProgressText(const RunProgress& progress, double seconds) {
  const bool rateKnown = seconds >= kMinSecondsForRate && progress.handled > 0;
  const double rate = rateKnown ? static_cast<double>(progress.handled) / seconds : 0.0;
  QString text;
  if (progress.counted) {
    text = QStringLiteral("%1 / %2 张照片").arg(Count(progress.handled), Count(progress.found));
  } else {
    text = QStringLiteral("已处理 %1 张照片，仍在清点（已找到 %2 张）")
               .arg(Count(progress.handled), Count(progress.found));
  }
  if (!rateKnown) return text;
  text += QStringLiteral("，%1 张/秒").arg(TextLocale().toString(rate, 'f', 1));
  if (progress.counted) {
    const long left = std::max(progress.found - progress.handled, 0L);
    text += QStringLiteral("，剩余 %1").arg(Duration(static_cast<double>(left) / rate));
  }
  return text;
}

QString SummaryText(const RunProgress& progress, RunEnd end, double seconds) {
  QString failed = Count(progress.failed) + QStringLiteral(" 个");
  if (progress.failedFolders > 0) {
    failed += QStringLiteral("（含 %1 个文件夹）").arg(Count(progress.failedFolders));
  }
  QString passed = Count(progress.passed - progress.earlierOutputs) + QStringLiteral(" 张");
  if (progress.uncarried > 0) {
    passed += QStringLiteral("（含 %1 张有新图片无法保留的部分）").arg(Count(progress.uncarried));
  }
  QString text =
      QStringLiteral("%1：已缩小 %2，跳过 %3，失败 %4，用时 %5")
          .arg(end == RunEnd::kFinished ? QStringLiteral("完成") : QStringLiteral("已停止"),
               Count(progress.done) + QStringLiteral(" 张"), passed, failed, Duration(seconds));
  // The earlier work among the passed, each with what makes it again.
  if (progress.upToDate > 0) {
    text += QStringLiteral("；%1 张的输出已是最新").arg(Count(progress.upToDate));
  }
  if (progress.shrunkBefore > 0) {
    text += QStringLiteral("；%1 张此前已由本程序缩小").arg(Count(progress.shrunkBefore));
  }
  if (progress.upToDate > 0 || progress.shrunkBefore > 0) {
    text += QStringLiteral("（选项“再次缩小以前生成的图片”可重新缩小）");
  }
  if (progress.earlierOutputs > 0) {
    text += QStringLiteral("；另有 %1 个先前的输出文件，未计为照片").arg(Count(progress.earlierOutputs));
  }
  return text;
}

QString RefusalText(const QString& reason) { return QStringLiteral("未开始：") + reason; }

QString TitleWithProgress(const QString& caption, const RunProgress& progress) {
  const int percent = ProgressPercent(progress);
  if (percent >= 0) return QStringLiteral("%1% - %2").arg(percent).arg(caption);
  return QStringLiteral("%1 张 - %2").arg(Count(progress.handled), caption);
}

CRunProgress::CRunProgress(QWidget* parent)
    : QWidget(parent),
      m_bar(new QProgressBar(this)),
      m_text(new QLabel(this)),
      m_btnLog(new QPushButton(this)),
      m_btnUndo(new QPushButton(QStringLiteral("撤销(&U)"), this)) {
  m_bar->setTextVisible(false);
  m_text->setTextFormat(Qt::PlainText);
  m_btnLog->setAutoDefault(false);
  m_btnUndo->setAutoDefault(false);
  m_btnUndo->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 3, 4, 3);
  layout->addWidget(m_bar, 1);
  layout->addWidget(m_text, 2);
  layout->addWidget(m_btnUndo);
  layout->addWidget(m_btnLog);
  ShowingLog(false);
  Show({}, 0.0);
}

void CRunProgress::OfferUndo(bool offer) { m_btnUndo->setVisible(offer && m_bar->isHidden()); }

void CRunProgress::ShowSummary(const QString& text, bool failed) {
  m_bar->hide();
  m_btnUndo->hide();
  m_btnLog->show();
  m_text->setText(text);
  // A failure must be found at a glance: dark red on the window's light grey is over 7:1.
  m_text->setStyleSheet(failed ? QStringLiteral("QLabel { color: #a00000; font-weight: bold; }")
                               : QString());
}

void CRunProgress::ShowingLog(bool log) {
  m_btnLog->setText(log ? QStringLiteral("查看文件列表(&L)") : QStringLiteral("查看日志(&L)"));
}

void CRunProgress::Show(const RunProgress& progress, double seconds) {
  m_bar->show();
  m_btnLog->hide();
  m_btnUndo->hide();
  m_text->setStyleSheet(QString());
  if (progress.counted) {
    // A run that found nothing is complete: a full bar.
    const long total = std::max(progress.found, 1L);
    m_bar->setRange(0, static_cast<int>(std::min<long>(total, INT_MAX)));
    m_bar->setValue(static_cast<int>(
        std::min<long>(progress.found > 0 ? std::min(progress.handled, total) : total, INT_MAX)));
  } else {
    m_bar->setRange(0, 0);  // busy: the total is not known yet
  }
  m_text->setText(ProgressText(progress, seconds));
}

QString CRunProgress::Text() const { return m_text->text(); }

}  // namespace shrinkwell::app
