// The game's message box: a modal form that returns the player's answer, and a polled form that
// a caller keeps open while it goes on working. Boxes nest; the last opened is current, and
// closing it makes the one below current again (boxes close in the reverse order of opening).
//
// While a headless driver answers the boxes (gameHooks.userMessage, gameHooks.checkMessage), no
// template is loaded: the driver's answers stand for the player's, and a polled box still counts
// as the current screen (DLG_MESSAGE) until it closes.
#pragma once

#include <cstdint>

struct HELP_MENU;
struct SMenuItem;
struct SMenu;
class InterfaceScreen;

// Styles of UserMessage and types of InitMessage.
inline constexpr int MB_STYLE_OK_ONLY = 4;
inline constexpr int MB_TYPE_NO_BUTTONS = 0;
inline constexpr int MB_TYPE_CANCEL_ONLY = 1;
inline constexpr int MB_TYPE_OK_CANCEL = 10400;
inline constexpr int MB_TYPE_OK_CANCEL_ASK = 10401;
inline constexpr int MB_TYPE_OK_ONLY = 10402;

// Answers of CheckMessage.
inline constexpr int MB_ANSWER_OK = 3;
inline constexpr int MB_ANSWER_CANCEL = 4;

// The box's pictures are parts kMessagePictureBase + art of its picture item.
inline constexpr int kMessagePictureBase = 9000;
inline constexpr int kMessagePictureCount = 21;

// Items of the box's template.
enum MessageBoxItem : int32_t {
  MBI_BACKGROUND = 1,
  MBI_PICTURE = 2,
  MBI_OK = 3,
  MBI_CANCEL = 4,
  MBI_HELP = 5,
  MBI_TITLE = 6,
  MBI_TEXT = 7,
};

// The longest title and text a box holds; longer ones are cut.
inline constexpr int kMessageTitleSize = 200;
inline constexpr int kMessageTextSize = 1000;

// Modal box. Style 4 shows OK only, any other style OK and Cancel. help is the help node of the
// Help button (null: the help overview); art the picture number. 1 for OK, 2 for Cancel, when the
// box cannot be opened, or when the session ends while it is up.
int UserMessage(const char* title, const char* text, int style, HELP_MENU* help, int art);

// Opens a polled box over the current screen: type 10402 OK only, 1 Cancel only, 0 no buttons
// (only CloseMessage removes it), others both. 1 when open, 0 when it cannot be opened.
int InitMessage(int type, const char* title, const char* text, HELP_MENU* help, int art);
// The operations below act on the current box and do nothing (or answer 0) without one.
void DrawMessage();
// Polls the current box once, pumping system events: 3 OK, 4 Cancel, else 0. Help opens the
// help browser and answers 0 when it closes.
int CheckMessage();
void CloseMessage();
// Marks the whole screen for redrawing.
void InvalidateMessage();
void DisableMessage(bool flag);
// Replaces the body text and shows the change at once.
void ChangeMessageText(const char* text);
// The procedure of the background item: the current box's drawing.
int32_t GlobalMessageItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);

// One open box.
class UserMessageObject {
 public:
  UserMessageObject() = default;
  ~UserMessageObject();
  UserMessageObject(const UserMessageObject&) = delete;
  UserMessageObject& operator=(const UserMessageObject&) = delete;

  int InitMessage(int type, const char* title, const char* text, HELP_MENU* help, int art);
  int CheckMessage();
  void CloseMessage();
  void DrawMessage();
  void InvalidateMessage();
  void DisableMessage(bool flag);
  void ChangeMessageText(const char* text);
  int32_t MessageItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);

  HELP_MENU* MessAdv = nullptr;
  char MessTitle[kMessageTitleSize] = {};
  char MessText[kMessageTextSize] = {};
  int MessPic = 0;
  UserMessageObject* lastUserMessage = nullptr;

  // The box's menu (null for a box that a headless driver answers) and the screen below it.
  SMenu* menu() const;
  int oldMessageDialog() const;

 private:
  void WriteTitle();
  void WriteText();
  void DrawArt();

  friend void CloseMessage();

  InterfaceScreen* screen_ = nullptr;  // owned; null for a headless box
  bool headless_ = false;
  int headlessBelow_ = 0;
  // A box closed by something its own poll pumped (a received command) is deleted when that
  // poll returns, not under it.
  bool polling_ = false;
  bool deleteAfterPoll_ = false;
};

// The current (topmost) box, null when none is open.
extern UserMessageObject* pCurMessage;
