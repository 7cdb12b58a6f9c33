// The save and load screens.
#include "screens/save_load.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "gamelib/res/resource_library.h"
#include "commands/network_services.h"
#include "engine/game/game_setup.h"
#include "engine/game/headless_hooks.h"
#include "engine/save/loading.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "gamelib/ui/list_box.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/smenu_polling.h"
#include "platform/files.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

namespace {

constexpr uint32_t kSaveTemplate = KVLibCode('D', '0', '2', '2');
constexpr uint32_t kLoadTemplate = KVLibCode('D', '0', '2', '3');

constexpr const char* kDefaultCampaignFolder = "campaign\\";
constexpr const char* kDefaultSaveName = "MyGame";
// The longest caption the load screen copies from a kind's label, with its terminator: at opening,
// and when a kind is chosen.
constexpr size_t kOpeningCaptionSize = 256;
constexpr size_t kChosenCaptionSize = 260;

// The setup state the load screen answers when nothing was loaded.
constexpr int kLoadBack = DLG_TYPE;

char campaignFolder[kSavePathSize] = "campaign\\";

InterfaceScreen& SaveScreen() {
  static InterfaceScreen screen;
  return screen;
}
InterfaceScreen& LoadScreen() {
  static InterfaceScreen screen;
  return screen;
}

// The save screen's state.
struct SaveState {
  char defaultPath[kSavePathSize] = {};  // the folder in use
  char extension[5] = {};
  char selectedFile[kSavePathSize] = {};
  int bMap = 0;
  int drewBackground = 0;
};
SaveState save;

// The load screen's state.
struct LoadState {
  char defaultPath[kSavePathSize] = {};
  char extension[5] = {};
  char selectedFile[kSavePathSize] = {};
  int gameType = SAVED_SINGLE;
  int drewBackground = 0;
  // A double click on the list is waiting for its release.
  bool doubleClickPending = false;
};
LoadState load;

void SetFolder(char (&path)[kSavePathSize], char (&extension)[5], const char* folder, const char* ext) {
  std::snprintf(path, sizeof path, "%s", folder);
  std::snprintf(extension, sizeof extension, "%s", ext);
}

void SetItemText(SMenu* menu, int32_t id, const char* text) {
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text));
}

void Grey(SMenu* menu, int32_t id, bool grey) {
  SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_DISABLE, grey ? 1 : 0, 0);
}

void Check(SMenu* menu, int32_t id) { SendSMenuItemMessage(menu, id, SM_BY_ID, SMM_CHECK, 1, 0); }

// An item's text, or "" for none.
const char* ItemText(SMenu* menu, int32_t id) {
  const SMenuItem* item = FindSMenuItemID(menu, id);
  return item != nullptr && item->itemText != nullptr ? item->itemText : "";
}

bool EndsWithNoCase(const char* s, size_t len, const char* tail) {
  const size_t n = std::strlen(tail);
  if (n > len) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(s[len - n + i])) != std::toupper(static_cast<unsigned char>(tail[i])))
      return false;
  }
  return true;
}

// The start background behind a screen that opens while something else is current; 1 when this
// screen opened it (and so closes it again).
int OpenBackgroundIfNeeded() {
  if (curDialog == DLG_GAMESTART_BG) return 0;
  if (InitGameStartBG() == 0) return 0;
  DrawGameStartBG();
  return 1;
}

// Opens the save or load screen over the start background (opened first when not up);
// drewBackground keeps whether it was opened here. When the screen does not open, the background
// opened here is closed again and the answer is 0.
int OpenOverBackground(InterfaceScreen& screen, DIALOG_TYPE number, uint32_t templateId, int& drewBackground) {
  drewBackground = OpenBackgroundIfNeeded();
  if (screen.Open(number, templateId, &kSaveLoadRect)) return 1;
  if (drewBackground) CloseGameStartBG();
  drewBackground = 0;
  return 0;
}

// Closes the screen and the background opened with it.
void CloseOverBackground(InterfaceScreen& screen, int& drewBackground) {
  screen.Close(InterfaceScreen::Redraw::kPlayFirst);
  if (drewBackground) CloseGameStartBG();
  drewBackground = 0;
}

// Fills the list with the names (without folder and extension) of the folder's files of the
// extension, in the order the folder gives them, and links the scroll bar. The folder is made
// when missing. Returns the number of entries.
int PopulateFileList(SMenu* menu, const char* folder, const char* extension) {
  SMenuItem* list = FindSMenuItemID(menu, SAVE_LIST);
  if (list == nullptr) return 0;
  if (plat::GetFileAttributesA(folder) == plat::INVALID_FILE_ATTRIBUTES) plat::CreateDirectoryA(folder, nullptr);
  while (SendItemMessage(list, SMM_SUB_COUNT, 0, 0) > 0) SMenuListRemove(menu, list, 0);
  list->viewIndex = 0;

  char pattern[kSavePathSize + 8];
  std::snprintf(pattern, sizeof pattern, "%s*%s", folder, extension);
  int count = 0;
  plat::WIN32_FIND_DATAA found{};
  if (plat::FindHandle find = plat::FindFirstFileA(pattern, &found)) {
    do {
      if (found.dwFileAttributes & plat::FILE_ATTRIBUTE_DIRECTORY) continue;
      const size_t len = strnlen(found.cFileName, sizeof found.cFileName);
      if (len >= sizeof found.cFileName || !EndsWithNoCase(found.cFileName, len, extension)) continue;
      std::string name(found.cFileName, len - std::strlen(extension));
      // A file whose name could not be typed back (or would not fit a path) is not offered: every
      // row can be loaded, saved over and deleted.
      char path[kSavePathSize];
      if (!MakeSavePath(folder, name.c_str(), extension, path, sizeof path)) continue;
      SMenuItem_ListItem* entry = SMenuListAppend(list);
      if (entry == nullptr) break;
      SetSMenuListEntryValue(entry, 0, reinterpret_cast<intptr_t>(name.c_str()));
      ++count;
    } while (plat::FindNextFileA(find, &found));
    plat::FindClose(find);
  }
  SendItemMessage(list, SMM_INVALIDATE, 0, 0);
  SendSMenuItemMessage(menu, SAVE_LIST, SM_BY_ID, SMM_LINK, SAVE_SCROLL, SM_BY_ID);
  SendItemMessage(list, SMM_UPDATE_LINK, 0, 0);
  return count;
}

// The text of list entry `index` into out; false when there is no such entry or it does not fit.
bool EntryText(SMenu* menu, int32_t index, char* out, int32_t size) {
  out[0] = '\0';
  const int32_t count = SendSMenuItemMessage(menu, SAVE_LIST, SM_BY_ID, SMM_SUB_COUNT, 0, 0);
  if (index < 0 || index >= count) return false;
  return SendSMenuItemMessage(menu, SAVE_LIST, SM_BY_ID, SMM_SUB_GET_TEXT, index, reinterpret_cast<intptr_t>(out)) != 0 &&
         static_cast<int32_t>(std::strlen(out)) < size;
}

// A question with OK and Cancel: true for OK.
bool Ask(int title, int question, const char* name) {
  char text[kSavePathSize + 96];
  std::snprintf(text, sizeof text, SZ_FILEIO[question], name);
  return UserMessage(SZ_FILEIO[title], text, 24, nullptr, 0) == 1;
}

// The base name of a path: after its last separator, up to its last dot.
std::string BaseName(const char* path) {
  std::string s = path != nullptr ? path : "";
  const size_t slash = s.find_last_of("\\/:");
  if (slash != std::string::npos) s.erase(0, slash + 1);
  const size_t dot = s.rfind('.');
  if (dot != std::string::npos && dot > 0) s.erase(dot);
  return s;
}

}  // namespace

// --- names --------------------------------------------------------------------------------------

const char* CampaignFolder() { return campaignFolder; }

bool SetCampaignFolder(const char* folder) {
  if (folder == nullptr || *folder == '\0') {
    std::snprintf(campaignFolder, sizeof campaignFolder, "%s", kDefaultCampaignFolder);
    return true;
  }
  const size_t len = std::strlen(folder);
  const bool separated = folder[len - 1] == '\\' || folder[len - 1] == '/';
  // Room is left for a name and an extension behind the folder.
  if (len + (separated ? 0 : 1) + 8 >= sizeof campaignFolder) return false;
  std::snprintf(campaignFolder, sizeof campaignFolder, "%s%s", folder, separated ? "" : "\\");
  return true;
}

bool SaveNameAccepted(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  if (std::strstr(name, "..") != nullptr) return false;
  for (const char* p = name; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) return false;
    if (std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  return true;
}

bool MakeSavePath(const char* folder, const char* name, const char* extension, char* out, size_t size) {
  if (out == nullptr || size == 0) return false;
  out[0] = '\0';
  if (folder == nullptr || extension == nullptr || !SaveNameAccepted(name)) return false;
  const int n = std::snprintf(out, size, "%s%s%s", folder, name, extension);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    out[0] = '\0';
    return false;
  }
  return true;
}

// --- the save screen ------------------------------------------------------------------------------

SMenu* SaveGameMenu() { return SaveScreen().menu(); }
const char* SaveGameFile() { return save.selectedFile; }
const char* SaveGameFolder() { return save.defaultPath; }
const char* SaveGameExtension() { return save.extension; }
int SaveGameIsMap() { return save.bMap; }

int32_t SaveGameListProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  const int32_t answer = DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
  if (message == SMM_SUB_CHANGED && lParam != 0) {
    SMenu* menu = GetSMenuItemParent(item);
    char text[kSavePathSize];
    if (EntryText(menu, iParam, text, sizeof text)) SetItemText(menu, SAVE_NAME, text);
  }
  return answer;
}

namespace {

void RefillSaveList(SMenu* menu) {
  const int found = PopulateFileList(menu, save.defaultPath, save.extension);
  Grey(menu, SAVE_SAVE, false);
  Grey(menu, SAVE_DELETE, found == 0);
}

}  // namespace

int InitSaveGame(const char* defaultFilename) {
  InterfaceScreen& screen = SaveScreen();
  if (!OpenOverBackground(screen, DLG_SAVE_GAME, kSaveTemplate, save.drewBackground)) return 0;
  SMenu* menu = screen.menu();
  save.bMap = 0;
  if (worldGen != 0) {
    Check(menu, SAVE_SCENARIO);
    SetFolder(save.defaultPath, save.extension, CUSTOM_SAVE_FOLDER, SCENARIO_EXTENSION);
  } else {
    for (int32_t id = SAVE_SCENARIO; id <= SAVE_MAP_CAPTION; ++id) Grey(menu, id, true);
    if (netGameStarted != 0) SetFolder(save.defaultPath, save.extension, NETWORK_SAVE_FOLDER, NETWORK_SAVE_EXTENSION);
    else SetFolder(save.defaultPath, save.extension, SINGLE_SAVE_FOLDER, SINGLE_SAVE_EXTENSION);
  }
  SendSMenuItemMessage(menu, SAVE_LIST, SM_BY_ID, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&SaveGameListProc));
  RefillSaveList(menu);

  std::string name = BaseName(defaultFilename);
  if (!MakeSavePath(save.defaultPath, name.c_str(), save.extension, save.selectedFile, sizeof save.selectedFile)) {
    name = kDefaultSaveName;
    MakeSavePath(save.defaultPath, name.c_str(), save.extension, save.selectedFile, sizeof save.selectedFile);
  }
  SetItemText(menu, SAVE_NAME, name.c_str());
  if (SMenuItem* field = FindSMenuItemID(menu, SAVE_NAME)) {
    ActivateSMenuItem(field);
    SendItemMessage(field, SMM_SUB_SELECT_RANGE, 4, 0);
  }
  InvalidateSaveGame();
  return 1;
}

void DrawSaveGame() {
  if (SaveScreen().IsOpen()) SaveScreen().Draw();
}

void InvalidateSaveGame() {
  if (SaveScreen().IsOpen()) InvalidateInterfaceRect(&kSaveLoadRect);
}

void DisableSaveGame(bool flag) { SaveScreen().Disable(flag); }

void CloseSaveGame() {
  if (SaveScreen().IsOpen()) CloseOverBackground(SaveScreen(), save.drewBackground);
}

int CheckSaveGame() {
  InterfaceScreen& screen = SaveScreen();
  const int item = screen.Poll(DrawSaveGame);
  if (item == 0 || !screen.IsOpen()) return 0;
  SMenu* menu = screen.menu();
  switch (item) {
    case SAVE_SAVE: {
      // A name that is empty, not a plain file name or too long for a path saves nothing.
      char path[kSavePathSize];
      const std::string name = ItemText(menu, SAVE_NAME);
      if (!MakeSavePath(save.defaultPath, name.c_str(), save.extension, path, sizeof path)) return 0;
      std::memcpy(save.selectedFile, path, sizeof path);
      if (plat::GetFileAttributesA(path) != plat::INVALID_FILE_ATTRIBUTES &&
          !Ask(FIO_SAVE_TITLE, FIO_OVERWRITE_QUESTION, name.c_str())) {
        return 0;
      }
      CloseSaveGame();
      return SAVE_SAVE;
    }
    case SAVE_DELETE: {
      char path[kSavePathSize];
      const std::string name = ItemText(menu, SAVE_NAME);
      if (!MakeSavePath(save.defaultPath, name.c_str(), save.extension, path, sizeof path)) return 0;
      if (plat::GetFileAttributesA(path) == plat::INVALID_FILE_ATTRIBUTES) return 0;
      std::memcpy(save.selectedFile, path, sizeof path);
      if (Ask(FIO_DELETE_TITLE, FIO_DELETE_QUESTION, name.c_str())) {
        plat::DeleteFileA(path);
        if (SaveScreen().IsOpen()) RefillSaveList(screen.menu());
      }
      return 0;
    }
    case SAVE_CANCEL:
      CloseSaveGame();
      return SAVE_CANCEL;
    case SAVE_SCENARIO:
      save.bMap = 0;
      SetFolder(save.defaultPath, save.extension, CUSTOM_SAVE_FOLDER, SCENARIO_EXTENSION);
      RefillSaveList(menu);
      return 0;
    case SAVE_MAP:
      save.bMap = 1;
      SetFolder(save.defaultPath, save.extension, kMapFolder, kMapExtension);
      RefillSaveList(menu);
      return 0;
    default: return 0;
  }
}

namespace {
const char* saveOffered = nullptr;
int InitSaveForRun() { return InitSaveGame(saveOffered); }
}  // namespace

char* RunSaveGameDialog(const char* name, int* isMap) {
  if (isMap != nullptr) *isMap = 0;
  // A headless driver answers in the screen's place; its answer is kept until the next call.
  if (gameHooks.saveGameDialog) {
    const char* chosen = gameHooks.saveGameDialog(name, isMap);
    if (chosen == nullptr) return nullptr;
    std::snprintf(save.selectedFile, sizeof save.selectedFile, "%s", chosen);
    return save.selectedFile;
  }
  saveOffered = name;
  const int answer = RunInterfaceScreen(InitSaveForRun, DrawSaveGame, CheckSaveGame, CloseSaveGame, SAVE_CANCEL);
  saveOffered = nullptr;
  if (answer != SAVE_SAVE) return nullptr;
  if (isMap != nullptr) *isMap = save.bMap;
  return save.selectedFile;
}

// --- the load screen ------------------------------------------------------------------------------

SMenu* LoadGameMenu() { return LoadScreen().menu(); }
const char* LoadGameFile() { return load.selectedFile; }
const char* LoadGameFolder() { return load.defaultPath; }
const char* LoadGameExtension() { return load.extension; }
int LoadGameKind() { return load.gameType; }

int32_t LoadGameListProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam) {
  SMenu* menu = GetSMenuItemParent(item);
  if (message == SMM_PRESS) {
    const auto* press = reinterpret_cast<const SMPressInfo*>(lParam);
    if (press != nullptr && (press->button & 0x10) != 0) {
      const SMenuItem* loadButton = FindSMenuItemID(menu, LOAD_LOAD);
      if (loadButton != nullptr && (loadButton->flags & SM_FLAG_DISABLED) == 0) {
        load.doubleClickPending = true;
        SendSMenuItemMessage(menu, LOAD_LOAD, SM_BY_ID, SMM_HIGHLIGHT, 1, 0);
      }
    }
  } else if (message == SMM_RELEASE && load.doubleClickPending) {
    load.doubleClickPending = false;
    SendSMenuItemMessage(menu, LOAD_LOAD, SM_BY_ID, SMM_HIGHLIGHT, 0, 0);
    // Let go over the list: the menu answers Load.
    if (menu != nullptr && menu->poll.mouseOverItem == item->index + 1) SetSMenuReturnID(menu, LOAD_LOAD);
  }
  return DefaultSMenuItemMessageHandler(item, message, iParam, lParam);
}

namespace {

struct KindPlace {
  const char* folder;
  const char* extension;
};

KindPlace KindFolder(int kind) {
  switch (kind) {
    case SAVED_CAMPAIGN: return {campaignFolder, SCENARIO_EXTENSION};
    case SAVED_NETWORK: return {NETWORK_SAVE_FOLDER, NETWORK_SAVE_EXTENSION};
    case SAVED_CUSTOM: return {CUSTOM_SAVE_FOLDER, SCENARIO_EXTENSION};
    default: return {SINGLE_SAVE_FOLDER, SINGLE_SAVE_EXTENSION};
  }
}

// Lists the kind's folder under its label (cut to captionSize - 1 characters); the number of
// entries. No entry is selected.
int ChooseLoadKind(SMenu* menu, int kind, size_t captionSize) {
  const KindPlace place = KindFolder(kind);
  SetFolder(load.defaultPath, load.extension, place.folder, place.extension);
  char caption[kChosenCaptionSize];
  std::snprintf(caption, captionSize < sizeof caption ? captionSize : sizeof caption, "%s",
                ItemText(menu, LOAD_SINGLE + kind));
  SetItemText(menu, LOAD_CAPTION, caption);
  const int found = PopulateFileList(menu, load.defaultPath, load.extension);
  Grey(menu, LOAD_LOAD, found == 0);
  load.gameType = kind;
  return found;
}

}  // namespace

int InitLoadGame() {
  load.doubleClickPending = false;
  InterfaceScreen& screen = LoadScreen();
  if (!OpenOverBackground(screen, DLG_LOAD_GAME, kLoadTemplate, load.drewBackground)) return 0;
  SMenu* menu = screen.menu();
  SendSMenuItemMessage(menu, LOAD_LIST, SM_BY_ID, SMM_SET_PROC, 0, reinterpret_cast<intptr_t>(&LoadGameListProc));
  if (worldGen != 0) {
    Grey(menu, LOAD_CAMPAIGN, true);
    Grey(menu, LOAD_NETWORK, true);
  }
  const int kind = netGameStarted != 0 ? SAVED_NETWORK : SAVED_SINGLE;
  Check(menu, LOAD_SINGLE + kind);
  // The first saved game is selected on opening only; after a change of kind the player picks one.
  if (ChooseLoadKind(menu, kind, kOpeningCaptionSize) > 0)
    SendSMenuItemMessage(menu, LOAD_LIST, SM_BY_ID, SMM_SUB_SELECT, 0, 0);
  InvalidateLoadGame();
  return 1;
}

void DrawLoadGame() {
  if (LoadScreen().IsOpen()) LoadScreen().Draw();
}

void InvalidateLoadGame() {
  if (LoadScreen().IsOpen()) InvalidateInterfaceRect(&kSaveLoadRect);
}

void DisableLoadGame(bool flag) { LoadScreen().Disable(flag); }

void CloseLoadGame() {
  if (!LoadScreen().IsOpen()) return;
  load.doubleClickPending = false;
  CloseOverBackground(LoadScreen(), load.drewBackground);
}

int CheckLoadGame() {
  InterfaceScreen& screen = LoadScreen();
  const int item = screen.Poll(DrawLoadGame);
  if (item == 0 || !screen.IsOpen()) return 0;
  SMenu* menu = screen.menu();
  switch (item) {
    case LOAD_LOAD: {
      // Nothing listed or nothing selected: no file to load.
      const int32_t count = SendSMenuItemMessage(menu, LOAD_LIST, SM_BY_ID, SMM_SUB_COUNT, 0, 0);
      const int32_t row = SendSMenuItemMessage(menu, LOAD_LIST, SM_BY_ID, SMM_FIND_SELECTED, 0, 0);
      char name[kSavePathSize];
      if (row < 0 || row >= count || !EntryText(menu, row, name, sizeof name)) return 0;
      char path[kSavePathSize];
      if (!MakeSavePath(load.defaultPath, name, load.extension, path, sizeof path)) return 0;
      std::memcpy(load.selectedFile, path, sizeof path);
      CloseLoadGame();
      return LOAD_LOAD;
    }
    case LOAD_CANCEL:
      CloseLoadGame();
      return LOAD_CANCEL;
    case LOAD_SINGLE:
    case LOAD_CAMPAIGN:
    case LOAD_NETWORK:
    case LOAD_CUSTOM:
      ChooseLoadKind(menu, item - LOAD_SINGLE, kChosenCaptionSize);
      return 0;
    default: return 0;
  }
}

int RunLoadGameDialog() {
  const int answer = RunInterfaceScreen(InitLoadGame, DrawLoadGame, CheckLoadGame, CloseLoadGame, LOAD_CANCEL);
  if (answer != LOAD_LOAD) return kLoadBack;
  if (load.gameType == SAVED_NETWORK) return DoLoadMulti(load.selectedFile);
  DisconnectPlayer(localHumanPlayer, 0);
  if (!DoLoadGameData(load.selectedFile, 1)) return kLoadBack;
  if (curDialog == DLG_SETTLEMENT) curDialog = DLG_WORLD;
  skipGameSetup = 1;
  return DLG_EXIT;
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  SaveScreen().Close();
  LoadScreen().Close();
  save = SaveState{};
  load = LoadState{};
  saveOffered = nullptr;
  std::snprintf(campaignFolder, sizeof campaignFolder, "%s", kDefaultCampaignFolder);
});
