// For screen tests whose Help button opens the help browser inside their own polling: the browser
// is modal, so something must close it. CloseHelpWhenItOpens queues an action that waits (up to
// `polls` polls of the pump) for the browser to be up and then clicks its Close.
#pragma once

#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "screens/help_browser.h"
#include "support/scripted_input.h"

namespace help_closer {

inline void WaitAndCloseHelp(ScriptedInput* input, int left) {
  if (SMenu* menu = HelpScreenMenu()) {
    RECT r{};
    if (SMenuItem* close = FindSMenuItemID(menu, HSI_CLOSE)) GetSMenuItemGlobalRect(close, &r);
    input->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return;
  }
  if (left > 0) input->AfterPolls(0, [input, left] { WaitAndCloseHelp(input, left - 1); });
}

inline void CloseHelpWhenItOpens(ScriptedInput* input, int polls = 40) {
  input->AfterPolls(0, [input, polls] { WaitAndCloseHelp(input, polls); });
}

}  // namespace help_closer
