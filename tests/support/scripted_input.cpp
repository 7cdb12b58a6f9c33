#include "support/scripted_input.h"

#include "gamelib/input/event_pump.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"
#include "platform/clock.h"
#include "platform/null/null_backend.h"
#include "platform/windows.h"

ScriptedInput::ScriptedInput() {
  glProcessSystemEvents = 0;
  bRunInBackground = 1;  // a test never waits for the focus
  InitGLKeys();
  InitGLMouse();
  Pump();
  KFlush();
  MSFlush();
}

ScriptedInput::~ScriptedInput() {
  KFlush();
  MSFlush();
  ShutdownGLKeys();
  ShutdownGLMouse();
  bRunInBackground = 0;
  glProcessSystemEvents = 1;
}

void ScriptedInput::Pump() { ProcessSystemEventsEx(0); }

void ScriptedInput::MoveTo(int x, int y) {
  x_ = x;
  y_ = y;
  plat::null::MouseMove(x, y);
  Pump();
}

void ScriptedInput::Press(plat::MouseButton button) {
  plat::null::Button(button, true, x_, y_);
  Pump();
}

void ScriptedInput::Release(plat::MouseButton button) {
  plat::null::Button(button, false, x_, y_);
  Pump();
}

void ScriptedInput::Click(int x, int y, plat::MouseButton button) {
  MoveTo(x, y);
  Press(button);
  Release(button);
}

void ScriptedInput::DoubleClick(int x, int y) {
  Click(x, y);
  Click(x, y);
}

void ScriptedInput::Key(uint32_t vk, std::initializer_list<uint32_t> held) {
  for (uint32_t h : held) plat::null::KeyDown(h);
  plat::null::KeyPress(vk);
  for (uint32_t h : held) plat::null::KeyUp(h);
  Pump();
}

void ScriptedInput::Hold(uint32_t vk) {
  plat::null::KeyDown(vk);
  Pump();
}

void ScriptedInput::Let(uint32_t vk) {
  plat::null::KeyUp(vk);
  Pump();
}

void ScriptedInput::Type(std::string_view text) {
  plat::null::TypeText(text);
  Pump();
}

void ScriptedInput::Wait(uint32_t ms) { plat::AdvanceVirtualClock(ms); }

int32_t PollUntilReport(const std::function<PollStep()>& poll, int maxPolls,
                        const std::function<void(int pass)>& between) {
  for (int pass = 0; pass < maxPolls; ++pass) {
    if (between) between(pass);
    const PollStep step = poll();
    if (step.Reported()) return step.result;
  }
  return 0;
}
