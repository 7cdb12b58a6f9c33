// Byte values that mean "none", and the only way the code tests for them.
//
// Several record fields are signed bytes or shorts whose "none" value is written as the unsigned
// 0xFF or 0xFFFF. Comparing such a signed field with 255 is always false, so every test
// goes through these helpers, which compare the unsigned bit pattern.
#pragma once
#include <cstdint>

inline constexpr uint8_t RACE_NONE = 255;                 // PLAYER::race not chosen
inline constexpr uint8_t CONTROLLER_UNCLAIMED = 255;      // unclaimed while a network save loads
inline constexpr uint8_t CONTROLLER_UNASSIGNED = 127;     // seat of a new game nobody plays yet
inline constexpr uint8_t CONTINENT_NONE = 255;            // tagTer::continent
inline constexpr uint8_t OWNER_NONE_BYTE = 0xFF;          // owner -1 as stored
inline constexpr int8_t OWNER_NONE = -1;
inline constexpr uint8_t SETTLEMENT_TILE_NONE = 255;      // settlementTile, milBaseTile
inline constexpr uint8_t REGION_NONE = 255;               // AI_TERRITORY::rNum
inline constexpr uint16_t TERRITORY_NONE = 0xFFFF;        // PLAYER::homeTerritory once lost
inline constexpr uint8_t GROUND_WATER = 255;              // low byte of S_TILE::groundType
inline constexpr uint8_t GROUND_UNBUILDABLE = 5;

// Seat controllers.
inline constexpr int8_t CONTROLLER_EMPTY = 0;
inline constexpr int8_t CONTROLLER_LOCAL_HUMAN = 1;
inline constexpr int8_t CONTROLLER_REMOTE_HUMAN = 2;
inline constexpr int8_t CONTROLLER_FIRST_COMPUTER = 3;    // computer row = controller - 3

constexpr bool IsNoRace(int8_t race) { return static_cast<uint8_t>(race) == RACE_NONE; }
constexpr bool IsNoOwner(int8_t owner) { return static_cast<uint8_t>(owner) == OWNER_NONE_BYTE; }
constexpr bool IsNoContinent(int8_t c) { return static_cast<uint8_t>(c) == CONTINENT_NONE; }
constexpr bool IsNoSettlementTile(int8_t tile) {
  return static_cast<uint8_t>(tile) == SETTLEMENT_TILE_NONE;
}
constexpr bool IsNoRegion(int8_t r) { return static_cast<uint8_t>(r) == REGION_NONE; }
constexpr bool IsNoTerritory(int16_t t) { return static_cast<uint16_t>(t) == TERRITORY_NONE; }
constexpr bool IsNoHomeTerritory(int16_t home) { return IsNoTerritory(home); }

constexpr bool IsUnclaimedSeat(int8_t controller) {
  return static_cast<uint8_t>(controller) == CONTROLLER_UNCLAIMED;
}
constexpr bool IsUnassignedSeat(int8_t controller) {
  return static_cast<uint8_t>(controller) == CONTROLLER_UNASSIGNED;
}
// A seat someone plays: local or remote human, or a computer. Empty, unassigned (127) and
// unclaimed (255) seats are not players.
constexpr bool IsPlayedSeat(int8_t controller) {
  return controller > 0 && !IsUnassignedSeat(controller);
}
constexpr bool IsHumanController(int8_t controller) {
  return controller == CONTROLLER_LOCAL_HUMAN || controller == CONTROLLER_REMOTE_HUMAN;
}
constexpr bool IsComputerController(int8_t controller) {
  return controller >= CONTROLLER_FIRST_COMPUTER && !IsUnassignedSeat(controller);
}

// Terrain kind in the low byte of a settlement tile's groundType.
constexpr uint8_t GroundKind(int16_t groundType) { return static_cast<uint8_t>(groundType & 0xFF); }
constexpr bool IsWaterGround(int16_t groundType) { return GroundKind(groundType) == GROUND_WATER; }
