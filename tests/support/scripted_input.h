// Scripted input for polling code on the null backend: pointer moves, button presses and
// releases, clicks and double clicks, keys with modifiers held, typed text and the virtual clock.
// Each step goes through the real message queue and is pumped into the library's key and mouse
// rings, as the game's own pump does, so polls see exactly what a player's hand would give them.
//
// A modal loop (a box or screen that pumps until it is answered) is answered from inside the
// pump: actions scheduled after a number of polls or at a virtual time run when the loop pumps.
// A poll is one pass of the pump that finds the queue empty (one ProcessSystemEventsEx); the
// polls made by the fixture's own steps do not count.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "gamelib/gfx/rectangles.h"

#include "platform/input.h"

class ScriptedInput {
 public:
  // Starts the rings as the game runs them: automatic pumping off, both rings empty.
  ScriptedInput();
  ~ScriptedInput();

  void MoveTo(int x, int y);
  void Press(plat::MouseButton button = plat::MouseButton::Left);
  void Release(plat::MouseButton button = plat::MouseButton::Left);
  void Click(int x, int y, plat::MouseButton button = plat::MouseButton::Left);
  // Two clicks within the double-click time: press, release, double press, release.
  void DoubleClick(int x, int y);
  // A click in the middle of r a second after the last step (never part of a double click), with
  // `poll` run after the move, after the press and three times after the release, as a screen's
  // loop polls between them.
  void ClickPolled(const RECT& r, const std::function<void()>& poll);
  // A key pressed and released with the modifiers (virtual keys) held around it.
  void Key(uint32_t vk, std::initializer_list<uint32_t> held = {});
  void Hold(uint32_t vk);
  void Let(uint32_t vk);
  void Type(std::string_view text);
  // Moves the virtual clock.
  void Wait(uint32_t ms);
  // Delivers what is queued into the rings.
  void Pump();

  int x() const { return x_; }
  int y() const { return y_; }

  // --- actions inside the pump -------------------------------------------------------------------
  // Runs `action` inside the pump once `polls` more polls have been made (0: at the next poll).
  void AfterPolls(int polls, std::function<void()> action);
  // Runs `action` inside the pump at the first poll at or after virtual tick `tick`.
  void AtTime(uint32_t tick, std::function<void()> action);
  // Moves the virtual clock by ms at every poll (0, the default: the clock stands).
  void SetPollStep(uint32_t ms) { pollStep_ = ms; }
  // Polls counted so far, and the actions still waiting.
  int polls() const { return polls_; }
  int pendingActions() const { return static_cast<int>(actions_.size()); }
  // Actions for the common answers: a click at the middle of the rectangle that `where` gives
  // when the action runs (so a screen opened later can be found then), and a key.
  std::function<void()> ClickAt(std::function<RECT()> where);
  std::function<void()> KeyAction(uint32_t vk);

 private:
  friend void ScriptedInputPump();
  void OnPump();

  struct Action {
    int atPoll;          // -1: by time
    uint32_t atTick;
    std::function<void()> run;
  };
  int x_ = 0;
  int y_ = 0;
  int polls_ = 0;
  uint32_t pollStep_ = 0;
  bool inside_ = false;  // running an action or a step of its own: nothing is counted
  std::vector<Action> actions_;
};

// One pass of a screen's loop: a poll step that answers what PollSMenu answered and the word it
// wrote.
struct PollStep {
  int32_t answer = 0;
  int32_t result = 0;
  int32_t init = 0;
  // A completed click as the screens recognise one.
  bool Reported() const { return answer == 0 && result != 0 && init == 0; }
};

// Runs `poll` up to maxPolls times, calling `between` before each pass (to move the clock, redraw,
// or script more input); the id of the first reported click, or 0 when none came.
int32_t PollUntilReport(const std::function<PollStep()>& poll, int maxPolls,
                        const std::function<void(int pass)>& between = {});
