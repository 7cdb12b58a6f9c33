// A small world for the network-command tests and the dispatch fuzzer: the economy fixture
// (three seats, six territories, buildings in seats 0 and 1's land) with units of both seats,
// the peers that play its seats, and the saved-game bytes that two machines must agree on.
//
// Nothing here uses the test framework, so the fuzz targets link it as well.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "commands/transport.h"

// Peers as a scripted transport names them: the master's machine, and the machine that plays a
// remote seat.
inline constexpr NetPeer kMasterPeer = 0x100;
inline constexpr NetPeer SeatPeer(int seat) { return 0x200 + static_cast<NetPeer>(seat); }
// A peer that plays no seat of the game.
inline constexpr NetPeer kStrangerPeer = 0x300;

// The session number of the game JoinNetGame starts (the scripted transport's default).
inline constexpr int kNetGameNumber = 1;

// Units of the fixture world by global identifier.
inline constexpr uint16_t kSeat0Infantry = 201;   // in territory 1
inline constexpr uint16_t kSeat0Colonizer = 202;  // in territory 1
inline constexpr uint16_t kSeat0Plane = 203;      // in territory 3
inline constexpr uint16_t kSeat1Infantry = 204;   // in territory 2
inline constexpr uint16_t kSeat1Plane = 205;      // in territory 2
inline constexpr uint16_t kSeat1Transport = 206;  // at sea in territory 6
inline constexpr uint16_t kSeat1Rider = 207;      // an infantry at sea in territory 6
// The next identifier the master hands out is kFirstFreshId.
inline constexpr uint16_t kFirstFreshId = 301;
// Buildings of the fixture world by global identifier: seat 0's housing, factory, city,
// missile base and building site in territory 1, seat 1's housing and factory in territory 2,
// seat 0's housing and shipyard in territory 3.
inline constexpr uint16_t kSeat0Housing = 100;
inline constexpr uint16_t kSeat0Factory = 101;
inline constexpr uint16_t kSeat0City = 102;
inline constexpr uint16_t kSeat0Missiles = 103;
inline constexpr uint16_t kSeat0Site = 104;
inline constexpr uint16_t kSeat1Housing = 105;
inline constexpr uint16_t kSeat1Factory = 106;
inline constexpr uint16_t kSeat0Shipyard = 108;

// Resets the game state and builds the world: seats 0..2 play (humans), seat 0 on this machine,
// turn 1, both generators seeded alike on every call.
void BuildNetWorld();

// A started network game of the three seats whose master plays seat 0. This machine plays
// `seat`: as the master (seat 0) the remote seats' peers are SeatPeer(1) and SeatPeer(2); as a
// slave the seats' controllers say which seat is local. The transport is the caller's.
void JoinNetGame(int seat);
// Makes `seat` the local human seat (the others remote), as JoinNetGame does, without touching
// the network variables: two machines' saved games compare equal after both have done it.
void MakeLocalSeat(int seat);

// The saved game as WriteAllSections writes it, written to and read back from a file in folder
// (which must exist); empty when the write failed.
std::vector<uint8_t> SavedGameBytes(const std::string& folder);
// Where two saved games part ("byte 1234 of 56789", "sizes 10 and 12"); empty when they are equal.
std::string SaveDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
// Writes the game into folder and reads it back (header, every section, the pools' lists
// rebuilt); true when every section was read.
bool SaveAndReload(const std::string& folder);

// Null when the pools hold: every unit in use stands in its territory's defenders or invaders
// and names live cargo that names it back, the free unit and building lists hold exactly the
// records not in use (and those are clean), every used building stands in a real territory,
// identifiers in use are unique, the references records hold stay inside their tables, and
// every tile's building is a live one of that territory. Otherwise what broke.
const char* PoolFault();
