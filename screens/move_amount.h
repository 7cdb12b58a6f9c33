// The move-amount dialog (screen 79, "D029"): how many units of a material, or how many
// colonists, to carry to another territory, with the transport price shown live as the player
// types. The world map's drops open it; the callers check the answer against what is there.
#pragma once

// Items of the template.
inline constexpr int kMoveTitle = 2;
inline constexpr int kMoveAvailable = 4;
inline constexpr int kMoveWhat = 5;      // what is moved ("tons of food"; people: the template's)
inline constexpr int kMoveQuestion = 6;
inline constexpr int kMoveEntry = 7;     // digits only, at most kMoveEntryDigits of them
inline constexpr int kMoveOk = 8;
inline constexpr int kMoveCancel = 9;
inline constexpr int kMovePrice = 11;    // the number typed times the price of one

// Types 0 to 10 are materials (the amounts' texts of SZ_MATERIALS); this one is people.
inline constexpr int kMovePeople = 11;
inline constexpr int kMoveEntryDigits = 4;

// The dialog's own texts for a material; for people the template's stay.
inline constexpr const char* SZ_MOVE[2] = {
    "Move Resources",
    "How many units of this resource do you wish to transfer?",
};

// Runs the dialog: the number typed on OK (0 to 9999, not limited to `available`), 0 on Cancel
// or when the dialog cannot be opened. A type outside 0 to 11 counts as people.
int RunMoveStuffDialog(int type, int available, int unitCost);

// 0 when the template cannot be loaded (nothing changed then).
int InitMoveStuff(int type, int available, int unitCost);
// One poll: shows the price of what is typed, then 8 after OK, 9 after Cancel (the dialog
// closed), else 0.
int CheckMoveStuff();
void CloseMoveStuff();
void DrawMoveStuff();
void InvalidateMoveStuff();
void DisableMoveStuff(bool flag);

// The number the entry holds: its leading digits (at most four), 0 when it starts with none.
int MoveStuffEntryNumber(const char* text);

// When set, RunMoveStuffDialog returns its answer in place of the player's, without showing
// anything: for drivers that play the world map's drops with nobody at the screen. The state
// reset clears it.
using MoveStuffAnswer = int (*)(int type, int available, int unitCost);
extern MoveStuffAnswer moveStuffAnswer;

// The open dialog's menu (null while closed), and the answer as it stands.
struct SMenu;
SMenu* MoveStuffMenu();
int MoveStuffNumber();
