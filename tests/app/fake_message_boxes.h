// Message boxes answered by the test: every box is recorded, and each answer is taken from a
// queue of replies (a reply may act first, e.g. wait for the run to end, then answer).
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "dialog/message_boxes.h"

namespace shrinkwell::app::testing {

struct BoxCall {
  QString caption;
  QString text;
  BoxButtons buttons;
  BoxIcon icon;
};

class CFakeMessageBoxes final : public CMessageBoxes {
 public:
  BoxAnswer Show(QWidget*, const QString& caption, const QString& text, BoxButtons buttons,
                 BoxIcon icon) override {
    calls.push_back({caption, text, buttons, icon});
    if (replies.empty()) return buttons == BoxButtons::kOk ? BoxAnswer::kOk : BoxAnswer::kNo;
    const std::function<BoxAnswer()> reply = std::move(replies.front());
    replies.pop_front();
    return reply();
  }

  void Answer(BoxAnswer answer) {
    replies.push_back([answer] { return answer; });
  }

  std::vector<BoxCall> calls;
  std::deque<std::function<BoxAnswer()>> replies;
};

}  // namespace shrinkwell::app::testing
