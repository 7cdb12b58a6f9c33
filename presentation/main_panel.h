// The main panel: the widget menu "D000" over the lower third of the play port while the world map
// or the settlement view is current (screens 0 and 1 of the dispatch). It shows the production
// figures, the credits button, the research bar, the morale faces and trend, the end-turn button
// with the turn and the clock, the seats' turn lights and the satellite map, and its buttons open
// the other screens.
//
// InitMainInterface, CloseMainInterface, UpdateGlobalStats and ProductionFocus are declared in
// presentation/presentation_services.h, where the engine finds them; PlayerToggleLight and
// DrawTimeLeft in presentation/turn_phase.h.
#pragma once
#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "presentation/main_panel_routines.h"
#include "presentation/presentation_services.h"

struct SMenu;
struct SMenuItem;

// --- state --------------------------------------------------------------------------------------
extern MPHandle ghMainInterface;  // the panel's menu while it exists
extern SMenu* gpMainInterface;
// Which potential yield the settlement view writes on free tiles: 0 none, 1 food, 2 wood,
// 3 energy, 4 iron, 5 endurium.
extern int32_t ResourceViewState;
// The resource-view button's picture for each state.
extern const int32_t resourceViewParts[6];
// resourcesVisible, the world map's choice of material figures over units, is the world view's
// (presentation/world_view.h); the panel's toggle flips it.
// The production rows: x offset and row of the world map's figure, the material, and the frame
// of the resource legend that stands for it. Item 1000 + k shows row k.
extern const int32_t respic[10][4];

// Panel items.
enum : int32_t {
  MI_HELP = 3,
  MI_GAME_FUNCTIONS = 4,
  MI_SCENARIO_STATUS = 5,
  MI_BUILD = 6,
  MI_PACTS = 7,
  MI_EVENT_LOG = 8,
  MI_RESEARCH = 9,
  MI_CHAT = 10,
  MI_CREDITS = 11,
  MI_ZOOM = 12,
  MI_RESOURCES_VISIBLE = 13,
  MI_DEMOLISH = 14,
  MI_BLACK_MARKET = 15,
  MI_RESOURCE_VIEW = 16,
  MI_COLONY_ASSISTANT = 17,
  MI_MORALE = 18,
  MI_MORALE_TREND = 19,
  MI_END_TURN = 20,
  MI_FOCUS = 21,
  MI_RESEARCH_BAR = 22,
  MI_HAPPY = 33,
  MI_SAD = 34,
  MI_FIRST_LIGHT = 35,
  MI_SATELLITE = 42,
  MI_FIRST_FIGURE = 1000,
};

// Where the research bar lies on the screen, and its colours: invested, coming this turn, none.
inline constexpr int kResearchBarX = 176;
inline constexpr int kResearchBarY = 365;
inline constexpr int kResearchBarWidth = 149;
inline constexpr int kResearchBarHeight = 6;
inline constexpr int kResearchInvestedColour = 234;
inline constexpr int kResearchComingColour = 229;
// The figures' change colours.
inline constexpr int kGainColour = 80;
inline constexpr int kLossColour = 96;
// The face pictures: image "MI00", set 3000 happy and 3001 sad, one frame list a race.
inline constexpr int kHappyFace = 3000;
inline constexpr int kSadFace = 3001;
// The turn lights' pictures: 4001 + the seat's race.
inline constexpr int kFirstLightPicture = 4001;
// The morale trend pictures.
inline constexpr int kMoraleSteady = 2008;

// --- the panel's screen routines ----------------------------------------------------------------
// (Invalidate, Draw and Check, the invalidation helpers, NewGame and PrevResourceView are in
// presentation/main_panel_routines.h. Check is one poll of the panel that runs the action of a
// button released over it, and answers the poll.)
// Disabling dims the play port once (until enabled again); without a panel a fatal assertion.
// The dispatch disables through DisableMainPanelScreen: a screen opened where no panel stands
// (the setup screens) has nothing below it to disable.
void DisableMainInterface(bool flag);

// --- lights, resource views, focus --------------------------------------------------------------
// SetPlayerColors (presentation/main_panel_routines.h) hides the turn lights; in a network game
// (while the game goes on) it shows the light of every seat someone plays, unlit, in its race's
// colour.
void SwitchToResourceView();
void SwitchToUnitResources();
void NextResourceView();
void ToggleProdFocus();

// --- the buttons' actions -----------------------------------------------------------------------
void SetGlobalTax();
void ChangeTechRate();
void SettlementMorale();
void ContactSkirineen();
void ToggleResourcesVisible();
void PlayerSettings();
void SendChat();

// The action of a panel button (items 3 to 22); other items have none.
void RunMainPanelAction(int item);

// What the research bar shows for the local seat: the invested and the invested-and-coming share
// in percent (each at most 100). False when there is no project to show.
bool ResearchBarShares(int* invested, int* coming);
// The same shares from the points paid, the points coming this turn and the project's cost: paid
// over cost, then paid and coming over cost, in percent, each at most 100; a cost of 0 or less
// (a damaged save's) counts as paid.
void ResearchShares(int64_t paid, int64_t comingPoints, int cost, int* invested, int* coming);
// The bar itself on the play surface: black, then the coming share in 229, the invested share over
// it in 234.
void DrawResearchBar(int invested, int coming);
// The morale trend picture for a change of d.
int MoraleTrendPicture(int d);
// The colonists the faces count: the local seat's whole empire with ProductionFocus 1, else the
// active territory's.
void MoraleFaceCounts(int* happy, int* sad);
// The morale box's text for a territory's current and coming morale and the modifiers the
// morale rule left in mods (mMods' layout).
void FormatMoraleReport(int current, int coming, const int* mods, char* text, int textSize);

// --- operations nothing calls -------------------------------------------------------------------
void SettlementProduction();
void ViewChat();
void Help();
void Toggle3DView();
void StatsReport();
// Grey or enable the first ten entries of the main window's menu bar; the window has none.
void DisableMenus();
void EnableMenus();
void SetTaxRate(int command);
// The seconds of drawTime (0 to 999) in digit pictures over the end-turn button's clock.
void OverlayTime(int tool);
void ShutOffCombatPaused();
