// Random sequences of logged events, texts handed in as a saved game does, evictions and clears.
// After every step the log is whole: at most 50 entries, each text inside the store and the
// store holding exactly the live entries' texts, back to back, zeroes after them; every entry
// keeps the text it was given (each carries its serial number in exData[0]); the queues list only
// live entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "fuzz_common.h"
#include "screens/event_log.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool Empty() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int Word() { return static_cast<int16_t>(Byte() | Byte() << 8); }
};

const char* const kTexts[] = {"Wood", "", "Relu", "Hydroponic Farm", "tons of food"};
const std::string kLongText(400, 'L');

std::map<int32_t, std::string> given;  // each live entry's text by its serial number
int32_t nextSerial = 1;

intptr_t ValueOfKind(char kind, Input& in) {
  switch (kind) {
    case 'n': return in.Word();
    case 't': return reinterpret_cast<intptr_t>(&territory[1 + in.Byte() % 3]);
    default: {
      const uint8_t which = in.Byte() % 6;
      return reinterpret_cast<intptr_t>(which == 5 ? kLongText.c_str() : kTexts[which]);
    }
  }
}

void Mark(int index) {
  if (index < 0) return;
  Check(index == numEvents - 1);
  eventLog[index].exData[0] = nextSerial;
  given[nextSerial++] = GetEventText(index);
}

void CheckLog() {
  Check(numEvents >= 0 && numEvents <= EVENT_LOG_SIZE);
  int bytes = 0;
  for (int i = 0; i < numEvents; ++i) {
    const uint32_t ref = eventLog[i].text;
    Check(ref >= 1 && ref <= static_cast<uint32_t>(EventTextBytesUsed()));
    const char* text = GetEventText(i);
    bytes += static_cast<int>(std::strlen(text)) + 1;
    const auto kept = given.find(eventLog[i].exData[0]);
    Check(kept != given.end() && kept->second == text);
  }
  Check(bytes == EventTextBytesUsed());
  Check(bytes <= EVENT_BUFFER_SIZE - 1);
  const char* store = EventTextStore();
  Check(std::all_of(store + bytes, store + EVENT_BUFFER_SIZE, [](char c) { return c == 0; }));
  // Texts back to back from the store's start: sorted by place, each starts where the one before
  // ended.
  std::vector<std::pair<uint32_t, uint32_t>> placed;  // reference, bytes with the NUL
  for (int i = 0; i < numEvents; ++i) {
    placed.emplace_back(eventLog[i].text, static_cast<uint32_t>(std::strlen(GetEventText(i))) + 1);
  }
  std::sort(placed.begin(), placed.end());
  uint32_t next = 1;
  for (const auto& [ref, length] : placed) {
    Check(ref == next);
    next = ref + length;
  }
  // Live entries not in the map any more are forgotten.
  std::map<int32_t, std::string> live;
  for (int i = 0; i < numEvents; ++i) live[eventLog[i].exData[0]] = GetEventText(i);
  given.swap(live);
  ClearEventQueues();
  FillEventQueues();
  for (const eQueRow& row : eItemList) {
    for (const eQueItem& item : row.itemList) {
      if (!item.itemUsed) break;
      Check(item.itemIndex >= 0 && item.itemIndex < numEvents);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  numPlayers = 2;
  localHumanPlayer = 0;
  player[0].controller = CONTROLLER_LOCAL_HUMAN;
  player[0].race = 1;
  player[1].controller = CONTROLLER_REMOTE_HUMAN;
  std::strncpy(territory[1].name, "Alpha", sizeof territory[1].name);
  std::strncpy(territory[2].name, "A territory of a long name", sizeof territory[2].name);
  std::memset(territory[3].name, 'x', sizeof territory[3].name);  // no NUL within the field
  DoClearEventLog();
  given.clear();
  Input in{data, size};
  while (!in.Empty()) {
    switch (in.Byte() % 5) {
      case 0: {
        const int code = in.Byte() % 160;
        const EVENT_TYPE& row = eventText[FindEventText(code)];
        intptr_t values[EVENT_MAX_ARGS] = {};
        for (size_t i = 0; i < std::strlen(row.kinds); ++i) values[i] = ValueOfKind(row.kinds[i], in);
        Mark(LogEvent(in.Byte() % 3 == 0 ? 1 : 0, static_cast<EVENT_LIST>(code), values[0], values[1],
                      values[2], values[3]));
        break;
      }
      case 1: {
        // A text as a saved game hands it over: any bytes, any claimed length.
        const int len = in.Word();
        const size_t take = std::min<size_t>(in.Byte() * 5u, in.size - in.at);
        std::string text(reinterpret_cast<const char*>(in.data + in.at), take);
        in.at += take;
        const int index = SaveEventText(text.c_str(), in.Byte() % 160, len);
        if (len < 0 || len > EVENT_TEXT_MAX - 1) Check(index == -1);
        if (index >= 0) Check(text.substr(0, std::min<size_t>(std::strlen(text.c_str()), len)) == GetEventText(index));
        Mark(index);
        break;
      }
      case 2: KillLeastImportantEvent(in.Word()); break;
      case 3: SortEvents(); break;
      default:
        if (in.Byte() % 8 == 0) {
          DoClearEventLog();
          given.clear();
        }
        break;
    }
    CheckLog();
  }
  DoClearEventLog();
  return 0;
}
