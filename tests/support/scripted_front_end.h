// Test doubles for a headless game: a scripted front end that answers the setup steps and the
// message boxes from queues and records every logged event and loop step, and a null
// presentation whose turn phase ends the turn of every live seat.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct LoggedEvent {
  int seat;
  int event;
  intptr_t a, b, c, d, x1, x2;
};

class ScriptedFrontEnd {
 public:
  // Installs itself into the game's hooks. Its turn phase ends every live seat's turn, the
  // computer seats' included, so no computer player plays (gameHooks.computerSeatsScripted);
  // clear that flag after construction to let them play.
  ScriptedFrontEnd();
  ~ScriptedFrontEnd();  // removes every hook again

  // Setup answers, one per session pass; an empty queue ends the session. The optional
  // action runs before the answer is given (to choose players, rules, a saved game...).
  void QueueGameOptions(int answer, std::function<void()> action = {});
  // Message-box answers (1 OK, 2 Cancel for UserMessage; 3/4 for polled boxes). Empty: OK.
  void QueueMessageAnswer(int answer);
  // Answers of the save screen, one per showing: a path, or "" to cancel. Empty: cancel.
  void QueueSaveName(std::string path);
  // The file names the save screen was offered ("" when none), in order.
  std::vector<std::string> offeredSaveNames;
  // Called at the start of every empire-control phase before the seats end their turns.
  std::function<void()> onTurn;
  // When set, the computer seats' turns as the test runs them (gameHooks.computerSeatsScripted
  // left set): after onTurn, before the seats still unfinished end theirs; the runner ends each
  // computer seat's turn itself.
  std::function<void()> computerTurns;
  // Builds a hand-made world in place of world generation and lands the seats on it. Without
  // it the planet is generated for real and each seat lands on the first free habitable territory.
  void UseFixtureWorld();
  std::function<void()> landSeats;

  // The talking-head films the game showed (film id, and the text given in place of its
  // subtitle or ""), in order; each closes at once with the answer 1.
  struct Film {
    std::string id;
    std::string text;
  };
  std::vector<Film> films;

  std::vector<LoggedEvent> events;
  std::vector<std::string> trace;
  std::vector<std::string> messages;      // titles of the boxes shown
  std::vector<std::string> messageTexts;  // their texts, in the same order
  std::vector<int> messagePictures;       // and their picture numbers
  int turnsPlayed = 0;

 private:
  std::deque<std::pair<int, std::function<void()>>> options_;
  std::deque<int> answers_;
  std::deque<std::string> saveNames_;
  std::string chosenSaveName_;
};
