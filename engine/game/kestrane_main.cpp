// Program entry: the arguments become the one command-line text the start-up reads.
#include <string>

#include "engine/game/startup_entry.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  constexpr int kShowNormal = 1;
  return WinMain(1, 0, commandLine.data(), kShowNormal);
}
