// kasset: writes the stand-in data set's files.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/asset_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string message;
  const int rc = RunAssetCommand(args, &message);
  if (!message.empty()) std::fputs(message.c_str(), rc == 0 ? stdout : stderr);
  return rc;
}
