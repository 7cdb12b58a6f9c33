// Answers the game's modal message boxes (UserMessage) from a queue and records each box shown:
// its title, text, style and picture, in order. Only one recorder answers at a time.
#pragma once
#include <deque>
#include <string>
#include <vector>

struct RecordedBox {
  std::string title;
  std::string text;
  int style = 0;
  int art = 0;
};

class MessageBoxRecorder {
 public:
  // Installs itself as the boxes' answerer (gameHooks.userMessage).
  MessageBoxRecorder();
  ~MessageBoxRecorder();  // removes itself
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // The next box that offers a choice (any style but 4, OK only) answers `answer` (1 OK, 2
  // Cancel). With nothing queued every box answers 1.
  void Answer(int answer) { answers_.push_back(answer); }

  const std::vector<RecordedBox>& boxes() const { return boxes_; }
  // The texts of the boxes shown, in order.
  std::vector<std::string> Texts() const;
  void Clear() { boxes_.clear(); }

 private:
  std::vector<RecordedBox> boxes_;
  std::deque<int> answers_;
};
