// The network session as the rest of the game uses it: choosing a connection, hosting and
// joining a game, taking in received commands, the saved-game transfer, the per-turn state check
// and leaving a network game.
#pragma once
#include <cstdint>

#include "platform/messages.h"

struct tagGameCRCList;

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

// Drop-out and master hand-over state, cleared by the game reset.
extern int inDropOut;
extern int newMasterReady;
extern int newMasterFinished;
void ClearMasterHandOver();
