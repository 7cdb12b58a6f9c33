/*
 * Shows what the local player knows as a list whose lines hold a 32-bit word instead of text.
 * FillListBox picks the words from the viewWho and viewWhat filters and the local seat's
 * visibility, and DescribeStatsLine decodes a word when its line is painted, so a line reflects
 * the game at that moment. An index or unit that no longer resolves then gives a blank line.
 * ColonyStatsInit has to set listBox first, because FillListBox and ZoomToItem do nothing while it
 * is 0. A click on a filter box flips one bit, sets the boxes again and refills the list.
 */
#include "screens/colony_stats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/research.h"
#include "engine/game/debug_aids.h"
#include "engine/game/dialog_helpers.h"
#include "engine/game/global_ids.h"
#include "engine/game/message_pump.h"
#include "engine/game/pacts.h"
#include "engine/game/startup.h"
#include "engine/game/victory.h"
#include "engine/military/missions.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "platform/state_reset.h"
#include "presentation/dialog_drawing.h"
#include "presentation/presentation_services.h"
#include "presentation/settlement_mouse.h"
#include "presentation/sprite_tables.h"
#include "presentation/unit_markers.h"
#include "presentation/world_view.h"
#include "screens/list_icons.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

int32_t viewWho = 0;
int32_t viewWhat = kViewAllKinds;
int32_t statsInitialized = 0;
plat::HWND listBox = 0;

// ColStatsText indexes this array, so both must keep the same order. The placeholders must also
// agree in number and type with the arguments given to Format, which passes them straight to
// snprintf.
const char* const SZ_COLSTATS[kNumColStatsTexts] = {
    "Colony Statistics Advice",
    // One text over two lines (the parentheses tell the compiler the joining is meant).
    ("Use this dialog box to look over your colony and anything you know about other colonies.\n\nYou can "
     "also double click on buildings or units to directly give them orders."),
    "%s commander\nCities Built: %d",
    "%s, %d Cr. %s Tax:%d",
    "%s %d/%d Pop. %d Morale",
    "Construction Site",
    "Never",
    "No Project",
    "Current Project: %s\nETA: %s",
    "%s commander >>>Captured %d Shrines<<<\nWill win in %d turns!",
    "%s commander >>>Captured %d Shrines<<<\nWill win THIS TURN!!!",
    "%s commander\nShrines Captured: %d",
    "%s commander",
};

// With statsInitialized back at 0, the next opening of the dialog chooses the local player's race
// afresh instead of keeping the old filter.
KESTRANE_STATE_RESET(kResetState, [] {
  viewWho = 0;
  viewWhat = kViewAllKinds;
  statsInitialized = 0;
  listBox = 0;
});

namespace {

enum ColStatsText {
  kAdviceTitle,
  kAdviceText,
  kCitiesBuilt,
  kDebugPlayer,
  kTerritoryText,
  kConstructionSiteText,
  kNever,
  kNoProject,
  kCurrentProject,
  kWillWinIn,
  kWillWinNow,
  kShrinesCaptured,
  kCommander,
};
constexpr const char* kOneTurn = "1 turn";
// Takes a string, not a number, because the count goes through FormatNumber first.
constexpr const char* kTurns = "%s turns";
constexpr const char* kPactText = "With %s: %s.";
// Two rows of two columns: name and level, then mission and orders. The tabs line up because
// ColonyStatsDrawItem asks for DT_EXPANDTABS.
constexpr const char* kOwnUnitText = "%s\t%s\n%s\t%s";
constexpr const char* kOtherUnitText = "%s\t%s";

constexpr int kAdvicePicture = 9;
constexpr int kLineSize = 40;          // every line's height, and the picture cell
constexpr int kWorkersRight = 40;      // colonists start this far right of the line's left edge
constexpr int kWorkersDown = 12;       // and this far below its top
// Numbering starts at 1, which leaves 0 free to mean "no second technology" in a kTechLine word.
constexpr int kFirstTechnology = 1;
constexpr int kLastTechnology = 47;
// Bit of an alliance mask that lets the local player see the other seat's known technologies in
// FillListBox.
constexpr int kTechPactBit = 8;
constexpr int kResearchIcon = 0;       // eventic2
constexpr int kUnownedIcon = 5;
constexpr int kContentFrame = 0;       // colonist frames
constexpr int kDiscontentedFrame = 13;
constexpr int kUnitKinds = 5;
constexpr int kClistRow = 1;  // the list icons

bool IsRace(int race) { return race >= 0 && race < NUM_PLAYABLE_RACES; }
// A race of -1 (no owner) is never shown. The range test also comes before the shift, so a bad
// race number cannot shift by a negative amount.
bool RaceShown(int race) { return IsRace(race) && (viewWho & (1 << race)) != 0; }
bool StatsSeat(int p) { return p >= 0 && p < NUM_SEATS; }
// The seat test must stay first: FillListBox calls this with p = -1, and the short circuit keeps
// player[-1] from being read.
bool Occupied(int p) { return StatsSeat(p) && IsPlayedSeat(player[p].controller) && IsRace(player[p].race); }
bool LocalSeatValid() { return StatsSeat(localHumanPlayer); }
bool IsLocal(int p) { return LocalSeatValid() && p == localHumanPlayer; }

const char* RaceName(int race) { return IsRace(race) ? raceNames[race] : ""; }
const char* TechName(int tech) {
  // Project and technology numbers come from saved data and list words, so 0, numbers past the
  // last one and unnamed entries give an empty text rather than a bad pointer for "%s".
  if (tech < kFirstTechnology || tech > kLastTechnology || technology[tech].name == nullptr) return "";
  return technology[tech].name;
}
const char* BuildingName(int type) {
  if (type < 1 || type >= TOTAL_BUILDINGS || buildingStats[type].name == nullptr) return "";
  return buildingStats[type].name;
}
const char* LevelName(int level) {
  return level >= 0 && level < NUM_ARMY_LEVELS ? armyLevels[level] : "";
}
const char* MissionName(int mission) { return mission >= 0 && mission < NUM_MISSIONS ? armyMissions[mission] : ""; }
const char* OrderName(int order) { return order >= 0 && order < NUM_ORDERS ? armyOrders[order] : ""; }

// Territory numbers start at 1; 0 and anything past the last territory give nullptr, which the
// callers test.
tagTer* TerritoryOf(int t) { return t >= 1 && t <= LastTerritoryNumber() ? &territory[t] : nullptr; }
int OwnerRace(const tagTer* t) { return StatsSeat(t->owner) ? player[t->owner].race : -1; }

// whoKnows has a bit per seat, not per race: seat 2 is tested with mask 4. Neither argument is
// checked here, so callers must pass a real seat and a technology from 1 to 47.
bool KnowsTech(int p, int tech) { return (technology[tech].whoKnows & (1 << p)) != 0; }

// A saved name need not end inside its field.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The arguments end up in a C variadic call, so a std::string has to be passed as c_str().
template <typename... Args>
std::string Format(const char* format, Args... args) {
  // Text beyond 511 characters is cut by snprintf, which still ends it with a zero.
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The tile's remembered task labours (the record is packed: copied out, not pointed into).
int RememberedLabour(const S_TILE& tile) {
  int32_t labour[5];
  std::memcpy(labour, reinterpret_cast<const char*>(&tile) + offsetof(S_TILE, orgLaborEachTask), sizeof labour);
  int total = 0;
  for (const int32_t l : labour) total += l;
  return total;
}

// In an owner-drawn list box without LBS_HASSTRINGS, LB_ADDSTRING keeps the lParam itself as the
// item's data. The same word comes back as itemData when drawing and through LB_GETITEMDATA in
// ZoomToItem.
void AddLine(uint32_t data) {
  plat::SendMessageA(listBox, plat::LB_ADDSTRING, 0, static_cast<plat::LPARAM>(data));
}

// --- what a line shows ----------------------------------------------------------------------------

std::string PlayerText(int p) {
  const PLAYER& seat = player[p];
  const char* race = RaceName(seat.race);
  // With debugVar2 set, credits, current project and tax rate take the place of the victory
  // progress, for other seats too.
  if (debugVar2 != 0 && Occupied(p)) {
    return Format(SZ_COLSTATS[kDebugPlayer], race, PACKED_GET(seat.materials, CREDITS), TechName(seat.curTechProject),
                  static_cast<int>(seat.taxRate));
  }
  switch (gameVictoryType) {
    case MANIFEST_DESTINY: return Format(SZ_COLSTATS[kCitiesBuilt], race, NumCities(p));
    case ALTAR_STRIFE: {
      if (shrines[p] < numShrinesToWin) return Format(SZ_COLSTATS[kShrinesCaptured], race, shrines[p]);
      // Counts the current turn as well: with numTurnsToWin 5 and shrineTurns 2 this gives 4, and
      // at shrineTurns 5 it gives 1, which is shown as winning this turn.
      const int turnsLeft = numTurnsToWin - shrineTurns[p] + 1;
      if (turnsLeft <= 1) return Format(SZ_COLSTATS[kWillWinNow], race, shrines[p]);
      return Format(SZ_COLSTATS[kWillWinIn], race, shrines[p], turnsLeft);
    }
    default: return Format(SZ_COLSTATS[kCommander], race);
  }
}

std::string ProjectText(int tech) {
  char number[kFormatNumberSize];
  std::string eta;
  // The estimate is made for the local seat, and human is used only once that seat is known to be
  // valid. An answer of 0 reads "Never", and a negative one, or no local seat, reads "No Project".
  const int turns = LocalSeatValid() ? GetResearchETA(human, tech) : -1;
  if (turns == 0) {
    eta = SZ_COLSTATS[kNever];
  } else if (turns < 0) {
    eta = SZ_COLSTATS[kNoProject];
  } else if (turns == 1) {
    eta = kOneTurn;
  } else {
    eta = Format(kTurns, FormatNumber(turns, number));
  }
  return Format(SZ_COLSTATS[kCurrentProject], TechName(tech), eta.c_str());
}

// Splits a word such as 0x050C into territory 12 (low byte) and tile 5 (next byte). At visibility
// 4 or more the live building is described; below that, only what the tile record remembers.
void DescribeBuilding(uint32_t data, StatsLine* line) {
  const int tNum = static_cast<int>(data & 0xFF);
  const int tile = static_cast<int>((data >> 8) & 0xFF);
  tagTer* t = TerritoryOf(tNum);
  if (t == nullptr || tile >= SETTLEMENT_TILES) return;
  const S_TILE& s = t->settlement[tile];
  const int owner = OwnerRace(t);
  // Workers are drawn in the race of the territory's owner, not of the builder. In an unowned
  // territory this is -1 and ShowWorkers draws none.
  line->workersRace = owner;
  if (LocalVisibility(t) >= 4) {
    const tagBuilding* b = ResolveBuilding(s.building);
    // The building may have gone since the list was filled; the line then stays without text or
    // picture.
    if (b == nullptr || b->type == NO_BUILDING) return;
    line->picture = list_icons::Frame(list_icons::Line::Building, b->type, b->whoBuilt);
    line->text = BuildingName(b->type);
    // Buildings do not split their labour by mood, so the whole count goes into content and
    // discontented stays 0.
    line->content = TotalLabor(b);
    return;
  }
  // Remembered labour still to complete means the site was unfinished when seen, so the line names
  // a construction site and not the type.
  if (s.origLaborToComplete != 0) {
    line->picture = list_icons::Frame(list_icons::Line::ConstructionSite);
    line->text = SZ_COLSTATS[kConstructionSiteText];
  } else {
    line->picture = list_icons::Frame(list_icons::Line::Building, s.origBldgType, s.prevWhoBuilt);
    line->text = BuildingName(s.origBldgType);
  }
  line->content = RememberedLabour(s);
}

void DescribeUnit(uint32_t data, StatsLine* line) {
  const tagArmy* a = FindArmyByGlobalID(static_cast<int>(data & 0xFFFF));
  // The word holds an identifier rather than a pointer, so a unit lost since the list was filled
  // is simply not found.
  if (a == nullptr || a->type == NO_UNIT) return;
  line->picture = kUnitPicture;
  line->unitOwner = a->owner;
  line->unitType = a->type;
  const std::string name = FieldText(a->name, sizeof a->name);
  // Mission and orders are shown for the local player's own units alone; for others the line stops
  // at name and level.
  if (IsLocal(a->owner)) {
    line->text = Format(kOwnUnitText, name.c_str(), LevelName(a->level), MissionName(a->mission), OrderName(a->orders));
  } else {
    line->text = Format(kOtherUnitText, name.c_str(), LevelName(a->level));
  }
}

}  // namespace

// Words carry one kind bit, from bit 24 up, and their numbers in the low 16 bits. A seat or
// territory number that fails its check returns early with picture -1 and no text, which draws as
// an empty row.
StatsLine DescribeStatsLine(uint32_t data) {
  StatsLine line;
  line.indented = (data & (kPlayerLine | kTerritoryLine)) == 0;
  if (data & kPlayerLine) {
    const int p = static_cast<int>(data & 0xFF);
    if (!StatsSeat(p)) return line;
    line.picture = list_icons::Frame(list_icons::Line::Emblem, player[p].race);
    line.text = PlayerText(p);
  } else if (data & kTerritoryLine) {
    tagTer* t = TerritoryOf(static_cast<int>(data & 0xFF));
    if (t == nullptr) return line;
    const bool owned = StatsSeat(t->owner);
    line.picture = owned ? list_icons::Frame(list_icons::Line::Emblem, OwnerRace(t)) : kUnownedPicture;
    const std::string name = FieldText(t->name, sizeof t->name);
    line.text = Format(SZ_COLSTATS[kTerritoryText], name.c_str(), static_cast<int>(t->population), MaxPop(t),
                       static_cast<int>(t->morale));
    // An unowned territory keeps workersRace at -1, so no colonists are drawn beside its
    // population figures.
    if (owned) {
      GetHappySadPeople(t, &line.content, &line.discontented);
      line.workersRace = OwnerRace(t);
    }
  } else if (data & kBuildingLine) {
    DescribeBuilding(data, &line);
  } else if (data & kUnitLine) {
    DescribeUnit(data, &line);
  } else if (data & kTechLine) {
    // A word with 0x0307 in its low bits shows technology 3 above technology 7; a second byte of 0
    // leaves one row.
    const int first = static_cast<int>((data >> 8) & 0xFF), second = static_cast<int>(data & 0xFF);
    line.picture = kResearchPicture;
    line.text = TechName(first);
    if (second != 0) line.text += std::string("\n") + TechName(second);
  } else if (data & kProjectLine) {
    line.picture = kResearchPicture;
    line.text = ProjectText(static_cast<int>(data & 0xFF));
  } else if (data & kPactLine) {
    const int p = static_cast<int>((data >> 8) & 0xFF), q = static_cast<int>(data & 0xFF);
    if (!StatsSeat(p) || !StatsSeat(q)) return line;
    line.picture = list_icons::Frame(list_icons::Line::Emblem, player[q].race);
    // The local player's own pacts come from the full alliance mask. For other seats the public
    // mask is read, unless debugVar2 opens up everything.
    const int32_t mask = IsLocal(p) || debugVar2 != 0 ? PACKED_GET(player[p].alliance, q)
                                                       : PACKED_GET(player[p].pubAlliance, q);
    line.text = Format(kPactText, RaceName(player[q].race), PactName(mask));
  }
  return line;
}

// --- the list ---------------------------------------------------------------------------------------

void FillListBox() {
  if (listBox == 0) return;
  // Emptied first because each filter click refills the same box; otherwise the lines would pile
  // up.
  plat::SendMessageA(listBox, plat::LB_RESETCONTENT, 0, 0);
  // A territory's units are looked for (each look walks the whole pool) only where some unit
  // stands or started its move.
  bool unitsNear[NUM_TERRITORY_RECORDS] = {};
  for (const tagArmy& a : armies) {
    if (a.type == NO_UNIT) continue;
    // A reference beyond the territory records is ignored, which keeps the write inside unitsNear.
    for (const TerRef at : {a.curTerritory, a.startTerritory})
      if (at.value < static_cast<uint32_t>(NUM_TERRITORY_RECORDS)) unitsNear[at.value] = true;
  }
  // The pass with p at -1 handles territories that belong to no seat. Occupied(-1) is false, so
  // that pass adds no player, research or pact lines.
  for (int p = -1; p < NUM_SEATS; ++p) {
    if (Occupied(p) && RaceShown(player[p].race)) {
      AddLine(kPlayerLine | static_cast<uint32_t>(p));
      const bool techPact = LocalSeatValid() && (PACKED_GET(human->alliance, p) & kTechPactBit) != 0;
      // Research shows for the local seat itself, for a seat with which it has the technology
      // pact, or for everyone when debugVar2 is set.
      if ((viewWhat & kViewResearch) != 0 && (IsLocal(p) || debugVar2 != 0 || techPact)) {
        // The cast to uint8_t keeps a negative project number from spreading its sign bits over
        // the kind bits.
        if (IsLocal(p)) AddLine(kProjectLine | static_cast<uint8_t>(player[p].curTechProject));
        // Known technologies are paired two to a line: 2, 5 and 9 give the words 2 << 8 | 5 and 9
        // << 8. Here first holds the one still waiting for a partner, 0 when none is.
        int first = 0;
        for (int tech = kFirstTechnology; tech <= kLastTechnology; ++tech) {
          if (!KnowsTech(p, tech)) continue;
          if (first == 0) {
            first = tech;
          } else {
            AddLine(kTechLine | static_cast<uint32_t>(first << 8 | tech));
            first = 0;
          }
        }
        // An odd count leaves one technology over, which gets a line with second 0.
        if (first != 0) AddLine(kTechLine | static_cast<uint32_t>(first << 8));
      }
      if ((viewWhat & kViewPacts) != 0) {
        for (int q = 0; q < std::min<int>(numPlayers, NUM_SEATS); ++q)
          if (q != p) AddLine(kPactLine | static_cast<uint32_t>(p << 8 | q));
      }
    }
    // Runs outside the player block above, so territories of a seat whose race is filtered out are
    // still searched for units of the races that are shown.
    for (int tNum = 1; tNum <= LastTerritoryNumber(); ++tNum) {
      tagTer* t = &territory[tNum];
      if (p < 0 ? StatsSeat(t->owner) : t->owner != p) continue;
      // Visibility decides the detail: from 2 the territory is listed, from 3 its buildings as
      // remembered, and from 4 its buildings as they stand.
      const int visibility = LocalVisibility(t);
      const uint32_t territoryLine = kTerritoryLine | static_cast<uint32_t>(tNum);
      bool listed = false;
      // The p >= 0 test means an unowned territory gets no line of its own here. It can still
      // appear below as the heading of a unit seen in it.
      if ((viewWhat & kViewTerritories) != 0 && p >= 0 && RaceShown(OwnerRace(t)) && visibility >= 2) {
        AddLine(territoryLine);
        listed = true;
      }
      if ((viewWhat & kViewUnits) != 0 && unitsNear[tNum]) {
        for (int side = 0; side < 2; ++side) {
          for (int kind = 0; kind < kUnitKinds; ++kind) {
            // GetViewableArmy is asked for number 0, 1, 2 and so on until it answers null. A unit
            // of a hidden race must be skipped with continue, since stopping there would lose the
            // units after it.
            for (int n = 0;; ++n) {
              const tagArmy* a = GetViewableArmy(t, kind, n, side);
              if (a == nullptr) break;
              if (!RaceShown(StatsSeat(a->owner) ? player[a->owner].race : -1)) continue;
              // The filter looks at the unit's owner, so a shown unit may stand in a territory not
              // listed yet. The heading is added before the first such unit, and listed prevents a
              // second one.
              if (!listed && (viewWhat & kViewTerritories) != 0) {
                AddLine(territoryLine);
                listed = true;
              }
              AddLine(kUnitLine | a->globalID);
            }
          }
        }
      }
      // With no owner's race to test, buildings in unowned territories follow bit 0 of viewWho.
      const bool racePasses = p >= 0 ? RaceShown(OwnerRace(t)) : (viewWho & 1) != 0;
      if ((viewWhat & kViewBuildings) != 0 && racePasses && visibility >= 3) {
        for (int tile = 0; tile < SETTLEMENT_TILES; ++tile) {
          const S_TILE& s = t->settlement[tile];
          // The same split at visibility 4 as in DescribeBuilding; the two must agree, or lines
          // would be added that then draw empty.
          const bool there = visibility >= 4 ? ResolveBuilding(s.building) != nullptr : s.origBldgType != NO_BUILDING;
          if (there) AddLine(kBuildingLine | static_cast<uint32_t>(tile << 8 | tNum));
        }
      }
    }
  }
}

int ShowWorkers(const plat::DRAWITEMSTRUCT* dis, const RECT& rect, const RECT& clip, int content, int discontented,
                int race) {
  if (dis == nullptr || !IsRace(race)) return 0;
  const int row = kCritterCitiz + race;
  int x = rect.left + kWorkersRight;
  // Below the text's first line: 12 pixels, or the line's height where the font is taller.
  int down = kWorkersDown;
  plat::TEXTMETRICA metrics{};
  if (dis->hDC != nullptr && plat::GetTextMetricsA(dis->hDC, &metrics)) down = std::max<int>(down, metrics.tmHeight);
  const int y = rect.top + down;
  int drawn = 0;
  // Saved labour counts may be anything: only what fits on the line is drawn.
  const int count[2] = {std::max(content, 0), std::max(discontented, 0)};
  const int frames[2] = {kContentFrame, kDiscontentedFrame};
  for (int k = 0; k < 2; ++k) {
    // A mood without its frame is passed over, and the other one may still be drawn.
    if (frames[k] >= CritterFrameCount(row)) continue;
    objcel* cel = critters[row].baseObjcel + frames[k];
    if (cel->w <= 0 || cel->h <= 0) continue;
    // Trims the picture to the rows left above the clip's bottom, because the DC does not clip
    // these pictures.
    const int h = std::min<int>(cel->h, clip.bottom - y);
    if (h <= 0) return drawn;
    for (int i = 0; i < count[k]; ++i) {
      // A colonist is drawn whole or not at all. With x starting at 40, pictures 12 wide and a
      // clip ending at 100, five fit: the fifth ends exactly at 100 and the sixth stops the
      // drawing.
      if (x + cel->w > clip.right) return drawn;
      plat::DRAWITEMSTRUCT at = *dis;
      at.rcItem = RECT{x, y, x + cel->w, y + h};
      ShowListBoxPic(&at, -1, cel, nullptr, cel->w, h, 0);
      x += cel->w;
      ++drawn;
    }
  }
  return drawn;
}

namespace {

// A frame list ends with an entry of width 0. Walking up from entry 0 finds that end before
// anything past it is read, so a frame number too large gives nullptr.
objcel* ListFrame(objcel* list, int frame) {
  if (list == nullptr || frame < 0) return nullptr;
  for (int i = 0; i <= frame; ++i)
    if (list[i].w == 0) return nullptr;
  return list + frame;
}

objcel* LinePicture(const StatsLine& line) {
  switch (line.picture) {
    case kResearchPicture: return ListFrame(eventic2_cels, kResearchIcon);
    case kUnownedPicture: return ListFrame(eventic2_cels, kUnownedIcon);
    case kUnitPicture: return const_cast<objcel*>(GetArmyPic(line.unitOwner, line.unitType));
    default:
      // Also catches -1, the "no picture" value, so such a line draws its text alone.
      if (line.picture < 0 || line.picture >= CritterFrameCount(kClistRow)) return nullptr;
      return critters[kClistRow].baseObjcel + line.picture;
  }
}

}  // namespace

void ColonyStatsDrawItem(const plat::DRAWITEMSTRUCT* dis) {
  // Windows sends itemID -1 when an empty list box gets the focus; there is no line to describe
  // then.
  if (dis == nullptr || static_cast<int32_t>(dis->itemID) < 0) return;
  // Pictures go straight to the screen, past the DC's clipping: only what lies inside the list
  // is drawn, and a line cut by the list's edge shows its text alone.
  RECT client{};
  plat::GetClientRect(dis->hwndItem, &client);
  RECT clip = dis->rcItem;
  clip.right = std::min(clip.right, client.right);
  clip.bottom = std::min(clip.bottom, client.bottom);
  if (clip.top >= clip.bottom || clip.left >= clip.right) return;
  // With rows 40 high in a list 400 high, a row starting at 380 ends at 420 but is clipped to 400,
  // so it counts as cut.
  const bool whole = clip.bottom == dis->rcItem.bottom;
  const StatsLine line = DescribeStatsLine(static_cast<uint32_t>(dis->itemData));
  const int state = (dis->itemState & plat::ODS_SELECTED) != 0 ? 1 : 0;
  // The whole line's background first, then the picture and text where the line starts.
  ShowListBoxPic(dis, state, nullptr, nullptr, 0, 0, 0);
  // Works on a copy: the indent moves the picture, text and workers, while dis keeps the full row
  // used for the background.
  plat::DRAWITEMSTRUCT at = *dis;
  if (line.indented) at.rcItem.left += kLineSize;
  ShowListBoxPic(&at, -1, whole ? LinePicture(line) : nullptr, line.text.c_str(), kLineSize, kLineSize,
                 plat::DT_EXPANDTABS);
  // Comes last so the colonists lie on top of the row. They start from the indented left edge but
  // are still limited by the clip worked out above.
  ShowWorkers(dis, at.rcItem, clip, line.content, line.discontented, line.workersRace);
}

// A list box with fixed-height owner-drawn rows asks for this before WM_INITDIALOG arrives, so the
// answer must not depend on listBox or the filters.
void ColonyStatsMeasureItem(plat::MEASUREITEMSTRUCT* mis) {
  if (mis == nullptr) return;
  mis->itemWidth = kLineSize;
  mis->itemHeight = kLineSize;
}

// --- the boxes and commands -----------------------------------------------------------------------

void InitViewWho(plat::HWND dialog) {
  // A race that no seat plays is greyed and unchecked, but its bit in viewWho is left as it was.
  for (int race = 0; race < NUM_PLAYABLE_RACES; ++race) {
    bool played = false;
    for (int p = 0; p < NUM_SEATS; ++p) played = played || (Occupied(p) && player[p].race == race);
    const plat::HWND box = plat::GetDlgItem(dialog, kFirstRaceBox + race);
    plat::EnableWindow(box, played);
    plat::CheckDlgButton(dialog, kFirstRaceBox + race,
                         played && (viewWho & (1 << race)) != 0 ? plat::BST_CHECKED : plat::BST_UNCHECKED);
  }
}

void InitViewWhat(plat::HWND dialog) {
  for (int id = kFirstKindBox; id <= kLastKindBox; ++id) {
    // Box 20, for example, stands for bit 1 << 2, which is kViewUnits.
    plat::CheckDlgButton(dialog, id, (viewWhat & (1 << (id - kFirstKindBox))) != 0 ? plat::BST_CHECKED : plat::BST_UNCHECKED);
  }
}

void ColonyStatsInit(plat::HWND dialog) {
  listBox = plat::GetDlgItem(dialog, kStatsList);
  // The first opening shows the local player's race alone. Later ones keep the filters the user
  // left, since viewWho outlives the dialog.
  if (statsInitialized == 0) {
    viewWho = LocalSeatValid() && IsRace(human->race) ? 1 << human->race : 0;
    statsInitialized = 1;
  }
  InitViewWho(dialog);
  InitViewWhat(dialog);
  FillListBox();
  ShowCenteredDialog(dialog);
}

void ZoomToItem() {
  if (listBox == 0) return;
  const auto current = static_cast<int>(plat::SendMessageA(listBox, plat::LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL answers -1 when nothing is selected.
  if (current < 0) return;
  const auto data = static_cast<uint32_t>(plat::SendMessageA(listBox, plat::LB_GETITEMDATA, static_cast<plat::WPARAM>(current), 0));
  if (data & kBuildingLine) {
    tagTer* t = TerritoryOf(static_cast<int>(data & 0xFF));
    const int tile = static_cast<int>((data >> 8) & 0xFF);
    // Other players' buildings can be in the list, so ownership is tested here before the
    // production screen may open.
    if (t == nullptr || tile >= SETTLEMENT_TILES || !IsLocal(t->owner)) return;
    tagBuilding* b = ResolveBuilding(t->settlement[tile].building);
    if (b == nullptr || b->type == NO_BUILDING) return;
    SetBuildingProduction(b, hMainWnd);
    // SetBuildingProduction may have changed what the building makes, so the player's totals are
    // worked out again afterwards.
    UpdateGlobalStats(human);
  } else if (data & kUnitLine) {
    const tagArmy* a = FindArmyByGlobalID(static_cast<int>(data & 0xFFFF));
    if (a != nullptr && a->type != NO_UNIT && IsLocal(a->owner)) plat::InvalidateRect(listBox, nullptr, true);
  }
}

void ColonyStatsCommand(plat::HWND dialog, plat::WPARAM wParam, plat::LPARAM) {
  const int id = plat::LOWORD(wParam);
  const int code = plat::HIWORD(wParam);
  switch (id) {
    case plat::IDOK:
    case plat::IDCANCEL: plat::EndDialog(dialog, id); return;
    case kStatsList:
      if (code == plat::LBN_DBLCLK) ZoomToItem();
      return;
    case kStatsAdvice: UserMessage(SZ_COLSTATS[kAdviceTitle], SZ_COLSTATS[kAdviceText], 4, nullptr, kAdvicePicture); return;
    default: break;
  }
  if (id >= kFirstRaceBox && id <= kLastRaceBox) {
    // The stored bit is flipped and the box then set from it, so viewWho decides and not the
    // control. Box 12 flips bit 2, value 4.
    viewWho ^= 1 << (id - kFirstRaceBox);
    InitViewWho(dialog);
    FillListBox();
  } else if (id == 18 || id == 19 || id == 20 || id == 22 || id == 23) {
    // Box 23 flips 1 << 5, which is 32, kViewPacts. Number 21 is left out of the test above, so it
    // toggles nothing.
    viewWhat ^= 1 << (id - kFirstKindBox);
    InitViewWhat(dialog);
    FillListBox();
  }
}

plat::INT_PTR ColonyStatsDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_INITDIALOG: ColonyStatsInit(dialog); return 1;
    case plat::WM_COMMAND: ColonyStatsCommand(dialog, wParam, lParam); return 1;
    case plat::WM_DRAWITEM: ColonyStatsDrawItem(reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam)); return 1;
    case plat::WM_MEASUREITEM: ColonyStatsMeasureItem(reinterpret_cast<plat::MEASUREITEMSTRUCT*>(lParam)); return 1;
    case plat::WM_ERASEBKGND: return PatternErase(dialog);
    // The WM_CTLCOLOR messages are answered with a brush handle returned directly, which is why
    // these cases do not return 1 like the handled ones above.
    case plat::WM_CTLCOLORBTN:
      return reinterpret_cast<plat::INT_PTR>(ColorButton(reinterpret_cast<plat::HDC>(wParam), static_cast<plat::HWND>(lParam)));
    case plat::WM_CTLCOLORDLG: return reinterpret_cast<plat::INT_PTR>(plat::GetStockObject(plat::LTGRAY_BRUSH));
    case plat::WM_CTLCOLORSTATIC:
      return reinterpret_cast<plat::INT_PTR>(
          FillStatic(reinterpret_cast<plat::HDC>(wParam), static_cast<plat::HWND>(lParam), dialogPaper));
    default: return 0;
  }
}

void RunColonyStatsDialog() {
  plat::DialogBoxParamA(thisInstance, plat::MAKEINTRESOURCEA(kColonyStatsDialog), hMainWnd, ColonyStatsDialog, 0);
  // DialogBoxParamA returns once the dialog is closed and its list box destroyed. Clearing the
  // handle keeps FillListBox and ZoomToItem from sending messages to a dead window.
  listBox = 0;
}
