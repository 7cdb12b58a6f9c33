/*
 * Runs a modal file-open dialog built from the platform's own dialog controls. GetOpenFileNameA
 * turns the caller's structure into an OpenState on its stack, and the dialog procedure works on
 * that state until OK or Cancel ends the dialog. Moving to another folder or filter refills the
 * list, while choosing a file stores its path in `chosen`, which is copied to the caller only
 * after the dialog has closed. Paths are held with backslashes, and an empty folder stands for the
 * current one.
 */
#include "platform/common_dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/path_translation.h"
#include "platform/state_reset.h"

namespace plat {

namespace {

// Kept per thread, so a caller reads the result of its own last dialog call. Zero after a false
// return means the user cancelled.
thread_local uint32_t lastError = 0;

// The folder the last dialog was left in ("" the current folder), in the game's form.
std::string keptFolder;

struct Filter {
  std::string description;
  std::vector<std::string> patterns;
};

// The open dialog's state while it runs.
struct OpenState {
  OPENFILENAMEA* ofn = nullptr;
  std::vector<Filter> filters;
  // Counts from 0, while the caller's nFilterIndex counts from 1.
  size_t filter = 0;
  std::string folder;  // "" or ending in a backslash
  // The list's rows: folders (".." first) then files, as shown.
  std::vector<std::string> rows;
  std::vector<bool> rowIsFolder;
  // The path as folder plus name, set just before the dialog ends with OK.
  std::string chosen;
};

// Later code looks only for backslashes when it splits a path, so text from outside passes through
// here first.
std::string GameForm(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// Reads description and pattern strings in turn. For "Maps\0*.map;*.scn\0\0" the first string
// gives the description, the second is split at the semicolon into two patterns, and the empty
// string after it stops the loop. The result is never empty, so callers can index its first
// element.
std::vector<Filter> ReadFilters(const char* list) {
  std::vector<Filter> filters;
  if (list != nullptr) {
    // Each pair's strings end at their NUL; an empty description ends the list.
    for (const char* p = list; *p != '\0';) {
      Filter f;
      f.description = p;
      p += f.description.size() + 1;
      const std::string patterns = p;
      p += patterns.size() + 1;
      size_t start = 0;
      while (start <= patterns.size()) {
        const size_t end = patterns.find(';', start);
        const std::string one = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Skips the empty pieces that a doubled or trailing semicolon leaves.
        if (!one.empty()) f.patterns.push_back(one);
        if (end == std::string::npos) break;
        start = end + 1;
      }
      if (f.patterns.empty()) f.patterns.push_back("*.*");
      filters.push_back(std::move(f));
    }
  }
  if (filters.empty()) filters.push_back(Filter{"All Files (*.*)", {"*.*"}});
  return filters;
}

// Whether a folder can be gone up from: any folder but a root.
bool HasParent(const std::string& folder) {
  char full[MAX_PATH * 4];
  const uint32_t n = GetFullPathNameA(folder.empty() ? "." : folder.c_str(), sizeof full, full, nullptr);
  // Zero means failure, and a result of at least the buffer's size means the path did not fit; in
  // both cases no parent is offered.
  if (n == 0 || n >= sizeof full) return false;
  const std::string path(full, n);
  return path != "/" && !(path.size() <= 3 && path.size() >= 2 && path[1] == ':');
}

// Works on the text alone. "maps\old\" becomes "maps\", "maps\" becomes the empty current folder,
// and from there each step adds "..\", so going up twice more gives "..\..\".
std::string Parent(const std::string& folder) {
  if (folder.empty()) return "..\\";
  // A folder reached by going up goes up once more.
  const size_t n = folder.size();
  if (n >= 3 && folder.compare(n - 3, 3, "..\\") == 0 && (n == 3 || folder[n - 4] == '\\')) return folder + "..\\";
  // Starting at n - 2 steps over the trailing backslash, which would otherwise be found first and
  // leave the folder unchanged.
  const size_t cut = folder.find_last_of('\\', n - 2);
  return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

bool IsFolder(const std::string& path) {
  const uint32_t a = GetFileAttributesA(path.empty() ? "." : path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Rebuilds `rows` and the list box together from the current folder and filter. Folders come from
// a search for everything, so they stay visible whatever the filter; files come from one search
// per pattern.
void Fill(HWND dlg, OpenState* s) {
  s->rows.clear();
  s->rowIsFolder.clear();
  if (HasParent(s->folder)) {
    s->rows.push_back("..");
    s->rowIsFolder.push_back(true);
  }
  WIN32_FIND_DATAA found{};
  const std::string all = s->folder + "*";
  if (FindHandle find = FindFirstFileA(all.c_str(), &found)) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        s->rows.emplace_back(found.cFileName);
        s->rowIsFolder.push_back(true);
      }
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  std::vector<std::string> files;
  for (const std::string& pattern : s->filters[s->filter].patterns) {
    const std::string search = s->folder + pattern;
    if (FindHandle find = FindFirstFileA(search.c_str(), &found)) {
      do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        bool seen = false;
        // A file that matches two patterns of one filter is listed once, where it was first found.
        for (const std::string& f : files) seen = seen || f == found.cFileName;
        if (!seen) files.emplace_back(found.cFileName);
      } while (FindNextFileA(find, &found));
      FindClose(find);
    }
  }
  for (std::string& f : files) {
    s->rows.push_back(std::move(f));
    s->rowIsFolder.push_back(false);
  }
  SendDlgItemMessageA(dlg, kOpenFileList, LB_RESETCONTENT, 0, 0);
  // The list box is created without a sort style, so its row numbers equal the indexes in `rows`.
  // The brackets are only for show; `rows` keeps the plain name.
  for (size_t i = 0; i < s->rows.size(); ++i) {
    const std::string shown = s->rowIsFolder[i] ? "[" + s->rows[i] + "]" : s->rows[i];
    SendDlgItemMessageA(dlg, kOpenFileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  }
  const std::string where = s->folder.empty() ? ".\\" : s->folder;
  SetDlgItemTextA(dlg, kOpenFileFolderText, where.c_str());
}

void Enter(HWND dlg, OpenState* s, const std::string& folder) {
  s->folder = folder;
  // An empty name field makes the next OK act on the selected row instead of on a name left from
  // the previous folder.
  SetDlgItemTextA(dlg, kOpenFileNameEdit, "");
  Fill(dlg, s);
}

// Opens row `row`'s folder, or chooses its file; true when the dialog is to end.
bool ActOnRow(HWND dlg, OpenState* s, int row) {
  // Also covers the negative row that LB_GETCURSEL gives when nothing is selected.
  if (row < 0 || static_cast<size_t>(row) >= s->rows.size()) return false;
  if (s->rowIsFolder[static_cast<size_t>(row)]) {
    const std::string& name = s->rows[static_cast<size_t>(row)];
    // The new path is a complete string before Enter runs. That matters because Fill clears
    // `rows`, and `name` refers into it.
    Enter(dlg, s, name == ".." ? Parent(s->folder) : s->folder + name + "\\");
    return false;
  }
  s->chosen = s->folder + s->rows[static_cast<size_t>(row)];
  return true;
}

// OK with the name field's text: a folder is opened, anything else is the chosen file (with the
// default extension when it has none). True when the dialog is to end.
bool ActOnName(HWND dlg, OpenState* s) {
  char text[MAX_PATH * 2] = {};
  GetDlgItemTextA(dlg, kOpenFileNameEdit, text, sizeof text);
  std::string name = GameForm(text);
  if (name.empty()) {
    const int row = static_cast<int>(SendDlgItemMessageA(dlg, kOpenFileList, LB_GETCURSEL, 0, 0));
    return ActOnRow(dlg, s, row);
  }
  // A leading backslash or a drive letter with a colon makes the name stand by itself; otherwise
  // it is taken from the folder shown.
  const bool absolute = name[0] == '\\' || (name.size() >= 2 && name[1] == ':');
  std::string path = absolute ? name : s->folder + name;
  if (name == "..") {
    Enter(dlg, s, Parent(s->folder));
    return false;
  }
  if (IsFolder(path)) {
    // `folder` must end in a backslash, because names and patterns are appended to it directly.
    if (path.back() != '\\') path += '\\';
    Enter(dlg, s, path);
    return false;
  }
  const size_t slash = path.find_last_of('\\');
  const size_t dot = path.find_last_of('.');
  // A dot counts only after the last backslash: in "maps.old\first" it belongs to the folder, so
  // the name has no extension and gets the default one.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!hasExtension && s->ofn->lpstrDefExt != nullptr && s->ofn->lpstrDefExt[0] != '\0') {
    path += '.';
    path += s->ofn->lpstrDefExt;
  }
  // Checked after the default extension is added, so the test is made on the path that would be
  // returned. With both flags set, the file itself must exist; with OFN_PATHMUSTEXIST alone, its
  // folder is enough.
  if ((s->ofn->Flags & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST)) != 0) {
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const bool ok = (s->ofn->Flags & OFN_FILEMUSTEXIST) != 0
                        ? GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES
                        : IsFolder(parent);
    if (!ok) {
      const std::string message = path + "\nFile not found.\nCheck the file name and try again.";
      MessageBoxA(dlg, message.c_str(), s->ofn->lpstrTitle != nullptr ? s->ofn->lpstrTitle : "Open", MB_OK);
      // The dialog stays open with the typed name still in the field, ready to be corrected.
      return false;
    }
  }
  s->chosen = path;
  return true;
}

INT_PTR OpenProc(HWND dlg, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer, which is why WM_COMMAND checks it.
  auto* s = reinterpret_cast<OpenState*>(GetWindowLongPtrA(dlg, GWL_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<OpenState*>(lParam);
      SetWindowLongPtrA(dlg, GWL_USERDATA, lParam);
      for (const Filter& f : s->filters)
        SendDlgItemMessageA(dlg, kOpenFileFilterList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
      SendDlgItemMessageA(dlg, kOpenFileFilterList, LB_SETCURSEL, s->filter, 0);
      Fill(dlg, s);
      // The caller's suggested name goes in last and stays there until a file is selected or
      // another folder is entered.
      SetDlgItemTextA(dlg, kOpenFileNameEdit, s->ofn->lpstrFile);
      return TRUE;
    }
    case WM_COMMAND: {
      if (s == nullptr) return FALSE;
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == IDOK) {
        if (ActOnName(dlg, s)) EndDialog(dlg, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
      } else if (id == kOpenFileList) {
        const int row = static_cast<int>(SendDlgItemMessageA(dlg, kOpenFileList, LB_GETCURSEL, 0, 0));
        // Selecting a file copies its name to the field, so OK then acts on it. Selecting a folder
        // leaves the field alone, since a folder opens by double-click, or by OK while the field
        // is empty.
        if (code == LBN_SELCHANGE && row >= 0 && static_cast<size_t>(row) < s->rows.size() &&
            !s->rowIsFolder[static_cast<size_t>(row)]) {
          SetDlgItemTextA(dlg, kOpenFileNameEdit, s->rows[static_cast<size_t>(row)].c_str());
        } else if (code == LBN_DBLCLK && ActOnRow(dlg, s, row)) {
          EndDialog(dlg, IDOK);
        }
      } else if (id == kOpenFileFilterList && code == LBN_SELCHANGE) {
        const auto row = SendDlgItemMessageA(dlg, kOpenFileFilterList, LB_GETCURSEL, 0, 0);
        if (row >= 0 && static_cast<size_t>(row) < s->filters.size()) {
          s->filter = static_cast<size_t>(row);
          // Only the list changes; the folder and the typed name are kept.
          Fill(dlg, s);
        }
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

// 400 by 300, centred: the folder above the list of folders and files, the name field and the
// filter choices below it, OK and Cancel on the right.
DialogTemplate OpenTemplate(const char* title) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
  t.cx = 400;
  t.cy = 300;
  t.caption = title != nullptr ? title : "Open";
  // The two labels share the id -1 because no code addresses them. Both list boxes need
  // LBS_NOTIFY, as the procedure relies on their selection and double-click messages.
  t.items = {
      DialogControl(kStaticClass, kOpenFileFolderText, 10, 8, 280, 16, "", SS_LEFT),
      DialogControl(kListBoxClass, kOpenFileList, 10, 28, 280, 160, "", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY),
      DialogControl(kStaticClass, -1, 10, 196, 95, 16, "File name:", SS_LEFT),
      DialogControl(kEditClass, kOpenFileNameEdit, 105, 194, 185, 20, "", WS_TABSTOP | ES_AUTOHSCROLL),
      DialogControl(kStaticClass, -1, 10, 222, 95, 16, "File type:", SS_LEFT),
      DialogControl(kListBoxClass, kOpenFileFilterList, 105, 220, 185, 44, "", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY),
      DialogControl(kButtonClass, IDOK, 305, 28, 85, 24, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON),
      DialogControl(kButtonClass, IDCANCEL, 305, 58, 85, 24, "Cancel", WS_TABSTOP | BS_PUSHBUTTON),
  };
  return t;
}

}  // namespace

uint32_t CommDlgExtendedError() { return lastError; }

// Returns true only when a file was chosen and its path fitted the caller's buffer. Cancelling
// returns false with the error left at 0, while a failure sets a code for CommDlgExtendedError.
bool GetOpenFileNameA(OPENFILENAMEA* ofn) {
  lastError = 0;
  if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
    lastError = CDERR_STRUCTSIZE;
    return false;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    lastError = CDERR_INITIALIZATION;
    return false;
  }
  OpenState state;
  state.ofn = ofn;
  state.filters = ReadFilters(ofn->lpstrFilter);
  const uint32_t index = ofn->nFilterIndex == 0 ? 1 : ofn->nFilterIndex;
  // Index 2 of three filters gives 1; an index past the end falls back to the first filter.
  state.filter = index <= state.filters.size() ? index - 1 : 0;
  std::string folder = ofn->lpstrInitialDir != nullptr ? GameForm(ofn->lpstrInitialDir) : keptFolder;
  while (folder.size() >= 2 && folder[0] == '.' && folder[1] == '\\') folder.erase(0, 2);
  if (folder == ".") folder.clear();
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  // A start folder that does not exist, including a kept one deleted since, falls back to the
  // current folder.
  if (!IsFolder(folder)) folder.clear();
  state.folder = folder;
  // The name offered, read no further than its buffer.
  ofn->lpstrFile[ofn->nMaxFile - 1] = '\0';

  // The call returns only once the dialog has ended, so passing the address of the local `state`
  // is valid throughout.
  const INT_PTR answer = DialogBoxIndirectParamA(ofn->hInstance, OpenTemplate(ofn->lpstrTitle), ofn->hwndOwner,
                                                 OpenProc, reinterpret_cast<LPARAM>(&state));
  if (answer == -1) {
    lastError = CDERR_INITIALIZATION;
    return false;
  }
  // Remembered on Cancel too, so the next dialog without an initial folder opens where this one
  // was left.
  keptFolder = state.folder;
  if (answer != IDOK) return false;
  // The terminating NUL needs room as well: a path of 14 characters needs nMaxFile to be at least
  // 15.
  if (state.chosen.size() + 1 > ofn->nMaxFile) {
    lastError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::memcpy(ofn->lpstrFile, state.chosen.c_str(), state.chosen.size() + 1);
  const size_t slash = state.chosen.find_last_of('\\');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = state.chosen.find_last_of('.');
  ofn->nFileOffset = static_cast<uint16_t>(nameAt);
  // Both offsets count characters from the start of the path. "maps\first.map" gives 5 for the
  // name and 11 for the extension; a name without a dot gives 0 for the extension, even if its
  // folder has one.
  ofn->nFileExtension = static_cast<uint16_t>(dot != std::string::npos && dot >= nameAt ? dot + 1 : 0);
  ofn->nFilterIndex = static_cast<uint32_t>(state.filter + 1);
  if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0)
    std::snprintf(ofn->lpstrFileTitle, ofn->nMaxFileTitle, "%s", state.chosen.c_str() + nameAt);
  return true;
}

}  // namespace plat

KESTRANE_STATE_RESET(kResetState, [] {
  plat::keptFolder.clear();
  plat::lastError = 0;
});
