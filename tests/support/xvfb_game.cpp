#include "support/xvfb_game.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/game/profile.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"

namespace xvfb_game {

std::string MissingTool() {
  for (const char* tool : {"xvfb-run", "import", "convert", "xdotool"})
    if (!screenshot::Have(tool)) return tool;
  return "";
}

void WriteMapProfile(const std::string& dir, int mapMode, const char* name) {
  RestoreProfileStartValues();
  worldMapMode = mapMode;
  if (name != nullptr) std::snprintf(playerName, sizeof playerName, "%s", name);
  PLAYER_PROFILE profile = playerProfile;
  GetProfileSettings(&profile);
  uint8_t bytes[PROFILE_FILE_SIZE];
  EncodeProfile(profile, bytes);
  std::ofstream f(dir + "/" + PROFILE_FILE_NAME, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes), PROFILE_FILE_SIZE);
}

std::string Click(int x, int y) {
  return "xdotool mousemove --window $wid " + std::to_string(x) + " " + std::to_string(y) + " click 1; ";
}

std::string Shot(const std::string& path) { return "timeout 30 import -window $wid " + path + ".png; "; }

std::string Colours(int w, int h, int x, int y) {
  return "$(timeout 30 import -window $wid png:- | convert - -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
         std::to_string(x) + "+" + std::to_string(y) + " +repage -format %k info: 2>/dev/null || echo 0)";
}

std::string StartGame(const std::string& dir, const std::string& programLog) {
  const std::string game = std::string(KESTRANE_BINARY_DIR) + "/game";
  // The program's sound goes to SDL's silent device unless the caller chose another. Its window
  // may take a while to show on a busy machine, longer in a sanitizer build: up to 120 s.
  return "cd " + dir + "; SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 " + game +
         "/kestrane -w > " + programLog +
         " 2>&1 & pid=$!; "
         "for i in $(seq 1200); do wid=$(xdotool search --onlyvisible --name Kestrane 2>/dev/null | head -1); "
         "[ -n \"$wid\" ] && break; sleep 0.1; done; sleep 4; ";
}

// The computer seats' races and the planet take a while (longer in a sanitizer build).
std::string WaitForLandingMap() {
  return "for i in $(seq 120); do [ " + Colours(261, 261, 340, 44) + " -gt 80 ] && break; sleep 1; done; ";
}

// Land Here answers only on the human's turn (computer colonies may land first): press it until
// the first turn is up, which the panel's research bar tells (its first row is one colour across;
// the landing screen's race picture lies there). A press after that would fall on the panel's
// satellite map and move the map.
std::string LandWhenAsked() {
  const std::string turnIsUp = "[ " + Colours(kBarRight - kBarLeft, 1, kBarLeft, kBarRow) + " -le 1 ]";
  return "for i in $(seq 60); do " + Click(kLandX, kLandY) + "sleep 2; " + turnIsUp + " && break; done; ";
}

std::string WaitForFirstTurn() {
  return "for i in $(seq 60); do [ " + Colours(kSatSide, kSatSide, kSatX, kSatY) +
         " -gt 40 ] && break; sleep 1; done; sleep 2; ";
}

std::string PlayToFirstTurn() {
  return "xdotool windowfocus --sync $wid 2>/dev/null; xdotool type --delay 40 Tester; sleep 0.5; " +
         Click(kNewGameX, kNewGameY) + "sleep 3; " + Click(kHumanX, kHumanY) + "sleep 0.5; " +
         Click(kRaceOkX, kRaceOkY) + WaitForLandingMap() + LandWhenAsked() + WaitForFirstTurn();
}

std::string EndGame() {
  return "kill -TERM $pid; "
         "for i in $(seq 20); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
         "if kill -0 $pid 2>/dev/null; then " +
         Click(kDontSaveX, kDontSaveY) +
         "fi; "
         "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
         "if kill -0 $pid 2>/dev/null; then echo still-running; kill -9 $pid; fi; "
         "wait $pid; echo exit=$?";
}

std::string RunUnderXvfb(const std::string& script, const std::string& out) {
  std::system(("xvfb-run -a -s \"-screen 0 1024x768x24\" sh -c '" + script + "' > " + out + " 2>&1").c_str());
  return ReadWholeFile(out);
}

void KeepShots(const std::string& dir, const std::string& keptPrefix, std::initializer_list<const char*> names) {
  const char* keep = std::getenv("KESTRANE_PNG_FOLDER");
  if (keep == nullptr) return;
  for (const char* name : names) {
    std::error_code ignored;
    std::filesystem::copy_file(dir + "/" + name + ".png", std::string(keep) + "/" + keptPrefix + name + ".png",
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

}  // namespace xvfb_game
