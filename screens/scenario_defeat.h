// The scenario defeat screen (screen 30, "D027"): told when the local player has lost a campaign
// scenario, closed by one of its three buttons.
#pragma once

inline constexpr int kScenarioDefeatContinue = 5;
inline constexpr int kScenarioDefeatClose = 6;
inline constexpr int kScenarioDefeatStartMenu = 7;

// 5, 6 or 7, the button that closed it; 6 when the screen cannot be opened (so a game without a
// display goes on at once).
int RunScenarioDefeatDialog();
// 0 when the template cannot be loaded (nothing changed then).
int InitScenarioDefeat();
// One poll: 5, 6 or 7 once a button closed the screen, else 0.
int CheckScenarioDefeat();
void CloseScenarioDefeat();
void DrawScenarioDefeat();
void InvalidateScenarioDefeat();
void DisableScenarioDefeat(bool flag);

// The open screen's menu (null while closed).
struct SMenu;
SMenu* ScenarioDefeatMenu();
