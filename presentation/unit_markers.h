// Unit markers on the map views: the local seat's units grouped by stack kind with a count, and
// foreign units grouped by race with a count; which units the local seat may see; the still
// pictures of units for the army screen and the colony statistics.
#pragma once
#include <cstdint>

#include "presentation/presentation_services.h"  // GetLandUnitType, GetSeaUnitType

struct tagTer;
struct tagArmy;
struct objcel;
struct ImageDef;

inline constexpr int kNumStackKinds = 5;
inline constexpr int kMarkerRaces = 7;
// The marker art: image "UI01", set 1000 + race (own stacks, frames by kind), set 1007 (a badge
// per race for foreign units).
inline constexpr int kOwnMarkerSet = 1000;
inline constexpr int kForeignMarkerSet = 1007;
enum MarkerFrame : int {
  kMarkerTrooper = 0,
  kMarkerArtillery = 1,
  kMarkerAir = 2,
  kMarkerWarship = 3,
  kMarkerSpecialist = 4,  // general, spy, colonizer, medic
  kMarkerMissile = 5,
  kMarkerTransport = 6,
  kMarkerLoadedTransport = 7,
};

// Stack kind 0..4 of a unit class on land or at sea, -1 for none.
int GetLandUnitStackType(int unitClass);
int GetSeaUnitStackType(int unitClass);

// Adds the units of ter the local seat may see into byRace (foreign, by owner's race) and
// byStack (own, by stack kind); *transportLoaded is 1 when an own transport here carries cargo.
void CountNumVisibleArmies(tagTer* ter, int byRace[kMarkerRaces], int byStack[kNumStackKinds],
                           int* transportLoaded);
// Loads the marker art "UI01", draws ter's foreign and own markers and gives the art back.
void DrawWorldMilUnits(tagTer* ter);
// Holds a reference to the marker art while it lives, so that the markers of every territory of
// one drawing share one load of it instead of loading and dropping it per territory. Nothing
// when the art is missing.
class MarkerArtHold {
 public:
  MarkerArtHold();
  ~MarkerArtHold();
  MarkerArtHold(const MarkerArtHold&) = delete;
  MarkerArtHold& operator=(const MarkerArtHold&) = delete;

 private:
  void* handle_ = nullptr;
};
void DrawTerritoryInvaders(ImageDef* image, tagTer* ter, const int byRace[kMarkerRaces]);
void DrawTerritoryDefenders(ImageDef* image, tagTer* ter, const int byStack[kNumStackKinds],
                            int loaded);
// Draws a frame of the marker art into the play port, clipped to the map area.
void DrawUnitArt(ImageDef* image, int set, int frame, int x, int y);

// The still picture of a unit of type for owner; null without one.
const objcel* GetArmyPic(int owner, int type);
// Draws army's picture at (x, y) with its experience mark; the picture's width (0: none).
int DrawArmyGraphic(int x, int y, tagArmy* army);
// True when the unit went under cover at the turn's start: other seats do not see it this turn,
// even once its covert mission has ended (the debug view shows it).
bool ArmyHidden(const tagArmy& a);
// The n-th unit (from 0) of unit kind `kind` in ter the local seat may see, among the foreign
// units (invaders 1) or the owner's (0); null when there is none.
tagArmy* GetViewableArmy(tagTer* ter, int kind, int n, int invaders);

// Settlement rows of unit pictures; nothing in the game calls them.
void DrawSettlementInvaders(tagTer* ter, int x, int y);
void DrawSettlementDefenders(tagTer* ter, int x, int y);
int DrawSettlementOverstacked(tagTer* ter, int x, int y);
