// autogame: plays a game between computer players with no interface, checks the computer
// players' records after every turn, writes a row per seat and turn, and ends with the turn
// times. Exits with 1 on a broken invariant, 2 on wrong arguments.
#include <cstdio>
#include <string>

#include "tools/headless_game.h"

int main(int argc, char** argv) {
  HeadlessOptions options;
  std::string error;
  if (!ParseHeadlessArgs(argc, argv, &options, &error)) {
    std::fprintf(stderr, "autogame: %s\n%s", error.c_str(), HeadlessUsage());
    return 2;
  }
  const HeadlessResult result = PlayHeadlessGame(options);
  for (const std::string& fault : result.broken) std::printf("broken: %s\n", fault.c_str());
  std::printf("turns played: %d%s\n", result.turnsPlayed, result.won ? " (won)" : "");
  if (options.drainChats) std::printf("chats played: %d\n", result.chatsPlayed);
  if (result.filmsShown != 0) std::printf("films shown: %d\n", result.filmsShown);
  std::printf("%s\n", TimingText(SummariseTimings(result.timings)).c_str());
  if (!options.savePath.empty() && result.saved.empty()) {
    std::fprintf(stderr, "autogame: the game was not saved to %s\n", options.savePath.c_str());
    return 1;
  }
  return result.broken.empty() ? 0 : 1;
}
