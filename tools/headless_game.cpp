#include "tools/headless_game.h"

HeadlessResult PlayHeadlessGame(const HeadlessOptions&) { return {}; }
std::vector<std::string> CheckComputerInvariants() { return {}; }
std::vector<SeatRow> CollectSeatRows(int) { return {}; }
std::string CsvHeader() { return {}; }
std::string CsvLine(const SeatRow&) { return {}; }
TimingSummary SummariseTimings(const std::vector<TurnTiming>&) { return {}; }
std::string TimingText(const TimingSummary&) { return {}; }
int HeadlessLocalSeat(const HeadlessOptions&) { return 0; }
bool ParseHeadlessArgs(int, const char* const*, HeadlessOptions*, std::string*) { return false; }
const char* HeadlessUsage() { return ""; }
std::vector<uint8_t> HeadlessSavedGame(const std::string&) { return {}; }
bool LoadHeadlessSavedGame(const std::string&) { return false; }
