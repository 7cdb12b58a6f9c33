/*
 * Builds the tree of help pages and supplies their texts. Fixed and Composed give a page its
 * string ids, picture and buttons; NumberHelpTree then fills resourceHelp and joins overview,
 * categories and topics through child, parent and myIndex, first at start-up and again on a state
 * reset. LoadHelpString turns an id into text, read from the string table or, for technology and
 * building pages, composed on the spot from the game's tables. The title search walks the links,
 * so it needs the numbering done first, while the page getters use array offsets.
 */
#include "screens/help_tree.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/economy/building_tables.h"
#include "engine/state/globals.h"
#include "engine/state/technology_list.h"
#include "engine/world/map.h"
#include "platform/program_resources.h"
#include "platform/state_reset.h"

namespace {

// Fixed pages own four string ids each from here: title, second block, body, film.
constexpr int kFixedStringBase = 8000;
// The technology and building pages' ids, four a page, written from the tables.
constexpr int kComposedStringBase = 9000;
// Counts characters without the terminator, so a full buffer is one byte larger.
constexpr int kMaxHelpString = 1023;

// Categories have topics to open, so they carry the Open bit that topics lack.
constexpr int16_t kCategoryButtons = kHelpOpenBit | kHelpUpBit | kHelpNextBit | kHelpPreviousBit;
constexpr int16_t kTopicButtons = kHelpUpBit | kHelpNextBit | kHelpPreviousBit;

constexpr HELP_ART kNoArt = {nullptr, 0, 0};

// A fixed page by its number in help.txt.
constexpr HELP_MENU Fixed(int number, bool listing, bool film, int16_t buttons, HELP_ART art = kNoArt) {
  // Four ids are reserved for a page even when a block is absent. Page 13 starts at 8000 + 52 =
  // 8052, so its title is 8052, its listing 8053 and its body 8054; it has no film, so that field
  // holds 0 instead of 8055.
  const int base = kFixedStringBase + 4 * number;
  return HELP_MENU{static_cast<int16_t>(base),
                   static_cast<int16_t>(listing ? base + 1 : 0),
                   static_cast<int16_t>(base + 2),
                   static_cast<int16_t>(film ? base + 3 : 0),
                   art,
                   buttons,
                   nullptr,
                   nullptr,
                   0,
                   0,
                   0};
}

// The topics of every category but technology and buildings, pages 13 to 49 of help.txt.
constexpr int kFirstTopic = 13;
// Pages 13 to 49 inclusive; the rows of kCategoryChildren that refer to helpTopics add up to the
// same 37.
constexpr int kTopicCount = 37;

// Must stay in page order without gaps, because Topic finds a page by subtracting kFirstTopic from
// its number.
HELP_MENU helpTopics[kTopicCount] = {
    // Getting started
    Fixed(13, true, false, kTopicButtons), Fixed(14, false, false, kTopicButtons),
    Fixed(15, false, false, kTopicButtons),
    // Terrains, in base-terrain order
    Fixed(16, true, false, kTopicButtons), Fixed(17, true, false, kTopicButtons),
    Fixed(18, true, false, kTopicButtons), Fixed(19, true, false, kTopicButtons),
    Fixed(20, true, false, kTopicButtons), Fixed(21, true, false, kTopicButtons),
    // The event log
    Fixed(22, false, false, kTopicButtons), Fixed(23, true, false, kTopicButtons),
    Fixed(24, false, false, kTopicButtons),
    // Military units
    Fixed(25, false, false, kTopicButtons), Fixed(26, false, false, kTopicButtons),
    Fixed(27, false, false, kTopicButtons), Fixed(28, false, false, kTopicButtons),
    // Taxation
    Fixed(29, false, false, kTopicButtons), Fixed(30, false, false, kTopicButtons),
    // Races, in race order
    Fixed(31, false, false, kTopicButtons), Fixed(32, false, false, kTopicButtons),
    Fixed(33, false, false, kTopicButtons), Fixed(34, false, false, kTopicButtons),
    Fixed(35, false, false, kTopicButtons), Fixed(36, false, false, kTopicButtons),
    Fixed(37, false, false, kTopicButtons),
    // The black market's pages, in page order
    Fixed(38, false, false, kTopicButtons), Fixed(39, false, false, kTopicButtons),
    Fixed(40, false, false, kTopicButtons), Fixed(41, false, false, kTopicButtons),
    // The play window
    Fixed(42, false, false, kTopicButtons), Fixed(43, true, false, kTopicButtons),
    Fixed(44, false, false, kTopicButtons),
    // Diplomacy
    Fixed(45, true, false, kTopicButtons), Fixed(46, false, false, kTopicButtons),
    // Running colonies
    Fixed(47, false, false, kTopicButtons), Fixed(48, false, false, kTopicButtons),
    Fixed(49, false, false, kTopicButtons),
};

// Where each category's topics start in helpTopics (by page number) and how many; -1 for the
// categories whose pages are resourceHelp's.
struct CategoryChildren {
  int firstPage;
  int count;
};
// Indexed by HelpCategory. The two -1 rows stand at 5 and 6, technology and buildings, and
// NumberHelpTree tells them apart by that index, so the rows cannot be reordered alone.
constexpr CategoryChildren kCategoryChildren[kHelpCategoryCount] = {
    {13, 3}, {16, 6}, {22, 3}, {25, 4}, {29, 2}, {-1, kHelpTechnologyPages},
    {-1, kHelpBuildingPages}, {31, 7}, {38, 4}, {42, 3}, {45, 2}, {47, 3},
};

// Indexes 0 to 46 are technologies 1 to 47, indexes 47 to 93 are buildings 1 to 47. Index 47 gets
// the ids from 9000 + 188 = 9188 and picture number 1 of BU01.
constexpr HELP_MENU Composed(int index) {
  const int base = kComposedStringBase + 4 * index;
  const bool tech = index < kHelpTechnologyPages;
  const int number = tech ? index + 1 : index - kHelpTechnologyPages + 1;
  return HELP_MENU{static_cast<int16_t>(base),
                   static_cast<int16_t>(base + 1),
                   static_cast<int16_t>(base + 2),
                   0,
                   HELP_ART{tech ? "TT01" : "BU01", number, 0},
                   kTopicButtons,
                   nullptr,
                   nullptr,
                   0,
                   0,
                   0};
}

// Expands to Composed(0), Composed(1) and so on, so the array can be built as a constant
// expression.
template <size_t... I>
constexpr auto ComposedPages(std::index_sequence<I...>) {
  return std::array<HELP_MENU, sizeof...(I)>{Composed(static_cast<int>(I))...};
}

// The pages must lie side by side, since the parent keeps just a pointer to the first and a count.
// Running it again writes the same values.
void Link(HELP_MENU* parent, HELP_MENU* first, int count) {
  parent->child = first;
  parent->numChildren = static_cast<int16_t>(count);
  for (int i = 0; i < count; ++i) {
    first[i].parent = parent;
    first[i].myIndex = static_cast<int16_t>(i);
  }
}

// Returns a value so that the call can initialise kNumberedAtStart.
bool Numbered() {
  NumberHelpTree();
  return true;
}

// --- the pages written from the tables -------------------------------------------------------

const char* TechName(int t) {
  // Slot 0, numbers outside the table and missing names give an empty string, so callers can hand
  // the result to %s.
  return t >= 1 && t < TOTAL_TECHNOLOGIES && technology[t].name != nullptr ? technology[t].name : "";
}

// Appends `name` to a list of names joined by ", ".
void AddName(std::string* list, const char* name) {
  if (!list->empty()) *list += ", ";
  *list += name;
}

// The part is the id's offset within its page: 0 the title, 1 the listing, otherwise the body.
std::string TechText(int t, int part) {
  char line[256];
  if (part == 0) return TechName(t);
  if (part == 1) {
    std::string needs;
    // Entries of zero or less, or beyond the table, name no technology and are passed over.
    for (int16_t r : technology[t].requires_)
      if (r > 0 && r < TOTAL_TECHNOLOGIES) AddName(&needs, TechName(r));
    std::snprintf(line, sizeof line, "Research cost: %d\nNeeds: %s", technology[t].cost,
                  needs.empty() ? "Nothing" : needs.c_str());
    return line;
  }
  std::string allows, leads;
  // The tables record what an entry needs, not what it leads to, so the reverse is found by
  // scanning them for t.
  for (int b = 1; b < TOTAL_BUILDINGS; ++b)
    if (buildingStats[b].techPre == t) AddName(&allows, buildingStats[b].name);
  for (int u = 1; u < TOTAL_TECHNOLOGIES; ++u)
    for (int16_t r : technology[u].requires_)
      if (r == t) {
        AddName(&leads, TechName(u));
        // One match is enough; going on would list u twice if t stood in two of its slots.
        break;
      }
  std::string text = allows.empty() ? std::string("It opens no new building.") : "It opens these buildings: " + allows + ".";
  text += leads.empty() ? std::string(" No other technology needs it.") : " It leads on to " + leads + ".";
  return text;
}

std::string BuildingText(int type, int part) {
  const BUILD_STATS& b = buildingStats[type];
  char line[256];
  if (part == 0) return b.name != nullptr ? b.name : "";
  if (part == 1) {
    std::snprintf(line, sizeof line, "Workers: %d\nEnergy: %d a turn\nLabour: %d\nNeeds: %s", b.maxLabor,
                  b.energyUpkeep, b.laborToBuild, b.techPre > 0 ? TechName(b.techPre) : "Nothing");
    return line;
  }
  // The footprint is square, so the one size gives both sides.
  std::snprintf(line, sizeof line, "It covers %d by %d tiles of a settlement and has a strength of %d in battle.",
                b.size, b.size, b.toughness);
  return line;
}

// Needs a size of at least 1, which LoadHelpString checks. A 256-byte buffer takes 255 characters
// and the terminator; from 1024 bytes up the limit of 1023 applies. An empty text also counts as
// success.
bool CopyOut(const std::string& text, char* buffer, int size) {
  const size_t room = static_cast<size_t>(size - 1) < kMaxHelpString ? static_cast<size_t>(size - 1) : kMaxHelpString;
  const size_t n = text.size() < room ? text.size() : room;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return true;
}

// The node is tested before its children, so among equal titles the first in tree order wins. The
// match is exact, case included.
HELP_MENU* FindUnder(HELP_MENU* node, const char* title) {
  char text[kMaxHelpString + 1];
  if (LoadHelpString(node->menuText, text, sizeof text) && std::strcmp(text, title) == 0) return node;
  for (int i = 0; i < node->numChildren; ++i)
    if (HELP_MENU* found = FindUnder(&node->child[i], title)) return found;
  return nullptr;
}

// There is no range check here: the page must be 13 to 49.
HELP_MENU* Topic(int page) { return &helpTopics[page - kFirstTopic]; }

}  // namespace

// Open is its only button, as the root has no parent to go up to and no siblings.
HELP_MENU helpOverview = Fixed(0, false, true, kHelpOpenBit);
// Category c is page c + 1, in HelpCategory order, which kCategoryChildren and the getters below
// rely on.
HELP_MENU helpCategories[kHelpCategoryCount] = {
    Fixed(1, false, true, kCategoryButtons),
    Fixed(2, false, true, kCategoryButtons, HELP_ART{"PLNT", 60005, 0}),
    Fixed(3, false, true, kCategoryButtons),
    Fixed(4, false, true, kCategoryButtons),
    Fixed(5, false, true, kCategoryButtons),
    Fixed(6, false, true, kCategoryButtons),
    Fixed(7, false, true, kCategoryButtons),
    Fixed(8, false, true, kCategoryButtons),
    Fixed(9, false, true, kCategoryButtons),
    Fixed(10, false, true, kCategoryButtons),
    Fixed(11, false, true, kCategoryButtons),
    Fixed(12, false, true, kCategoryButtons),
};
HELP_MENU resourceHelp[kHelpResourcePages];

void NumberHelpTree() {
  static const auto kComposed = ComposedPages(std::make_index_sequence<kHelpResourcePages>{});
  // The table-written pages are laid out here, then linked with the rest.
  std::copy(kComposed.begin(), kComposed.end(), resourceHelp);
  // The copy above sets the links of resourceHelp back to null, so linking has to follow it.
  Link(&helpOverview, helpCategories, kHelpCategoryCount);
  // Link sets these two for children, and the root is nobody's child.
  helpOverview.parent = nullptr;
  helpOverview.myIndex = 0;
  for (int c = 0; c < kHelpCategoryCount; ++c) {
    const CategoryChildren& k = kCategoryChildren[c];
    HELP_MENU* first = k.firstPage >= 0          ? Topic(k.firstPage)
                       : c == kHelpTechnology ? resourceHelp
                                              : resourceHelp + kHelpTechnologyPages;
    Link(&helpCategories[c], first, k.count);
  }
}

namespace {
// Its initialiser links the tree at start-up; the value itself is not needed.
[[maybe_unused]] const bool kNumberedAtStart = Numbered();
}  // namespace

// The pages never change; numbering again restores any link a caller may have disturbed.
KESTRANE_STATE_RESET(kResetState, [] { NumberHelpTree(); });

bool LoadHelpString(int id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return false;
  buffer[0] = 0;
  if (id <= 0) return false;
  // Id 9190 gives 190, hence index 47 and part 2: the body of building 1.
  const int composed = id - kComposedStringBase;
  if (composed >= 0 && composed < 4 * kHelpResourcePages) {
    const int index = composed / 4, part = composed % 4;
    // The fourth id of a page is the film's, and composed pages have none.
    if (part == 3) return false;
    if (index < kHelpTechnologyPages) return CopyOut(TechText(index + 1, part), buffer, size);
    return CopyOut(BuildingText(index - kHelpTechnologyPages + 1, part), buffer, size);
  }
  // Unlike the limit in CopyOut, this one includes the terminator.
  const int room = size < kMaxHelpString + 1 ? size : kMaxHelpString + 1;
  return plat::LoadStringA(0, static_cast<uint32_t>(id), buffer, room) > 0;
}

HELP_MENU* FindHelpPage(const char* title) {
  return title != nullptr ? FindUnder(&helpOverview, title) : nullptr;
}

HELP_MENU* TechnologyHelpPage(int tech) {
  return tech >= 1 && tech <= kHelpTechnologyPages ? &resourceHelp[tech - 1] : nullptr;
}

// Type 1 sits at index 47, straight after the 47 technology pages, hence 46 + type.
HELP_MENU* BuildingHelpPage(int type) {
  return type >= 1 && type <= kHelpBuildingPages ? &resourceHelp[46 + type] : nullptr;
}

// Race 0 is page 31 and race 6 is page 37, following the order in helpTopics.
HELP_MENU* RaceHelpPage(int race) { return race >= 0 && race < 7 ? Topic(31 + race) : nullptr; }

HELP_MENU* BlackMarketHelpPage(int page) { return page >= 0 && page < 4 ? Topic(38 + page) : nullptr; }

// Sea gives page 16 and wasteland page 21.
HELP_MENU* TerrainHelpPageNode(int baseTerrain) {
  return baseTerrain >= TERRAIN_SEA && baseTerrain <= TERRAIN_WASTELAND ? Topic(16 + baseTerrain - TERRAIN_SEA)
                                                                        : nullptr;
}

// The first topic of the diplomacy category.
HELP_MENU* PactHelpPage() { return Topic(45); }
HELP_MENU* ColonyAssistantHelpPage() { return Topic(47); }
HELP_MENU* MilitaryUnitsHelpPage() { return &helpCategories[kHelpMilitary]; }
HELP_MENU* TerrainInfoHelpPage() { return &helpCategories[kHelpTerrain]; }
