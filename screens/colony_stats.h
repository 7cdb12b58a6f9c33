// The colony statistics dialog (template 13400, modal on the main window): one owner-drawn list
// of what the local player knows about every colony -- a line per player with its progress
// toward victory, its territories with population, morale and colonists, their buildings with
// their workers, the units seen there, known technologies and pacts -- filtered by race and kind
// check boxes. A double click on one of the local player's buildings opens its buildings screen.
// RunColonyStatsDialog (screens/screens_services.h) runs it. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dialogs.h"

inline constexpr int kColonyStatsDialog = 13400;

// Controls.
inline constexpr int kStatsList = 6;
inline constexpr int kStatsAdvice = 9;
inline constexpr int kFirstRaceBox = 10;  // 10..16: race id - 10
inline constexpr int kLastRaceBox = 16;
inline constexpr int kFirstKindBox = 18;  // 18, 19, 20, 22, 23: kind bit 1 << (id - 18)
inline constexpr int kLastKindBox = 23;

// Kind bits of viewWhat.
inline constexpr int32_t kViewTerritories = 1;
inline constexpr int32_t kViewBuildings = 2;
inline constexpr int32_t kViewUnits = 4;
inline constexpr int32_t kViewResearch = 16;
inline constexpr int32_t kViewPacts = 32;
inline constexpr int32_t kViewAllKinds = 31;  // what a run starts with (pacts off)

// A list line's data word: the kind bit and what the line shows.
inline constexpr uint32_t kPlayerLine = 1u << 31;     // seat
inline constexpr uint32_t kTerritoryLine = 1u << 30;  // territory number
inline constexpr uint32_t kBuildingLine = 1u << 29;   // tile index << 8 | territory number
inline constexpr uint32_t kUnitLine = 1u << 28;       // global identifier (16 bits)
inline constexpr uint32_t kTechLine = 1u << 26;       // first << 8 | second (0: none)
inline constexpr uint32_t kProjectLine = 1u << 25;    // technology
inline constexpr uint32_t kPactLine = 1u << 24;       // seat << 8 | other seat

// Races shown (bit per race; 0 until the first opening), kinds shown, whether the dialog has
// been opened in this run, and the list box of the open dialog (0 when none is open).
extern int32_t viewWho;
extern int32_t viewWhat;
extern int32_t statsInitialized;
extern plat::HWND listBox;

// The dialog's texts.
inline constexpr int kNumColStatsTexts = 13;
extern const char* const SZ_COLSTATS[kNumColStatsTexts];

plat::INT_PTR ColonyStatsDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam);
void ColonyStatsInit(plat::HWND dialog);
void ColonyStatsCommand(plat::HWND dialog, plat::WPARAM wParam, plat::LPARAM lParam);
void ColonyStatsDrawItem(const plat::DRAWITEMSTRUCT* dis);
void ColonyStatsMeasureItem(plat::MEASUREITEMSTRUCT* mis);
// Sets the race boxes from viewWho (races no seat plays greyed) and the kind boxes from viewWhat.
void InitViewWho(plat::HWND dialog);
void InitViewWhat(plat::HWND dialog);
// Empties listBox and adds a line per thing to show, in seat order (unowned first).
void FillListBox();
// The double click on the current line: a building of the local player opens its buildings
// screen; one of its own units repaints the list.
void ZoomToItem();
// Draws `content` content and `discontented` discontented colonists of race side by side from
// 40 right of rect's left edge and 12 pixels (or the DC's text line, when taller) below its top,
// as many as fit inside clip; how many were drawn.
int ShowWorkers(const plat::DRAWITEMSTRUCT* dis, const RECT& rect, const RECT& clip, int content,
                 int discontented, int race);

// What a line shows, as it is drawn: its text and its picture (a clist frame; -1 none, or one of
// the two pictures outside clist below).
inline constexpr int kResearchPicture = -2;  // eventic2 0
inline constexpr int kUnownedPicture = -3;   // eventic2 5
inline constexpr int kUnitPicture = -4;      // the unit's own picture
struct StatsLine {
  std::string text;
  int picture = -1;
  int unitOwner = -1;  // kUnitPicture: whose unit of which type
  int unitType = 0;
  bool indented = false;
  int content = 0;       // colonist pictures after the text
  int discontented = 0;
  int workersRace = -1;  // their race, -1: none drawn
};
StatsLine DescribeStatsLine(uint32_t data);
