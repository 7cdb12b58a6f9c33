// Fixed sizes of the game-state tables.
#pragma once

inline constexpr int NUM_SEATS = 7;                 // player seats 0..6
inline constexpr int NUM_TERRITORY_RECORDS = 112;   // record 0 is never a territory
inline constexpr int MAX_TERRITORY_NUMBER = 111;
inline constexpr int MAX_WORLD_SIZE = 40;           // world map is at most 40 by 40 tiles
inline constexpr int MAX_TILES_PER_TERRITORY = 48;
inline constexpr int SETTLEMENT_SIDE = 6;
inline constexpr int SETTLEMENT_TILES = 36;         // index row * 6 + column
inline constexpr int BUILDING_POOL_SIZE = 1200;
inline constexpr int ARMY_POOL_SIZE = 560;
inline constexpr int TECHNOLOGY_COUNT = 48;
inline constexpr int RANDOM_EVENT_SLOTS = 25;
inline constexpr int ABILITY_ROWS = 62;
inline constexpr int MAX_DEMOLISHED_SHRINES = 10;   // per turn
inline constexpr int TASK_FORCES_PER_SEAT = 50;
inline constexpr int MAX_CONTINENTS = 32;
inline constexpr int BUILDING_TASK_SLOTS = 5;
inline constexpr int ARMY_NAME_SIZE = 25;
inline constexpr int TERRITORY_NAME_SIZE = 25;
inline constexpr int PLAYER_NAME_SIZE = 32;
inline constexpr int NUM_UNIT_CLASSES = 21;
inline constexpr int NUM_BUILDING_CLASSES = 21;     // class numbers 0..20
