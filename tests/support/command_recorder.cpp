#include "support/command_recorder.h"

#include <cstdio>
#include <cstring>

#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "engine/military/missions.h"
#include "engine/state/globals.h"

namespace {

CommandRecorder* listening = nullptr;

// Codes whose words the recorder reads.
constexpr int kArmyStats = 17;
constexpr int kArmyName = 18;
constexpr int kMoveUnit = 19;
constexpr int kDisbandUnit = 20;
constexpr int kStartConstruction = 21;
constexpr int kDemolish = 22;
constexpr int kQueueUnit = 23;
constexpr int kUnQueueUnit = 24;
constexpr int kBuildingTasks = 25;
constexpr int kBuildingFlags = 26;
constexpr int kSetPort = 27;
constexpr int kResetLabor = 28;
constexpr int kReassignLabor = 30;
constexpr int kReassignLaborByTask = 31;
constexpr int kMovePopulation = 32;
constexpr int kAutoAssignLabor = 33;
constexpr int kSetLocalTax = 36;
constexpr int kTransfer = 39;
constexpr int kSellMaterials = 42;
constexpr int kCreateUnit = 73;
constexpr int kCreateBuilding = 74;
constexpr int kStatsMission = 1;  // the army-stats field that carries the mission

// Text commands carry a text where the generic ones carry four words.
bool IsTextCode(int code) {
  const CommandRow* row = FindCommand(code);
  return row != nullptr && row->view == PayloadView::Text;
}

std::string KindOf(int code) {
  const CommandRow* row = FindCommand(code);
  if (row == nullptr || row->name == nullptr) return "Code" + std::to_string(code);
  const std::string name = row->name;
  return name.rfind("Net", 0) == 0 ? name.substr(3) : name;
}

int UnitTerritory(int gid) {
  const tagArmy* a = FindLiveArmy(gid);
  return a == nullptr ? 0 : TerRefNumber(a->curTerritory);
}

int BuildingTerritory(int gid) {
  const tagBuilding* b = FindLiveBuilding(gid);
  return b == nullptr ? 0 : b->tNum;
}

// The territory a command is about, read from its words while the records it names still stand.
int TerritoryOf(const RecordedCommand& c) {
  switch (c.code) {
    case kArmyStats:
    case kArmyName:
    case kMoveUnit:
    case kDisbandUnit:
      return UnitTerritory(c.item);
    case kBuildingTasks:
    case kBuildingFlags:
      return BuildingTerritory(c.item);
    case kStartConstruction:
      return c.item & 0xFF;
    case kQueueUnit:
    case kMovePopulation:
    case kCreateUnit:
    case kCreateBuilding:
      return c.data[0];
    case kUnQueueUnit:
      return c.data[1];
    case kTransfer:
    case kSellMaterials:
      return c.item >> 8;
    case kSetLocalTax:
    case kDemolish:
    case kSetPort:
    case kResetLabor:
    case kReassignLabor:
    case kReassignLaborByTask:
    case kAutoAssignLabor:
      return c.item;
    default:
      return 0;
  }
}

void Listen(const _capsule& cap) {
  if (listening == nullptr) return;
  RecordedCommand c;
  c.code = cap.capType;
  c.kind = KindOf(c.code);
  if (IsTextCode(c.code)) {
    const C_TEXTDATA t = ReadTextData(cap);
    c.seat = t.dPlayerNum;
    c.item = t.dData;
    char text[sizeof t.text + 1] = {};
    std::memcpy(text, t.text, sizeof t.text);
    c.text = text;
  } else {
    const C_GENERIC g = ReadGeneric(cap);
    c.seat = g.dPlayerNum;
    c.item = g.dItem;
    c.data[0] = g.dData1;
    c.data[1] = g.dData2;
    c.data[2] = g.dData3;
    c.data[3] = g.dData4;
  }
  c.territory = TerritoryOf(c);
  listening->Record(std::move(c));
}

}  // namespace

std::string RecordedCommand::Line() const {
  char line[256];
  std::snprintf(line, sizeof line, "seat %d %s %d [%d %d %d %d]", seat, kind.c_str(), item, data[0],
                data[1], data[2], data[3]);
  std::string out = line;
  if (code == kArmyStats && data[0] == kStatsMission && data[1] >= 0 &&
      data[1] < NUM_MISSIONS) {
    out += std::string(" mission \"") + armyMissions[data[1]] + "\"";
  }
  if (!text.empty()) out += " \"" + text + "\"";
  if (territory != 0) out += " in " + std::to_string(territory);
  return out;
}

CommandRecorder::CommandRecorder() {
  listening = this;
  commandListener = Listen;
}

CommandRecorder::~CommandRecorder() {
  if (listening == this) {
    listening = nullptr;
    commandListener = nullptr;
  }
}

std::vector<RecordedCommand> CommandRecorder::Sent(int seat, int code) const {
  std::vector<RecordedCommand> out;
  for (const RecordedCommand& c : commands_) {
    if (c.seat == seat && (code < 0 || c.code == code)) out.push_back(c);
  }
  return out;
}

bool CommandRecorder::SentMission(int seat, int mission, int tNum) const {
  for (const RecordedCommand& c : Sent(seat, kArmyStats)) {
    if (c.data[0] == kStatsMission && c.data[1] == mission && c.territory == tNum) return true;
  }
  return false;
}

std::string CommandRecorder::Listing() const {
  std::string out;
  for (const RecordedCommand& c : commands_) out += c.Line() + "\n";
  return out;
}
