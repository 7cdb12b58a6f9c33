// The saved-game file: header, general block, planet record and the sections that follow them,
// each with one writer and one reader. The same bytes serve single-player and network saves,
// scenarios, the demonstration game, the master's game transfer and the per-turn check file.
//
// Every writer and reader returns 1 on success and 0 on a failed or short transfer (or, for a
// reader, a value outside the tables it fills), except GetHeader, which returns a
// READ_HEADER_VALUES value. Files are always written as the current family at version 34.
#pragma once
#include <cstdint>

#include "engine/state/player_record.h"
#include "engine/state/save_records.h"
#include "engine/state/world_records.h"
#include "platform/files.h"

// Version families, told apart by the identification text of the header.
enum KEST_VERSIONS : int32_t {
  PRERELEASE_S = 0,
  PRERELEASE_T = 1,
  PRERELEASE_U = 2,
  PRERELEASE_V = 3,
  PRERELEASE_X = 4,
  dvCurrentVersion = PRERELEASE_X,
};

enum READ_HEADER_VALUES : int32_t {
  HEADER_SUCCESS = 0,
  HEADER_NEWER_VERSION = 1,
  HEADER_GENERIC_FAILURE = 2,
};

// The program's own file version number.
inline constexpr int32_t SAVE_FILE_VERSION = 34;

// Identification texts: 87 characters and a terminating zero.
extern const char KESTRANE_ID[88];
extern const char KESTRANE_ID_S[88];
extern const char KESTRANE_ID_T[88];
extern const char KESTRANE_ID_U[88];
extern const char KESTRANE_ID_V[88];

// Values of the general block that no other module keeps: the turn seed (drawn anew by each
// save outside a network game) and the chat address setting.
extern int32_t turnSeed;
extern int32_t sendTo;

// Family and file version of the file being read.
extern KEST_VERSIONS dvKestraneFileVersion;
extern int32_t iFileVersionNumber;
// The local human the general block of the file being read names (set by GetGenData whether or
// not the load takes that seat over): the research-queue list of the seats section is his.
extern int32_t fileLocalHumanPlayer;
// The number of event records the general block announces (set by GetGenData); section 8 reads
// that many. The log's own count, numEvents, only ever counts the entries it holds.
extern int32_t fileNumEvents;

// --- header, general block, planet record ------------------------------------------------------
int WriteHeader(plat::HANDLE hSaveFile);
int PutHeader(plat::HANDLE hSaveFile);
// Reads and identifies the header; HEADER_SUCCESS sets *pdvVersion to the family.
READ_HEADER_VALUES ReadHeader(plat::HANDLE hSaveFile, SAVE_HEADER* pHeader,
                              KEST_VERSIONS* pdvVersion);
// ReadHeader, then dvKestraneFileVersion and iFileVersionNumber from it.
READ_HEADER_VALUES GetHeader(plat::HANDLE hSaveFile);

int WriteGenData(plat::HANDLE hSaveFile, const SAVE_GEN_DATA& gdData);
int PutGenData(plat::HANDLE hSaveFile);
// Reads the general block as the family and version lay it out, with the defaults of the
// fields an older block lacks.
int ReadGenData(plat::HANDLE hSaveFile, SAVE_GEN_DATA* pgdData, int32_t fileVersion,
                KEST_VERSIONS family);
// 1 when the values of a general block that bound loops or index tables are in range: seats in
// play 1..7, local human 0..6, victory type, ability rule, events >= 0, continents 0..32,
// campaign game 0..42. ReadGenData does not check; GetGenData does.
int ValidGenData(const SAVE_GEN_DATA& gdData);
// ReadGenData, checks, copies to the globals (localHumanPlayer only with resetNet) and applies
// the campaign features.
int GetGenData(plat::HANDLE hSaveFile, int resetNet);

int WriteWorld(plat::HANDLE hSaveFile, const WORLD& stWorld);
int PutWorld(plat::HANDLE hSaveFile);
// Refuses a map outside 1..40 by 1..40 tiles, a territory count outside 1..111 and a planet
// type outside the planet table.
int ReadWorld(plat::HANDLE hSaveFile, WORLD* stWorld);
int GetWorld(plat::HANDLE hSaveFile);

// --- the other sections, in file order --------------------------------------------------------
// Reads the seat array of section 4 into seats (for the oldest families, the first of its
// seatsInPlay copies) and checks every record: race, controller, home territory (at most
// numTerritories), research project, and a name that ends within its field. Touches no global.
int ReadSeatRecords(plat::HANDLE hSaveFile, int seatsInPlay, KEST_VERSIONS family,
                    int numTerritories, PLAYER seats[NUM_SEATS]);
int WritePlayers(plat::HANDLE hSaveFile);
int ReadPlayers(plat::HANDLE hSaveFile);
int WriteAbilities(plat::HANDLE hSaveFile);
int ReadAbilities(plat::HANDLE hSaveFile);
int WriteTech(plat::HANDLE hSaveFile);
int ReadTech(plat::HANDLE hSaveFile);
int WriteJobs(plat::HANDLE hSaveFile);
int ReadJobs(plat::HANDLE hSaveFile);
int WriteEvents(plat::HANDLE hSaveFile);
int ReadEvents(plat::HANDLE hSaveFile);
int WriteMap(plat::HANDLE hSaveFile);
int ReadMap(plat::HANDLE hSaveFile);
int WriteBuildings(plat::HANDLE hSaveFile);
int ReadBuildings(plat::HANDLE hSaveFile);
int WriteArmies(plat::HANDLE hSaveFile);
int ReadArmies(plat::HANDLE hSaveFile);
int WriteTerritories(plat::HANDLE hSaveFile);
int ReadTerritories(plat::HANDLE hSaveFile);
int WriteAI(plat::HANDLE hSaveFile);
// With resetNet (a local load) also settles the seats: the saved local human keeps the
// machine, other human seats become computer players.
int ReadAI(plat::HANDLE hSaveFile, int resetNet);
int WriteRandomEvent(plat::HANDLE hSaveFile);
int ReadRandomEvent(plat::HANDLE hSaveFile);
int WriteScore(plat::HANDLE hSaveFile);
int ReadScore(plat::HANDLE hSaveFile);

// Task-force destinations as territory numbers (before writing) and back to references.
void ReplaceTFTerritoriesWithNumbers();
void ReplaceTFNumbersWithTerritories();

// Writes every section in file order; 1 when all were written.
int WriteAllSections(plat::HANDLE hSaveFile);
// Reads every section after the header in file order, stopping at the first failure; 1 when
// all were read.
int ReadAllSections(plat::HANDLE hSaveFile, int resetNet);
