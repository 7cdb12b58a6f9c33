// Dialogs: windows made from a dialog template (program_resources.h) with their controls, driven
// by a dialog procedure. Modal dialogs run their own message loop until EndDialog; modeless ones
// leave keys to IsDialogMessageA in the caller's loop. Controls: static text, single-line edit,
// push and default push buttons, check boxes, radio buttons, group boxes and list boxes (plain
// or owner-drawn with fixed-height rows).
//
// Keyboard: Enter presses the focused push button, else the default button (IDOK when none is
// set); Escape sends IDCANCEL; Tab and Shift+Tab move the focus through the controls with
// WS_TABSTOP in template order; Space presses the focused button.
//
// Messages a dialog procedure gets: WM_INITDIALOG (lParam: the caller's parameter; returning
// TRUE gives the focus to the first tab stop), WM_COMMAND (low word the control id, high word
// the notification, lParam the control), WM_CTLCOLORSTATIC/BTN/EDIT/LISTBOX/DLG (wParam the DC,
// lParam the control; the brush returned paints its background, 0 keeps the default),
// WM_ERASEBKGND (wParam a DC of the dialog; non-zero when it erased), WM_MEASUREITEM (once for each owner-drawn list box,
// before WM_INITDIALOG) and WM_DRAWITEM (each visible row of an owner-drawn list box).
// Windows the procedure makes inside its dialog (a picture, say) are painted after the dialog
// with its controls, and what they post to the dialog reaches the procedure like any message.
// A dialog procedure returns TRUE for a message it handled and FALSE for default handling;
// for WM_CTLCOLOR* its return value is the brush.
#pragma once
#include <cstdint>

#include "platform/gdi.h"
#include "platform/program_resources.h"
#include "platform/messages.h"
#include "platform/windows.h"

namespace plat {

using INT_PTR = intptr_t;
using DLGPROC = INT_PTR (*)(HWND, uint32_t, WPARAM, LPARAM);

// Messages.
constexpr uint32_t WM_SETTEXT = 0x000C;
constexpr uint32_t WM_GETTEXT = 0x000D;
constexpr uint32_t WM_GETTEXTLENGTH = 0x000E;
constexpr uint32_t WM_DRAWITEM = 0x002B;
constexpr uint32_t WM_MEASUREITEM = 0x002C;
constexpr uint32_t WM_NEXTDLGCTL = 0x0028;
constexpr uint32_t WM_GETDLGCODE = 0x0087;
constexpr uint32_t WM_CTLCOLOREDIT = 0x0133;
constexpr uint32_t WM_CTLCOLORLISTBOX = 0x0134;
constexpr uint32_t WM_CTLCOLORBTN = 0x0135;
constexpr uint32_t WM_CTLCOLORDLG = 0x0136;
constexpr uint32_t WM_CTLCOLORSTATIC = 0x0138;

constexpr uint32_t DM_GETDEFID = WM_USER + 0;
constexpr uint32_t DM_SETDEFID = WM_USER + 1;
constexpr uint16_t DC_HASDEFID = 0x534B;

// Edit control messages and notifications.
constexpr uint32_t EM_GETSEL = 0x00B0;
constexpr uint32_t EM_SETSEL = 0x00B1;
constexpr uint32_t EM_LIMITTEXT = 0x00C5;
constexpr uint32_t EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr uint32_t EM_GETLIMITTEXT = 0x00D5;
constexpr uint16_t EN_SETFOCUS = 0x0100;
constexpr uint16_t EN_KILLFOCUS = 0x0200;
constexpr uint16_t EN_CHANGE = 0x0300;
constexpr uint16_t EN_MAXTEXT = 0x0501;

// Button messages, states and notifications.
constexpr uint32_t BM_GETCHECK = 0x00F0;
constexpr uint32_t BM_SETCHECK = 0x00F1;
constexpr uint32_t BM_GETSTATE = 0x00F2;
constexpr uint32_t BM_SETSTATE = 0x00F3;
constexpr uint32_t BM_SETSTYLE = 0x00F4;
constexpr uint32_t BM_CLICK = 0x00F5;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_PUSHED = 4;
constexpr int BST_FOCUS = 8;
constexpr uint16_t BN_CLICKED = 0;

// List box messages and notifications.
constexpr uint32_t LB_ADDSTRING = 0x0180;
constexpr uint32_t LB_INSERTSTRING = 0x0181;
constexpr uint32_t LB_DELETESTRING = 0x0182;
constexpr uint32_t LB_RESETCONTENT = 0x0184;
constexpr uint32_t LB_SETCURSEL = 0x0186;
constexpr uint32_t LB_GETCURSEL = 0x0188;
constexpr uint32_t LB_GETTEXT = 0x0189;
constexpr uint32_t LB_GETTEXTLEN = 0x018A;
constexpr uint32_t LB_GETCOUNT = 0x018B;
constexpr uint32_t LB_GETTOPINDEX = 0x018E;
constexpr uint32_t LB_SETTOPINDEX = 0x0197;
constexpr uint32_t LB_GETITEMRECT = 0x0198;
constexpr uint32_t LB_GETITEMDATA = 0x0199;
constexpr uint32_t LB_SETITEMDATA = 0x019A;
constexpr uint32_t LB_SETITEMHEIGHT = 0x01A0;
constexpr uint32_t LB_GETITEMHEIGHT = 0x01A1;
constexpr int LB_ERR = -1;
constexpr uint16_t LBN_SELCHANGE = 1;
constexpr uint16_t LBN_DBLCLK = 2;

// Styles. Window styles a template uses beside those of windows.h:
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t DS_MODALFRAME = 0x0080;
constexpr uint32_t DS_CENTER = 0x0800;
// Buttons (the low four bits are the kind).
constexpr uint32_t BS_PUSHBUTTON = 0x0;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr uint32_t BS_CHECKBOX = 0x2;
constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr uint32_t BS_RADIOBUTTON = 0x4;
constexpr uint32_t BS_GROUPBOX = 0x7;
constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
constexpr uint32_t BS_OWNERDRAW = 0xB;
constexpr uint32_t BS_TYPEMASK = 0xF;
// Edits.
constexpr uint32_t ES_LEFT = 0x0;
constexpr uint32_t ES_UPPERCASE = 0x8;
constexpr uint32_t ES_AUTOHSCROLL = 0x80;
constexpr uint32_t ES_NUMBER = 0x2000;
// Statics.
constexpr uint32_t SS_LEFT = 0x0;
constexpr uint32_t SS_CENTER = 0x1;
constexpr uint32_t SS_RIGHT = 0x2;
constexpr uint32_t SS_OWNERDRAW = 0xD;
constexpr uint32_t SS_TYPEMASK = 0x1F;
// List boxes.
constexpr uint32_t LBS_NOTIFY = 0x0001;
constexpr uint32_t LBS_OWNERDRAWFIXED = 0x0010;
constexpr uint32_t LBS_HASSTRINGS = 0x0040;
constexpr uint32_t LBS_NOINTEGRALHEIGHT = 0x0100;

// Owner drawing.
constexpr uint32_t ODT_LISTBOX = 2;
constexpr uint32_t ODT_BUTTON = 4;
constexpr uint32_t ODT_STATIC = 5;
constexpr uint32_t ODA_DRAWENTIRE = 0x1;
constexpr uint32_t ODA_SELECT = 0x2;
constexpr uint32_t ODA_FOCUS = 0x4;
constexpr uint32_t ODS_SELECTED = 0x0001;
constexpr uint32_t ODS_DISABLED = 0x0004;
constexpr uint32_t ODS_FOCUS = 0x0010;

struct MEASUREITEMSTRUCT {
  uint32_t CtlType;
  uint32_t CtlID;
  uint32_t itemID;
  uint32_t itemWidth;
  uint32_t itemHeight;
  uintptr_t itemData;
};

struct DRAWITEMSTRUCT {
  uint32_t CtlType;
  uint32_t CtlID;
  uint32_t itemID;  // -1 (as unsigned) for an empty list box that has the focus
  uint32_t itemAction;
  uint32_t itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  uintptr_t itemData;
};

// The window classes of the controls, as templates name them (case does not matter).
constexpr char kStaticClass[] = "STATIC";
constexpr char kEditClass[] = "EDIT";
constexpr char kButtonClass[] = "BUTTON";
constexpr char kListBoxClass[] = "LISTBOX";
// The dialog windows' own class.
constexpr char kDialogClass[] = "#32770";

// Runs a modal dialog: creates it from the template (owner disabled while it runs), sends
// WM_INITDIALOG, shows it, and pumps messages until EndDialog; returns EndDialog's result, -1
// when the template is missing or the dialog cannot be made. A WM_QUIT ends the loop too: the
// dialog goes, the quit is posted again and the answer is IDCANCEL. So does the end of the
// program's session (SetDialogSessionEnded): the dialog goes and the answer is IDCANCEL; when
// the session has already ended, no dialog is made and the answer is IDCANCEL at once.
// What tells a modal loop that the program's session has ended (the game's own flag, set by a
// message the loop handled: the main window closed or destroyed). Asked before the dialog is
// made, before each wait for a message and after each message. It belongs to the process, not
// to a game: the program installs it once; null (the start) leaves only the ends above.
using DialogSessionEnded = bool (*)();
void SetDialogSessionEnded(DialogSessionEnded ended);
DialogSessionEnded GetDialogSessionEnded();

// A visible child control for a dialog template built in code: class, id, rectangle in the
// dialog's client pixels, text and its own styles (WS_CHILD | WS_VISIBLE are added).
DialogItemTemplate DialogControl(const char* className, int id, int x, int y, int w, int h, const char* text,
                                 uint32_t style);

INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate& dialog,
                                HWND owner, DLGPROC proc, LPARAM param);
// Creates a modeless dialog (shown when its template has WS_VISIBLE); 0 on failure. The caller's
// message loop passes messages through IsDialogMessageA; DestroyWindow ends it.
HWND CreateDialogParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate& dialog,
                                HWND owner, DLGPROC proc, LPARAM param);
// Ends a modal dialog with `result` once its procedure returns (a modeless dialog is only
// hidden). False for a window that is not a dialog.
bool EndDialog(HWND dialog, INT_PTR result);
// Handles the message when it is meant for the dialog or one of its controls (dialog keys,
// translation and dispatch included) and returns true; else false and does nothing.
bool IsDialogMessageA(HWND dialog, MSG* msg);
// The default handling of a dialog's messages (for dialog procedures that chain).
LRESULT DefDlgProcA(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
bool IsDialogWindow(HWND hwnd);

bool SetDlgItemTextA(HWND dialog, int id, const char* text);
int GetDlgItemTextA(HWND dialog, int id, char* buffer, int size);
bool SetDlgItemInt(HWND dialog, int id, uint32_t value, bool isSigned);
uint32_t GetDlgItemInt(HWND dialog, int id, BOOL* translated, bool isSigned);
LRESULT SendDlgItemMessageA(HWND dialog, int id, uint32_t message, WPARAM wParam, LPARAM lParam);
bool CheckDlgButton(HWND dialog, int id, int check);
int IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears the other buttons whose ids lie in [first, last].
bool CheckRadioButton(HWND dialog, int first, int last, int check);
// The next (or, with previous, the earlier) control with WS_TABSTOP after `control`, wrapping.
HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous);

}  // namespace plat
