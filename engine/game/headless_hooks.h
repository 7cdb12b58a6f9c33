// Stand-ins for the interactive steps of a game when no interface runs: the setup choices,
// the human's turn, the race and landing screens and the message boxes. Headless runs and the
// tests install them; until the world-creation rules stand, they may also build the world.
// A step whose hook is empty does what its placeholder does.
#pragma once
#include <cstdint>
#include <functional>

struct GameHooks {
  std::function<int()> getGameOptions;          // setup step machine: 1 play, 0 end the session
  std::function<void()> empireControlPhase;     // the interactive phase of a turn
  std::function<void()> selectRaces;            // race screen
  std::function<void()> selectHomeTerritories;  // landing screen (sets map_ok)
  std::function<void()> generateWorld;          // world generation
  std::function<int()> placeGoodies;            // treasures, artifacts and shrines
  std::function<int(const char* title, const char* text, int style, int art)> userMessage;
  std::function<int()> checkMessage;            // polled box: 3 OK, 4 Cancel, 0 nothing yet
  std::function<void(int seat, int event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                     intptr_t x1, intptr_t x2)>
      logEvent;
  std::function<void(const char* step)> trace;
  // Stand-ins of the video layer: a full-screen video asked for (1 when it "played"; without
  // the hook none plays) and each still picture shown, with its time limit and text.
  std::function<int(uint32_t id)> fullScreenVideo;
  std::function<void(uint32_t id, int timeLimit, const char* text)> stillPicture;  // each step of the session and turn loops
  // Each battle the combat phase fought (not one it dropped with nothing to fight, nor a replay),
  // with the mask of the seats that had a piece in it.
  std::function<void(int participants)> battleFought;
  // The driver ends the computer seats' turns itself, so the turn phase runs no computer turn.
  bool computerSeatsScripted = false;
  // The save screen: given the offered file name (null: none), the chosen path or null for a
  // cancel; *isMap tells whether a map is saved.
  std::function<const char*(const char* offeredName, int* isMap)> saveGameDialog;
  // The save-before-leaving screen: 1 save first, 2 cancel, 7 go on without saving.
  std::function<int()> exitSaveDialog;
};

extern GameHooks gameHooks;

// Reports one step of the session or turn loop to the trace hook, if any.
void NoteStep(const char* step);
