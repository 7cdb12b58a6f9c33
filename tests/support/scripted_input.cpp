/*
 * Turns scripted pointer and key steps into null-backend events and pumps them into the library's
 * rings. The installed pump runs the backend's own pump, then lets the live fixture run the
 * actions that have come due, which is how a modal loop gets its answers from inside. One flag,
 * inside_, keeps the fixture's own pumping from counting as polls or starting actions again.
 */
#include "support/scripted_input.h"

#include <cstddef>

#include "gamelib/input/event_pump.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/null/null_backend.h"
#include "platform/windows.h"

namespace {

ScriptedInput* pumping = nullptr;

void BackendPump() {
  const plat::Backend* b = plat::ActiveBackend();
  if (b != nullptr && b->pump != nullptr) b->pump();
}

}  // namespace

// The backend's own pump, then the fixture's actions.
void ScriptedInputPump() {
  BackendPump();
  if (pumping != nullptr) pumping->OnPump();
}

void ScriptedInput::OnPump() {
  // Waiting messages mean this pass is not yet a poll, and inside_ stops an action that pumps from
  // entering here again.
  if (inside_ || plat::QueuedMessageCount() != 0) return;
  inside_ = true;
  ++polls_;
  if (pollStep_ != 0) plat::AdvanceVirtualClock(pollStep_);
  // The tick is read once, after the poll step, so an action that moves the clock makes no later
  // timed action due in this same poll.
  const uint32_t now = plat::GetTickCount();
  // Actions run in the order they were scheduled; one may schedule more.
  for (size_t i = 0; i < actions_.size();) {
    const Action& a = actions_[i];
    const bool due = a.atPoll >= 0 ? polls_ >= a.atPoll : now >= a.atTick;
    if (!due) {
      ++i;
      continue;
    }
    // The action is moved out and erased before it runs, since it may append to actions_ and shift
    // the storage. The index stays put because the next action has slid into its slot.
    std::function<void()> run = std::move(actions_[i].run);
    actions_.erase(actions_.begin() + static_cast<ptrdiff_t>(i));
    run();
  }
  // Delivers what the actions queued, so the loop that is pumping can see it after this same pass.
  BackendPump();
  inside_ = false;
}

void ScriptedInput::AfterPolls(int polls, std::function<void()> action) {
  // Both 0 and 1 mean the next poll: with 5 polls made they give 6, while 3 gives 8.
  actions_.push_back(Action{polls_ + (polls > 0 ? polls : 1), 0, std::move(action)});
}

void ScriptedInput::AtTime(uint32_t tick, std::function<void()> action) {
  actions_.push_back(Action{-1, tick, std::move(action)});
}

std::function<void()> ScriptedInput::ClickAt(std::function<RECT()> where) {
  return [this, where = std::move(where)] {
    const RECT r = where();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
}

std::function<void()> ScriptedInput::KeyAction(uint32_t vk) {
  return [this, vk] { Key(vk); };
}

ScriptedInput::ScriptedInput() {
  pumping = this;
  plat::SetEventPump(ScriptedInputPump);
  glProcessSystemEvents = 0;
  bRunInBackground = 1;  // a test never waits for the focus
  InitGLKeys();
  InitGLMouse();
  // Leftover messages are pumped into the rings first, so that the two flushes discard them as
  // well.
  Pump();
  KFlush();
  MSFlush();
}

ScriptedInput::~ScriptedInput() {
  if (pumping == this) {
    pumping = nullptr;
    if (plat::ActiveBackend() != nullptr) plat::SetEventPump(BackendPump);
  }
  KFlush();
  MSFlush();
  ShutdownGLKeys();
  ShutdownGLMouse();
  bRunInBackground = 0;
  glProcessSystemEvents = 1;
}

void ScriptedInput::Pump() {
  // The fixture's own steps are not the code under test polling.
  const bool was = inside_;
  inside_ = true;
  ProcessSystemEventsEx(0);
  inside_ = was;
}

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

// No virtual time passes between the clicks, even with a poll step set, as Pump suppresses polls.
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

void ScriptedInput::ClickPolled(const RECT& r, const std::function<void()>& poll) {
  Wait(1000);
  MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  poll();
  Press();
  poll();
  Release();
  for (int i = 0; i < 3; ++i) poll();
}

int32_t PollUntilReport(const std::function<PollStep()>& poll, int maxPolls,
                        const std::function<void(int pass)>& between) {
  for (int pass = 0; pass < maxPolls; ++pass) {
    if (between) between(pass);
    const PollStep step = poll();
    if (step.Reported()) return step.result;
  }
  return 0;
}
