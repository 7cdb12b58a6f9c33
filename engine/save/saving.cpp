/*
 * Saves the running game to disk and supplies the names, folders and message texts this needs.
 * SaveGame drives the path: it reseeds the random sequence, resets a scenario when worldGen is
 * set, settles the target name, then hands WriteAllSections to WriteReplacing and loops if the
 * player wants another try. Seeds, turn count and event log are globals, so a save can change the
 * running game as well as the disk, even when it is then cancelled.
 */
#include "engine/save/saving.h"

#include <cstdio>
#include <string>

#include "ai/ai_services.h"
#include "commands/command_layer.h"
#include "engine/game/assertion.h"
#include "engine/game/random.h"
#include "engine/game/victory.h"
#include "engine/save/replacing_write.h"
#include "engine/save/saved_game_format.h"
#include "engine/game/message_pump.h"
#include "engine/state/globals.h"
#include "platform/common_dialogs.h"
#include "platform/error_codes.h"
#include "platform/files.h"
#include "screens/event_log.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"
#include "platform/state_reset.h"

const char* const SZ_FILEIO[FIO_MESSAGE_COUNT] = {
    "Save Game Error",
    "Unable to save current game.\nWould you like to try again?",
    "Could not open file %s.",
    "Load Game Error",
    "%s is not a valid saved game.  Unable to load game.",
    "%s is corrupt.  Unable to load game.",
    ("This scenario map does not have enough shrines to complete the ALTAR STRIFE victory "
     "condition. Are you sure you want to save?"),
    "%s is a savefile from a newer version of kestrane. Unable to load game.",
    "Delete Saved Game",
    "Are you sure you want to delete '%s'?",
    "Save Game",
    "'%s' already exists.  Do you want to overwrite it?",
};

// Indexed by race, so the order must follow the race numbers; GetFileName checks for 0..6 before
// it looks here.
const char* const szRaceAbbr[7] = {"ChCht", "Cyth", "Human", "Maug", "ReLu", "Tarth", "UvMsk"};

int32_t newGameLoaded = 0;

namespace {

constexpr int kStyleOkCancel = 24;
constexpr int kFileNameSize = 280;

bool InNetworkGame() { return netGameStarted != 0; }

// The scenario editor saves a starting position: computer players start afresh, the turn count
// and the log begin again. Returns false when the player declines to save a scenario that has
// too few shrines for its victory condition.
bool PrepareScenarioForSaving() {
  for (int p = 0; p < NUM_SEATS; ++p) {
    if (p == localHumanPlayer) continue;
    InitAIData(p);
    inBook[p] = 0;
  }
  InitAIFeelings();
  gameTurn = 1;
  DoClearEventLog();
  if (gameVictoryType == ALTAR_STRIFE) {
    CountCities();
    // The question comes after the resets above, so declining stops the save but does not bring
    // back the old turn count, event log or computer-player data.
    if (totalShrinesOnWorld < numShrinesToWin &&
        UserMessage(SZ_FILEIO[FIO_SAVE_ERROR_TITLE], SZ_FILEIO[FIO_TOO_FEW_SHRINES],
                    kStyleOkCancel, nullptr, 0) != 1) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool EnsureSaveFolders() {
  bool ok = true;
  for (const char* folder :
       {SINGLE_SAVE_FOLDER, NETWORK_SAVE_FOLDER, CAMPAIGN_SAVE_FOLDER, CUSTOM_SAVE_FOLDER}) {
    const uint32_t attributes = plat::GetFileAttributesA(folder);
    // A missing path must be ruled out first: INVALID_FILE_ATTRIBUTES has all its bits set, so the
    // directory test alone would pass for it.
    if (attributes != plat::INVALID_FILE_ATTRIBUTES &&
        (attributes & plat::FILE_ATTRIBUTE_DIRECTORY) != 0) {
      continue;
    }
    if (!plat::CreateDirectoryA(folder, nullptr) &&
        plat::GetLastError() != plat::ERROR_ALREADY_EXISTS) {
      // The loop carries on after a failure, so one folder that cannot be made does not keep the
      // others from being tried.
      ok = false;
    }
  }
  return ok;
}

void GetBackupName(char* out, int size) {
  const char* folder = SINGLE_SAVE_FOLDER;
  const char* extension = SINGLE_SAVE_EXTENSION;
  // A campaign is tested first and so wins over a network game. Outside both, the result is
  // "saves\Backup!.SAV"; the name is fixed for each kind, so a later backup of that kind goes to
  // the same path.
  if (CampaignGameNumber != 0) {
    folder = CAMPAIGN_SAVE_FOLDER;
    extension = SCENARIO_EXTENSION;
  } else if (InNetworkGame()) {
    folder = NETWORK_SAVE_FOLDER;
    extension = NETWORK_SAVE_EXTENSION;
  }
  std::snprintf(out, static_cast<size_t>(size), "%sBackup!%s", folder, extension);
}

void StartSavedRandomSequence() {
  if (InNetworkGame()) return;
  turnSeed = MyRandom(10000);
  SendReseed(turnSeed);
}

int SaveGame(const char* name, int retry, int backup) {
  std::string target;  // the dialog's buffer is reused by later calls
  bool named = false;
  // A retry repeats the whole save under the same name, without a backup.
  for (;; backup = 0) {
    // Inside the loop, so a retry draws a fresh seed and, for a scenario, can ask the shrine
    // question again.
    StartSavedRandomSequence();
    if (worldGen && !PrepareScenarioForSaving()) return 0;

    // Only the first pass settles the name; a retry keeps the copy in target and does not reopen
    // the dialog.
    if (!named) {
      if (name == nullptr) name = GetFileName(1);
      if (name == nullptr) return 0;
      target = name;
      named = true;
    }

    KASSERT(CampaignGameNumber == 0 || allowAlliances != 0);

    EnsureSaveFolders();
    char backupName[kFileNameSize];
    // Filled only when a backup is wanted; otherwise the buffer stays uninitialised and the call
    // below passes null in its place.
    if (backup) GetBackupName(backupName, sizeof(backupName));
    if (WriteReplacing(target.c_str(), backup ? backupName : nullptr,
                       [](plat::HANDLE h) { return WriteAllSections(h) == 1; })) {
      return 1;
    }
    // Without retry the test ends here and no message is shown. With it, an answer other than 1
    // gives up.
    if (!retry || UserMessage(SZ_FILEIO[FIO_SAVE_ERROR_TITLE], SZ_FILEIO[FIO_SAVE_RETRY],
                              kStyleOkCancel, nullptr, 0) != 1) {
      return 0;
    }
  }
}

namespace {
// The open-file dialog's buffers: the chosen path and its name alone.
char szFile[280];
char szFileTitle[280];
}  // namespace

const char* GetFileName(int isSave) {
  if (!isSave) {
    // The list of filter pairs ends at two null characters: the last \0 written here and the one
    // the literal adds itself.
    static const char kFilter[] = "Kestrane 2 Saved Games (*.SAV)\0*.SAV\0All Files (*.*)\0*.*\0";
    // The dialog takes the text in lpstrFile as its initial file name, so the last choice is
    // cleared first.
    szFile[0] = '\0';
    szFileTitle[0] = '\0';
    plat::OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hMainWnd;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof szFile;
    ofn.lpstrFileTitle = szFileTitle;
    ofn.nMaxFileTitle = sizeof szFileTitle;
    ofn.Flags = plat::OFN_OVERWRITEPROMPT | plat::OFN_NOCHANGEDIR;
    ofn.lpstrDefExt = "SAV";
    return plat::GetOpenFileNameA(&ofn) ? szFile : nullptr;
  }
  EnsureSaveFolders();
  char defaultName[32];
  const char* offered = nullptr;
  if (localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS) {
    const int race = player[localHumanPlayer].race;
    if (race >= 0 && race < 7) {
      // Pads the turn to at least three digits: race 4 on turn 7 gives "ReLu007", on turn 1200
      // "ReLu1200". With no valid seat or race, offered stays null.
      std::snprintf(defaultName, sizeof(defaultName), "%s%03d", szRaceAbbr[race], gameTurn);
      offered = defaultName;
    }
  }
  int isMap = 0;
  return RunSaveGameDialog(offered, &isMap);
}

KESTRANE_STATE_RESET(kResetState, [] {
  newGameLoaded = 0;
  szFile[0] = szFileTitle[0] = '\0';
});
