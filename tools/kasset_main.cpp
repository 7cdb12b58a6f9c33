// kasset: writes the stand-in data set's files.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/asset_command.h"
#include "tools/head_data.h"
#include "tools/sound_data_segue.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string message;
  int rc;
  try {
    // The talking heads' data speaks through the speech synthesiser, which only this program
    // links (head_data.h).
    if (!args.empty() && args[0] == "heads") {
      rc = RunHeadsCommand(args, &message);
    } else if (!args.empty() && args[0] == "segue") {
      rc = RunSegueCommand(args, &message);
    } else {
      rc = RunAssetCommand(args, &message);
    }
  } catch (const std::exception& e) {
    // Running out of memory among many large inputs: still a message and a failure.
    message = std::string("kasset: ") + e.what() + "\n";
    rc = 1;
  }
  if (!message.empty()) std::fputs(message.c_str(), rc == 0 ? stdout : stderr);
  return rc;
}
