#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/game/debug_aids.h"
#include "screens/event_log.h"

namespace event_log_store_test {

class EventLogStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { DoClearEventLog(); }
  void TearDown() override { DoClearEventLog(); }
};

TEST_F(EventLogStoreTest, EntriesKeepTheirTextsInLogOrder) {
  EXPECT_EQ(SaveEventText("Steel shipped.", E_SHIPMENT, 14), 0);
  // Only len characters are taken, and no more than the text holds.
  EXPECT_EQ(SaveEventText("Riot in the north", E_RIOT, 4), 1);
  EXPECT_EQ(SaveEventText("Short", E_NEW_TURN, 500), 2);
  EXPECT_EQ(SaveEventText("", E_TIE, 0), 3);
  EXPECT_EQ(numEvents, 4);
  EXPECT_STREQ(GetEventText(0), "Steel shipped.");
  EXPECT_STREQ(GetEventText(1), "Riot");
  EXPECT_STREQ(GetEventText(2), "Short");
  EXPECT_STREQ(GetEventText(3), "");
  EXPECT_EQ(EventTextBytesUsed(), 15 + 5 + 6 + 1);
  const int32_t types[] = {eventLog[0].type, eventLog[1].type, eventLog[2].type,
                           eventLog[3].type};
  EXPECT_EQ(types[0], E_SHIPMENT);
  EXPECT_EQ(types[1], E_RIOT);
  EXPECT_EQ(types[2], E_NEW_TURN);
  EXPECT_EQ(types[3], E_TIE);
  const uint32_t head = eventLog[0].head;
  EXPECT_EQ(head, 0u);
}

TEST_F(EventLogStoreTest, GetEventTextGivesNothingOutsideTheLiveEntries) {
  ASSERT_EQ(SaveEventText("one", E_QUAKE, 3), 0);
  for (int index : {-1, 1, EVENT_LOG_SIZE, 1 << 30}) {
    EXPECT_STREQ(GetEventText(index), "") << index;
  }
  // A text reference past the texts stored is not followed.
  eventLog[0].text = 4000;
  EXPECT_STREQ(GetEventText(0), "");
}

TEST_F(EventLogStoreTest, TheFiftyFirstEntryIsRefused) {
  for (int i = 0; i < EVENT_LOG_SIZE; ++i) {
    const std::string text = "event " + std::to_string(i);
    ASSERT_EQ(SaveEventText(text.c_str(), E_BUILD_DONE, static_cast<int>(text.size())), i);
  }
  const int used = EventTextBytesUsed();
  EXPECT_EQ(SaveEventText("x", E_BUILD_DONE, 1), -1);
  EXPECT_EQ(numEvents, EVENT_LOG_SIZE);
  EXPECT_EQ(EventTextBytesUsed(), used);
  EXPECT_STREQ(GetEventText(EVENT_LOG_SIZE - 1), "event 49");
}

std::string lastDebugText;
void KeepDebugText(const char* text) { lastDebugText = text; }

TEST_F(EventLogStoreTest, AFullTextStoreKeepsOneByteFreeAndRefusesWhatItCannotEvict) {
  // Two texts of 1023 characters take 2048 bytes, so 1024 are left: a text of 1022 characters
  // with its NUL leaves exactly one byte free and fits, while 1023 would fill the store. Battle
  // reports (sort order 111) go before the new-turn line (10), so a new-turn line may push none
  // of them out.
  const std::string big(1023, 'a');
  ASSERT_EQ(SaveEventText(big.c_str(), E_WE_FIGHT, 1023), 0);
  ASSERT_EQ(SaveEventText(big.c_str(), E_WE_FIGHT, 1023), 1);
  lastDebugText.clear();
  const DebugReceiver previous = SetDebugReceiver(KeepDebugText);
  EXPECT_EQ(SaveEventText(big.c_str(), E_NEW_TURN, 1023), -1);
  EXPECT_EQ(lastDebugText, "Not enough memory to log event.");
  EXPECT_EQ(numEvents, 2);
  EXPECT_EQ(EventTextBytesUsed(), 2048);

  const std::string fits(1022, 'c');
  EXPECT_EQ(SaveEventText(fits.c_str(), E_NEW_TURN, 1022), 2);
  EXPECT_EQ(EventTextBytesUsed(), EVENT_BUFFER_SIZE - 1);
  EXPECT_EQ(std::string(GetEventText(2)), fits);
  EXPECT_EQ(std::string(GetEventText(0)), big);
  // Not even an empty text fits now.
  EXPECT_EQ(SaveEventText("", E_NEW_TURN, 0), -1);
  // A battle report may push out another one: the first of the two goes and the store closes up.
  EXPECT_EQ(SaveEventText("", E_WE_FIGHT, 0), 2);
  EXPECT_EQ(EventTextBytesUsed(), 1024 + 1023 + 1);
  EXPECT_EQ(std::string(GetEventText(0)), big);
  EXPECT_EQ(eventLog[0].type, E_WE_FIGHT);
  EXPECT_EQ(std::string(GetEventText(1)), fits);
  EXPECT_STREQ(GetEventText(2), "");
  // The store closed up: the later texts moved down over the evicted one, and the bytes it
  // freed at the end are zero again.
  const char* store = EventTextStore();
  EXPECT_EQ(GetEventText(0), store);
  EXPECT_EQ(GetEventText(1), store + 1024);
  EXPECT_EQ(GetEventText(2), store + 1024 + 1023);
  EXPECT_TRUE(std::all_of(store + EventTextBytesUsed(), store + EVENT_BUFFER_SIZE,
                          [](char c) { return c == 0; }));
  SetDebugReceiver(previous);
}

TEST_F(EventLogStoreTest, BadArgumentsAreRefused) {
  EXPECT_EQ(SaveEventText(nullptr, E_QUAKE, 3), -1);
  EXPECT_EQ(SaveEventText("abc", E_QUAKE, -1), -1);
  // A saved game cannot hand over a text longer than a formatted one.
  const std::string tooLong(1024, 'x');
  EXPECT_EQ(SaveEventText(tooLong.c_str(), E_QUAKE, 1024), -1);
  EXPECT_EQ(numEvents, 0);
  EXPECT_EQ(EventTextBytesUsed(), 0);
}

TEST_F(EventLogStoreTest, ClearingEmptiesEntriesAndTexts) {
  for (int i = 0; i < 10; ++i) ASSERT_EQ(SaveEventText("some text", E_PLAGUE, 9), i);
  eventLog[3].exData[1] = 7;
  DoClearEventLog();
  EXPECT_EQ(numEvents, 0);
  EXPECT_EQ(EventTextBytesUsed(), 0);
  static const EVENT_LOG zero[EVENT_LOG_SIZE] = {};
  EXPECT_EQ(std::memcmp(eventLog, zero, sizeof zero), 0);
  EXPECT_STREQ(GetEventText(0), "");
  // The whole store is free again.
  const std::string big(1023, 'z');
  EXPECT_EQ(SaveEventText(big.c_str(), E_NEW_TURN, 1023), 0);
  EXPECT_EQ(SaveEventText(big.c_str(), E_NEW_TURN, 1023), 1);
  EXPECT_EQ(SaveEventText("y", E_NEW_TURN, 1), 2);
}

}  // namespace event_log_store_test
