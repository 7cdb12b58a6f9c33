// The high-score table, the scenario victory screen and the editor's rename screen: small modal
// screens, each run by RunInterfaceScreen and reached by curDialog through the screen table.
#pragma once

// --- the high-score table (screen 81, "D032") ----------------------------------------------------
// Ten rows, best first: row r shows name, race, victory and score in items 14 + r, 25 + r, 36 + r
// and 47 + r. Item 57 closes, item 58 empties the table at once (nothing is asked).
inline constexpr int kHighScoreRows = 10;
inline constexpr int kHighScoreFirstName = 14;
inline constexpr int kHighScoreFirstRace = 25;
inline constexpr int kHighScoreFirstVictory = 36;
inline constexpr int kHighScoreFirstScore = 47;
inline constexpr int kHighScoreClose = 57;
inline constexpr int kHighScoreClear = 58;

// Runs the table until it is closed (at once when it cannot be opened).
void RunHighScoresDialog();
// Fills the forty row items from "hiscore.dat": a blank for every item first, then for each
// record with a score its name, race name, "Yes" or "No" and the score.
void UpdateHighScores();
// 0 when the screen cannot be opened.
int InitHighScores();
// One poll: 57 once closed, else 0 (a clear redraws and goes on).
int CheckHighScores();
// Redraws the intro window when there is one, else the play window.
void CloseHighScores();
void DrawHighScores();
void InvalidateHighScores();
void DisableHighScores(bool flag);

// --- the scenario victory screen (screen 29, "D028") ---------------------------------------------
inline constexpr int kScenarioVictoryOk = 5;
inline constexpr int kScenarioVictoryClose = 6;

// Shown when the local player has won a campaign scenario: 5 or 6 as the player closed it; 6 also
// when the screen cannot be opened (so a game without a display goes on at once).
int RunScenarioVictoryDialog();
int InitScenarioVictory();
int CheckScenarioVictory();
void CloseScenarioVictory();
void DrawScenarioVictory();
void InvalidateScenarioVictory();
void DisableScenarioVictory(bool flag);

// --- the rename screen (screen 80, "D031") -------------------------------------------------------
// Renames the active territory in the scenario editor: the text box (item 4) opens with its
// name; OK (5) stores at most the first 24 characters of what was typed, Cancel (6) nothing. The
// change is local (no command). Outside the editor, or without an active territory, nothing
// opens.
inline constexpr int kRenameTextBox = 4;
inline constexpr int kRenameOk = 5;
inline constexpr int kRenameCancel = 6;
inline constexpr int kRenameMaxTyped = 99;
inline constexpr int kRenameStoredChars = 24;

// 5 (OK) or 6 (Cancel, also when nothing opened).
int RunRenameTerritoryDialog();
int InitRenameTerritory();
int CheckRenameTerritory();
void CloseRenameTerritory();
void DrawRenameTerritory();
void InvalidateRenameTerritory();
void DisableRenameTerritory(bool flag);

// The open screens' menus (null while closed).
struct SMenu;
SMenu* HighScoresMenu();
SMenu* ScenarioVictoryMenu();
SMenu* RenameTerritoryMenu();
