// The common open-file dialog, on the dialog host (dialogs.h): a list of the current folder's
// folders and of its files that match the chosen filter, ".." to go up, a name field, the filter
// choices, OK and Cancel. A folder is opened by a double click (or by typing its name and OK); a
// file is chosen by a double click, or by selecting or typing it and OK. The folder the dialog
// was left in is kept for the next call that names no initial folder. Names are in the game's
// form (backslash separators; a forward slash typed is taken as one).
#pragma once

#include <cstdint>

#include "platform/windows.h"

namespace plat {

// Flags of OPENFILENAMEA.
constexpr uint32_t OFN_READONLY = 0x00000001;
constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
constexpr uint32_t OFN_NOCHANGEDIR = 0x00000008;
constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;

// CommDlgExtendedError answers.
constexpr uint32_t CDERR_STRUCTSIZE = 0x0001;
constexpr uint32_t CDERR_INITIALIZATION = 0x0002;
constexpr uint32_t FNERR_BUFFERTOOSMALL = 0x3003;

// The controls of the dialog, for scripts and tests that drive it.
constexpr int kOpenFileNameEdit = 1152;
constexpr int kOpenFileList = 1120;
constexpr int kOpenFileFilterList = 1136;
constexpr int kOpenFileFolderText = 1088;

struct OPENFILENAMEA {
  uint32_t lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of strings, description then pattern ("*.SAV"; several joined by ';'), each ending
  // in a NUL, the list ending in an extra NUL. Null: every file.
  const char* lpstrFilter;
  char* lpstrCustomFilter;  // ignored
  uint32_t nMaxCustFilter;
  uint32_t nFilterIndex;  // 1 for the first pair (0 is taken as 1); the choice made comes back
  // In: the name first offered (may be empty). Out: the chosen path, folder and name.
  char* lpstrFile;
  uint32_t nMaxFile;
  char* lpstrFileTitle;  // out, may be null: the name without the folder
  uint32_t nMaxFileTitle;
  const char* lpstrInitialDir;  // null: the folder kept from the last call, else the current one
  const char* lpstrTitle;       // null: "Open"
  uint32_t Flags;
  uint16_t nFileOffset;     // out: where the name starts in lpstrFile
  uint16_t nFileExtension;  // out: where the extension starts (after the dot), 0 for none
  const char* lpstrDefExt;  // added (with a dot) to a typed name that has no extension
  LPARAM lCustData;
  void* lpfnHook;
  const char* lpTemplateName;
};

// Runs the dialog modally over hwndOwner. True with the path in lpstrFile when a file was chosen;
// false when cancelled (CommDlgExtendedError 0) or on a fault: a wrong lStructSize or no file
// buffer (CDERR_STRUCTSIZE, CDERR_INITIALIZATION), a dialog that cannot be made
// (CDERR_INITIALIZATION), a path longer than nMaxFile - 1 (FNERR_BUFFERTOOSMALL, lpstrFile
// unchanged).
bool GetOpenFileNameA(OPENFILENAMEA* ofn);
// The fault of the last call on this thread (0: none, or cancelled).
uint32_t CommDlgExtendedError();

}  // namespace plat
