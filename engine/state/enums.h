// Enumerations shared by every subsystem, with their stored values.
#pragma once
#include <cstdint>

enum RESOURCES : int8_t {
  CREDITS = 0,
  FOOD = 1,
  ENERGY = 2,
  WOOD = 3,
  IRON = 4,
  STEEL = 5,
  ENDURIUM = 6,
  TRIIDIUM = 7,
  ELECTRONICS = 8,
  ANTI_MATTER_PODS = 9,
  ART_OBJECTS = 10,
  TOTAL_MATERIALS = 11,
};

inline constexpr const char* SZ_RESOURCE_NAMES[TOTAL_MATERIALS] = {
    "credits", "food",     "energy",           "wood",             "iron", "steel",
    "endurium", "triidium", "electronic parts", "anti-matter pods", "art",
};

// ADVISOR shares the byte 0xFF with "no race chosen" (RACE_NONE): test with IsNoRace.
enum RACES : int8_t {
  ADVISOR = -1,
  CHCHT = 0,
  CYTH = 1,
  HUMAN = 2,
  MAUG = 3,
  RELU = 4,
  TARTH = 5,
  UVAMOSK = 6,
  SKIRINEEN = 7,  // the black-market race, never a seat
  NARRATOR = 8,
};

inline constexpr int NUM_PLAYABLE_RACES = 7;

inline constexpr const char* raceNames[NUM_PLAYABLE_RACES] = {
    "ChCh't", "Cyth", "Human", "Maug", "Re'lu", "Tarth", "Uva Mosk",
};

enum VICTORY_CONDITIONS : int8_t {
  MANIFEST_DESTINY = 0,
  CONQUEST = 1,
  ALTAR_STRIFE = 2,
};

// Bit values; a seat's pacts toward another are a mask of them.
enum ALLIANCE_TYPE : int32_t {
  ALLIANCE_NONE = 0,
  ALLIANCE_NON_AGGRESSION = 1,
  ALLIANCE_MILITARY = 2,
  ALLIANCE_INTELLIGENCE = 4,
  ALLIANCE_TECHNOLOGY = 8,
  ALLIANCE_VICTORY = 16,
};

enum WORLD_TYPES : int8_t {
  WT_SMALL = 0,
  WT_MEDIUM = 1,
  WT_LARGE = 2,
  WT_HUGE = 3,
  WT_CUSTOM = 4,
};

enum ABILITY_OPTIONS : int32_t {
  STANDARD_ABILITY = 0,
  BEST_ABILITY = 1,
  NO_ABILITY = 2,
};

// The current screen (curDialog). The setup step machine reuses the same numbers for its
// states. Numbers that no screen or step uses are left out.
enum DIALOG_TYPE : int32_t {
  DLG_WORLD = 0,
  DLG_SETTLEMENT = 1,
  DLG_COMBAT = 2,
  DLG_TECH_TREE = 3,
  DLG_TECH_TREE_ITEM = 4,
  DLG_BUILDING = 5,
  DLG_SELECT_PORT = 6,
  DLG_COLONY_ASSISTANT = 7,
  DLG_HEAD_PLAYER = 8,
  DLG_EVENT_LOG = 9,
  DLG_TAXES = 11,
  DLG_BUILD_STRUCTURES = 13,
  DLG_BLACK_MARKET = 14,
  DLG_TRADE_OUT = 15,
  DLG_CHAT = 17,
  DLG_HELP = 18,
  DLG_GAME_OPTIONS = 22,
  DLG_GAME_SETUP = 24,
  DLG_SCENARIO_VICTORY = 29,
  DLG_SCENARIO_DEFEAT = 30,
  DLG_ARMY = 34,
  DLG_UNITPROP = 35,
  DLG_MESSAGE = 36,
  DLG_EXITSAVE = 40,
  DLG_GAMESTART = 41,
  DLG_GAMESTART_BG = 42,
  DLG_GAMESTART_NEW = 44,
  DLG_GAMESTART_MAP = 45,
  DLG_GAMESTART_LOAD = 46,
  DLG_GAMESTART_SCENARIOTYPE = 47,
  DLG_NONE = 49,
  DLG_QUITGAME = 50,
  DLG_PNAME = 51,
  DLG_TYPE = 52,
  DLG_STYLE = 53,
  DLG_MULTI_SETUP = 54,
  DLG_EMAIL = 55,
  DLG_GAME_NAME = 57,
  DLG_RULES = 58,
  DLG_PLANET = 59,
  DLG_CUSTOM_PLANET = 60,
  DLG_SELECT_GAME = 61,
  DLG_MASTER_WAIT = 62,
  DLG_SLAVE_WAIT = 63,
  DLG_LOAD_GAME = 64,
  DLG_SELECT_RACE = 65,
  DLG_BUILD_WORLD = 66,
  DLG_SELECT_TERRITORY = 67,
  DLG_EXIT = 68,
  DLG_RACELAND_BG = 69,
  DLG_RACESELECT = 70,
  DLG_BUILDWORLD = 71,
  DLG_LANDING = 72,
  DLG_UNITLIST = 73,
  DLG_PACT_SCREEN = 75,
  DLG_PACT_OFFER = 76,
  DLG_SAVE_GAME = 77,
  DLG_GAME_FUNC = 78,
  DLG_MOVE_COLONISTS = 79,
  DLG_RENAME_TERRITORY = 80,
  DLG_HIGH_SCORES = 81,
  DLG_SEGUE_SCREEN = 82,
};

// Screen numbers from here on are ignored by the screen dispatch.
inline constexpr int32_t NUM_DIALOG_TYPES = 83;
