// The setup step machine with scripted screens: each screen the steps run answers from a queue
// (an empty queue answers as the screen does when it cannot open), the message boxes are
// recorded and answered, the network session answers from its table, and the states the machine
// enters are kept. The tests run in a fresh current folder, where the launch file and the saved
// games they load are written.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/network_services.h"
#include "engine/game/game_setup.h"
#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "screens/message_box.h"
#include "support/temp_folder.h"

namespace game_setup_fixture {

inline int Next(std::deque<int>& answers, int whenEmpty) {
  if (answers.empty()) return whenEmpty;
  const int a = answers.front();
  answers.pop_front();
  return a;
}

using Lines = std::vector<std::pair<std::string, std::string>>;

// A box as it was shown: title, text and whether it was a polled one.
struct Box {
  std::string title;
  std::string text;
  bool polled;
};

class SetupMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    oldFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    setupScreenHooks.stateEntered = [this](int state) { states.push_back(state); };
    setupScreenHooks.gameStart = [this] { return Next(startMenu, 12); };
    setupScreenHooks.startSub = [this](int which) {
      subMenusOpened.push_back(which);
      return Next(subMenu, 17);
    };
    setupScreenHooks.rules = [this] { return Next(rules, 45); };
    setupScreenHooks.planetSize = [this] {
      if (!planetSize.empty()) optionWorldSize = planetSize.front().first;
      const int answer = planetSize.empty() ? 13 : planetSize.front().second;
      if (!planetSize.empty()) planetSize.pop_front();
      return answer;
    };
    setupScreenHooks.planetOptions = [this] {
      if (onPlanetOptions) onPlanetOptions();
      return Next(planetOptions, 60);
    };
    setupScreenHooks.multiSetup = [this] {
      if (onMultiSetup) onMultiSetup();
      return Next(multiSetup, 4);
    };
    setupScreenHooks.masterNetgame = [this] { return Next(hostName, 6); };
    setupScreenHooks.joinGame = [this] { return Next(joinGame, 6); };
    setupScreenHooks.loadGame = [this] {
      if (onLoadScreen) return onLoadScreen();
      return 52;
    };
    setupScreenHooks.highScores = [this] { ++highScoresShown; };
    setupScreenHooks.webSite = [this] { ++webSiteShown; };
    setupScreenHooks.gameStyle = [this] { return Next(gameStyle, 2); };
    gameHooks.userMessage = [this](const char* title, const char* text, int, int) {
      boxes.push_back(Box{title ? title : "", text ? text : "", false});
      return Next(messageAnswers, 1);
    };
    gameHooks.checkMessage = [this]() {
      if (pCurMessage != nullptr &&
          (polledTexts.empty() || polledTexts.back() != pCurMessage->MessText)) {
        polledTexts.emplace_back(pCurMessage->MessText);
        polledTitles.emplace_back(pCurMessage->MessTitle);
      }
      if (onPoll) return onPoll();
      return 0;
    };
    gameHooks.selectRaces = [this] { ++raceScreens; };
  }

  void TearDown() override { std::filesystem::current_path(oldFolder_); }

  // Copies one of the build's demonstration games into the current folder (as name).
  void CopyDemo(const char* demo, const std::string& name) {
    const std::string from = std::string(KESTRANE_BINARY_DIR) + "/game/" + demo;
    ASSERT_TRUE(std::filesystem::exists(from)) << from << " is written by the build";
    std::filesystem::copy_file(from, folder_ / name, std::filesystem::copy_options::overwrite_existing);
  }

  // Writes the launch file ".\test.ini" from sections of key=value lines.
  void WriteLaunchFile(const std::vector<std::pair<std::string, Lines>>& sections) {
    std::string text;
    for (const auto& [name, lines] : sections) {
      text += "[" + name + "]\n";
      for (const auto& [key, value] : lines) text += key + "=" + value + "\n";
    }
    WriteWholeFile(folder_ / "test.ini", text);
  }

  std::deque<int> startMenu, subMenu, rules, planetOptions, multiSetup, hostName, joinGame,
      gameStyle, messageAnswers;
  std::deque<std::pair<int, int>> planetSize;  // (optionWorldSize chosen, answer)
  std::function<void()> onPlanetOptions, onMultiSetup;
  std::function<int()> onLoadScreen;
  std::function<int()> onPoll;  // a polled box's answer, 0 while nothing was pressed
  std::vector<int> states;
  std::vector<int> subMenusOpened;
  std::vector<Box> boxes;
  std::vector<std::string> polledTitles, polledTexts;
  int highScoresShown = 0;
  int webSiteShown = 0;
  int raceScreens = 0;

  TempFolder folder_;
  std::filesystem::path oldFolder_;
};

}  // namespace game_setup_fixture
