/*
 * Turns each capsule the command layer hands to its listener into a RecordedCommand and appends it
 * to the recorder that is listening. Listen copies the words out through the text or the generic
 * view and then works out the territory at once, because that can mean looking up a live unit or
 * building which later commands may move or remove. The queries work on these stored copies and
 * don't look units up again. The file-wide pointer `listening` links the free function Listen to
 * the recorder object; the constructor sets it and the destructor clears it.
 */
#include "support/command_recorder.h"

#include <cstdio>
#include <cstring>

#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "engine/military/missions.h"
#include "engine/state/globals.h"

namespace {

CommandRecorder* listening = nullptr;

// The army-stats command's field that carries the mission.
constexpr int kStatsMission = 1;

// Text commands carry a text where the generic ones carry four words.
bool IsTextCode(int code) {
  // A code with no row in the table counts as generic, so Listen still keeps its item and four
  // data words.
  const CommandRow* row = FindCommand(code);
  return row != nullptr && row->view == PayloadView::Text;
}

// The name from the table without a leading "Net", so "NetMoveUnit" gives "MoveUnit", the form
// kTerritoryRules and SentMission compare against. A code 200 with no row or no name gives
// "Code200".
std::string KindOf(int code) {
  const CommandRow* row = FindCommand(code);
  if (row == nullptr || row->name == nullptr) return "Code" + std::to_string(code);
  const std::string name = row->name;
  return name.rfind("Net", 0) == 0 ? name.substr(3) : name;
}

// Where a command names the territory it is about.
enum class TerritoryWord { kUnit, kBuilding, kItem, kItemLowByte, kItemHighByte, kD1, kD2 };

struct TerritoryRule {
  const char* kind;
  TerritoryWord word;
};

// Keyed by the name KindOf returns, so an entry written with its "Net" prefix would never match. A
// command without an entry gets territory 0.
constexpr TerritoryRule kTerritoryRules[] = {
    {"ArmyStats", TerritoryWord::kUnit},
    {"ArmyName", TerritoryWord::kUnit},
    {"MoveUnit", TerritoryWord::kUnit},
    {"DisbandUnit", TerritoryWord::kUnit},
    {"BuildingTasks", TerritoryWord::kBuilding},
    {"BuildingFlags", TerritoryWord::kBuilding},
    {"StartConstruction", TerritoryWord::kItemLowByte},
    {"DemolishBuilding", TerritoryWord::kItem},
    {"SetPort", TerritoryWord::kItem},
    {"ResetLabor", TerritoryWord::kItem},
    {"ReassignLabor", TerritoryWord::kItem},
    {"ReassignLaborByTask", TerritoryWord::kItem},
    {"AutoAssignLabor", TerritoryWord::kItem},
    {"SetLocalTax", TerritoryWord::kItem},
    {"Transfer", TerritoryWord::kItemHighByte},
    {"SellMaterials", TerritoryWord::kItemHighByte},
    {"QueueUnit", TerritoryWord::kD1},
    {"MovePopulation", TerritoryWord::kD1},
    {"CreateUnit", TerritoryWord::kD1},
    {"CreateBldg", TerritoryWord::kD1},
    {"UnQueueUnit", TerritoryWord::kD2},
};

// The territory a command is about, read from its words while the records it names still stand.
int TerritoryOf(const RecordedCommand& c) {
  for (const TerritoryRule& rule : kTerritoryRules) {
    if (c.kind != rule.kind) continue;
    switch (rule.word) {
      case TerritoryWord::kUnit: {
        // The item names the unit, not a place. A unit that is no longer live gives 0, the same as
        // a command about no territory.
        const tagArmy* a = FindLiveArmy(c.item);
        return a == nullptr ? 0 : TerRefNumber(a->curTerritory);
      }
      case TerritoryWord::kBuilding: {
        const tagBuilding* b = FindLiveBuilding(c.item);
        return b == nullptr ? 0 : b->tNum;
      }
      case TerritoryWord::kItem:
        return c.item;
      case TerritoryWord::kItemLowByte:
        // The item packs two values: 0x0305 gives territory 5 here, while the high-byte rule below
        // would read 3 from it.
        return c.item & 0xFF;
      case TerritoryWord::kItemHighByte:
        return c.item >> 8;
      case TerritoryWord::kD1:
        return c.data[0];
      case TerritoryWord::kD2:
        return c.data[1];
    }
  }
  return 0;
}

void Listen(const _capsule& cap) {
  // Without a recorder the capsule is dropped.
  if (listening == nullptr) return;
  RecordedCommand c;
  c.code = cap.capType;
  c.kind = KindOf(c.code);
  if (IsTextCode(c.code)) {
    const C_TEXTDATA t = ReadTextData(cap);
    c.seat = t.dPlayerNum;
    c.item = t.dData;
    // The extra zero byte ends the string even when the text fills its whole field.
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
  // Must come after kind, item and data are filled in, since TerritoryOf reads all three.
  c.territory = TerritoryOf(c);
  listening->Record(std::move(c));
}

}  // namespace

std::string RecordedCommand::Line() const {
  // snprintf cuts the fixed part at 255 characters; the mission, text and territory are appended
  // to a string afterwards and keep their full length.
  char line[256];
  std::snprintf(line, sizeof line, "seat %d %s %d [%d %d %d %d]", seat, kind.c_str(), item, data[0],
                data[1], data[2], data[3]);
  std::string out = line;
  // data[1] is a mission only when data[0] selects the mission field, and the range check keeps it
  // inside armyMissions.
  if (kind == "ArmyStats" && data[0] == kStatsMission && data[1] >= 0 &&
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
  // A recorder made later has taken the pointer over, so an older one that goes first must not
  // disconnect it.
  if (listening == this) {
    listening = nullptr;
    commandListener = nullptr;
  }
}

std::vector<RecordedCommand> CommandRecorder::Sent(int seat, int code) const {
  std::vector<RecordedCommand> out;
  for (const RecordedCommand& c : commands_) {
    // A negative code, the default, matches every code.
    if (c.seat == seat && (code < 0 || c.code == code)) out.push_back(c);
  }
  return out;
}

bool CommandRecorder::SentMission(int seat, int mission, int tNum) const {
  for (const RecordedCommand& c : Sent(seat)) {
    // The territory compared is where the unit stood when the order was sent, not where the
    // mission may lead it.
    if (c.kind == "ArmyStats" && c.data[0] == kStatsMission && c.data[1] == mission && c.territory == tNum) return true;
  }
  return false;
}

std::string CommandRecorder::Listing() const {
  std::string out;
  for (const RecordedCommand& c : commands_) out += c.Line() + "\n";
  return out;
}
