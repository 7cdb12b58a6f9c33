/*
 * Turns the userMessage hook into a recorder that stores each box before choosing its answer.
 */
#include "support/message_box_recorder.h"

#include "engine/game/headless_hooks.h"
#include "screens/message_box.h"

MessageBoxRecorder::MessageBoxRecorder() {
  // The hook captures this, so the recorder must stay alive until its destructor clears it.
  gameHooks.userMessage = [this](const char* title, const char* text, int style, int art) {
    boxes_.push_back(RecordedBox{title != nullptr ? title : "", text != nullptr ? text : "", style, art});
    // OK-only boxes leave the queue untouched.
    if (style == MB_STYLE_OK_ONLY || answers_.empty()) return 1;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  };
}

MessageBoxRecorder::~MessageBoxRecorder() { gameHooks.userMessage = nullptr; }

std::vector<std::string> MessageBoxRecorder::Texts() const {
  std::vector<std::string> texts;
  for (const RecordedBox& box : boxes_) texts.push_back(box.text);
  return texts;
}
