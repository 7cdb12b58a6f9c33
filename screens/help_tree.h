// The help tree: a constant tree of pages the help browser walks. The root, the overview, holds
// the categories; each category holds its topics. A page's texts are ids of the program's string
// table (assets/program/help.txt); the technology and building pages (resourceHelp) are written
// from the game's own tables instead.
#pragma once

#include <cstdint>

// A picture of a page: a 4-character image code (null: none), its set and the frame to draw.
struct HELP_ART {
  const char* code;
  int32_t number;
  int32_t frame;
};

// The buttons a page allows.
enum HelpButtonBits : int16_t {
  kHelpOpenBit = 2,
  kHelpUpBit = 4,
  kHelpNextBit = 8,
  kHelpPreviousBit = 16,
};

struct HELP_MENU {
  int16_t menuText;     // the title, also the page's row in its parent's list
  int16_t listing;      // a second text block, 0: none
  int16_t description;  // the body
  int16_t video;        // the film's name; "NNOPENA" asks for a narrator film at random; 0: none
  HELP_ART art;
  int16_t buttons;  // HelpButtonBits
  HELP_MENU* child;   // the first of numChildren consecutive pages, null for a leaf
  HELP_MENU* parent;  // null for the overview
  int16_t numChildren;
  int16_t myIndex;  // the page's index among its siblings
  int16_t data;
};

inline constexpr int kHelpCategoryCount = 12;
// The categories by number, as screens ask for them.
enum HelpCategory : int {
  kHelpGettingStarted = 0,
  kHelpTerrain = 1,
  kHelpEventLog = 2,
  kHelpMilitary = 3,
  kHelpTaxation = 4,
  kHelpTechnology = 5,
  kHelpBuildings = 6,
  kHelpRaces = 7,
  kHelpBlackMarket = 8,
  kHelpPlayWindow = 9,
  kHelpDiplomacy = 10,
  kHelpColonies = 11,
};
// The technology pages (technology t at t - 1) and then the building pages (type at 46 + type).
inline constexpr int kHelpTechnologyPages = 47;
inline constexpr int kHelpBuildingPages = 47;
inline constexpr int kHelpResourcePages = kHelpTechnologyPages + kHelpBuildingPages;

extern HELP_MENU helpOverview;
extern HELP_MENU helpCategories[kHelpCategoryCount];
extern HELP_MENU resourceHelp[kHelpResourcePages];

// Sets every page's parent and myIndex (repeatable).
void NumberHelpTree();

// A string of the tree (at most 1023 characters) into buffer; false, with buffer empty, when the
// id has none. Ids of the technology and building pages are written from the tables.
bool LoadHelpString(int id, char* buffer, int size);

// The page titled `title` (its menuText string), searched from the overview depth first; null
// when none.
HELP_MENU* FindHelpPage(const char* title);
// The pages other screens open.
HELP_MENU* TechnologyHelpPage(int tech);  // 1..47, else null
HELP_MENU* BuildingHelpPage(int type);    // 1..47, else null
HELP_MENU* RaceHelpPage(int race);        // 0..6, else null
HELP_MENU* BlackMarketHelpPage(int page); // 0 resources, 1 information, 2 technology, 3 mercenaries
HELP_MENU* TerrainHelpPageNode(int baseTerrain);  // 0..5 (sea to wasteland), else null
HELP_MENU* PactHelpPage();
HELP_MENU* ColonyAssistantHelpPage();
HELP_MENU* MilitaryUnitsHelpPage();
HELP_MENU* TerrainInfoHelpPage();
