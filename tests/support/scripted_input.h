// Scripted input for polling code on the null backend: pointer moves, button presses and
// releases, clicks and double clicks, keys with modifiers held, typed text and the virtual clock.
// Each step goes through the real message queue and is pumped into the library's key and mouse
// rings, as the game's own pump does, so polls see exactly what a player's hand would give them.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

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

 private:
  int x_ = 0;
  int y_ = 0;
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
