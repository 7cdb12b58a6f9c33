// Scripted steps for a dialog that runs its own loop (the platform's dialog host): each step
// waits until the dialog is up and every message before it handled, acts, lets the action's
// messages be handled, and leaves a message for the loop to take so that it waits for the next
// step rather than finding nothing left to come.
#pragma once

#include <deque>
#include <functional>

#include "platform/windows.h"

namespace dialog_steps {

// The dialog that is up (0 when none).
plat::HWND Dialog();

// Handles every message waiting, as the dialog's loop would, without running more steps.
void Settle();

// The action as a step: put back until the dialog is up and visible, then run between two Settles.
std::function<void()> Settled(std::function<void()> action);

// Runs `run` (which enters the dialog's loop) with the steps fed in through the pump, each once
// the one before has been handled; the pump script is empty again after.
void RunWithSteps(const std::function<void()>& run, std::deque<std::function<void()>> steps);

// The dialogs' paper, grey brush and drawing DC as the start-up makes them (a test failure when
// a picture is missing), and their release.
void MakeDialogPaper();
void FreeDialogPaper();

// Clicks the middle of control id of the dialog that is up (a test failure when it has none).
void ClickControl(int id);

}  // namespace dialog_steps
