// Records every command the seats issue through the command layer's Send functions, as the
// capsule words they carry, so a test can ask what a computer player ordered: "seat 1 gave a
// unit in territory 5 the Build Settlement mission", "seat 1 started a Factory in territory 2".
#pragma once
#include <string>
#include <vector>

struct RecordedCommand {
  int code = 0;          // command code
  int seat = -1;         // issuing seat (the capsule's first word)
  std::string kind;      // the command's name ("MoveUnit", "ArmyStats", ...)
  int item = 0;          // the item word and the four data words, unsigned 16 bits each
  int data[4] = {};
  // The territory the command is about: where the unit named stands when the command is sent,
  // else the territory the command names; 0 when none.
  int territory = 0;
  std::string text;  // a text command's text
  std::string Line() const;  // "seat 1 ArmyStats army 301 mission 8 (Build Settlement) in 5"
};

class CommandRecorder {
 public:
  // Installs itself as the command layer's listener; only one recorder listens at a time.
  CommandRecorder();
  ~CommandRecorder();  // removes itself
  CommandRecorder(const CommandRecorder&) = delete;
  CommandRecorder& operator=(const CommandRecorder&) = delete;

  const std::vector<RecordedCommand>& commands() const { return commands_; }
  // The commands of seat (and, code >= 0, of that code) in the order they were sent.
  std::vector<RecordedCommand> Sent(int seat, int code = -1) const;
  // True when seat gave a unit standing in territory tNum the mission (army stats, mission field).
  bool SentMission(int seat, int mission, int tNum) const;
  // Every command as its Line(), for failure messages.
  std::string Listing() const;
  void Clear() { commands_.clear(); }

  // Called by the listener.
  void Record(RecordedCommand command) { commands_.push_back(std::move(command)); }

 private:
  std::vector<RecordedCommand> commands_;
};
