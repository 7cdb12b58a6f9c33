#include "support/command_recorder.h"

std::string RecordedCommand::Line() const { return {}; }

CommandRecorder::CommandRecorder() = default;
CommandRecorder::~CommandRecorder() = default;

std::vector<RecordedCommand> CommandRecorder::Sent(int /*seat*/, int /*code*/) const { return {}; }

bool CommandRecorder::SentMission(int /*seat*/, int /*mission*/, int /*tNum*/) const {
  return false;
}

std::string CommandRecorder::Listing() const { return {}; }
