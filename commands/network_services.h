// The network session as the rest of the game uses it: choosing a connection, hosting and
// joining a game, taking in received commands, the saved-game transfer, the per-turn state check
// and leaving a network game.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/state/enums.h"
#include "platform/messages.h"

struct tagGameCRCList;
struct SAVE_HEADER;
struct SAVE_GEN_DATA;
struct WORLD;

// Session number of the hosted network game (from NetMasterGame); carried in every command.
extern int32_t multiGameNumber;

// Hands the network layer the main window, the accelerators and the game values it reads.
void NetInitDLLPtrs();
// Nothing to set up: sends complete when they return.
void InitNetDebugOutput();
// Starts the network library once; the mask of connection kinds found: 1 modem, 2 serial,
// 4 IPX, 8 TCP/IP. 0 when the library cannot start.
int NetTest();
// Selects the first service of kind type; 1 on success, 0 on failure.
int NetInitialize(plat::HWND window, int type);
// Hosts a session of at most 7 players named name; its session number, 0 on failure.
int NetMasterGame(const char* name);
// Joins listed game index and announces this machine to the master.
void NetEnterGame(int index);
// Binds the TCP/IP service to a host address from the launch file; 1 on success.
int NetEnterGameAt(const char* address);
// On the master, closes the hosted game to further machines.
void NetCloseGame();
// Drops the network library's session data if it was started; returns 1.
int NetShutdown();
// On the master, sends the seat assignments and settings to every remote human and marks the
// network game started.
void SendSlaveInfo();
// On the master, chooses a saved game, streams it to the slaves and loads it; 1 on success.
int LoadNetGame();
// Closes a half-received network saved game and its progress box.
void CleanUpNetSave();
// Leaves the network game and goes on alone: this seat becomes the master, the other human
// seats computer players.
void MakeSinglePlayerGame();
// Drops seat who from the network game; surrender non-zero when the local player leaves by
// choice.
void DisconnectPlayer(int who, int surrender);
// On a slave, compares the game state with the master's and takes the resent state where it
// differs; returns 1.
int SynchronizeGame();
// Computes the per-turn checksums of the game state; 1, or 0 when the state could not be written
// and read back.
int CalculateGameCRC(tagGameCRCList* list);

// What the session functions answer until the network library stands, and what they were asked.
// The program keeps the start values (no network found); tests set other answers. Reset with the
// game state.
struct NetworkSessionAnswers {
  int services = 0;     // NetTest's mask
  int initialize = 0;   // NetInitialize
  int masterGame = 0;   // NetMasterGame's session number
  int enterGameAt = 0;  // NetEnterGameAt
  int loadNetGame = 0;  // LoadNetGame
  std::function<void()> onEnterGame;    // run inside NetEnterGame
  std::function<void()> onLoadNetGame;  // run inside LoadNetGame, before it answers
  struct Asked {
    int tests = 0;
    int initializations = 0;
    int initializedType = 0;
    std::string hostedName;
    int enteredGame = -1;
    std::string address;
    int closes = 0;
    int shutdowns = 0;
    int slaveInfos = 0;
    int loads = 0;
  } asked;
};
extern NetworkSessionAnswers networkSessionAnswers;

// Drop-out and master hand-over state, cleared by the game reset.
extern int inDropOut;
extern int newMasterReady;
extern int newMasterFinished;
void ClearMasterHandOver();

// --- the match-making launch file (commands/launch_file.h) ------------------------------------
// Each parser reads its keys in order and stops at the first one that is missing or invalid,
// returning 0; the values read before it stay filled in. 1 when every key was read and valid.

// Section "Meta": file type and version into header; for a saved game or a map file also the
// game name into name (nameSize bytes), for a new game name becomes the empty text.
int ParseProfileHeader(const char* file, SAVE_HEADER* header, char* name, int nameSize);
// Section "Scenario Options": the rules into gen, which is cleared first. The computer skill is
// stored as the key's value plus 2, held to 0..4 (the highest level the key accepts gives 4, as
// does the one below it); 2 when the key was not reached or was invalid.
int ParseProfileGenData(const char* file, SAVE_GEN_DATA* gen);
// Section "World": the planet size class into type; for a custom planet also its size, type and
// terrain mix into world, whose six percentages must add up to 100.
int ParseProfileWorld(const char* file, WORLD* world, WORLD_TYPES* type);
// Section "Startup": the role (1 for "master", else 0), the saved game to load and the master's
// address.
int ParseProfileStartupFields(const char* file, int* role, char* saveFile, int saveFileSize,
                              char* address, int addressSize);
