// The colony assistant (screen 7, template "D913", modeless): a settlement's labour by task rather
// than by building. Twenty-four task buttons show each task's workers, places and output; the
// pool below shows the selected task's colonists, and for the five unit queues the queue's list
// with its add and remove buttons. The player drags workers from the pool or from a task button
// onto another task button, onto the pool (the selected task) or onto the satellite map (to move
// colonists to another territory). Workers move through the engine's task moves, which send
// their commands; the screen itself writes no game record.
//
// ColonyAssistant (screens/screens_services.h) opens it from the main panel; the play window
// routes its hot spots 8..11 (the pool rows) and 16..39 (the task buttons) to
// ColonyAssistantMouseDown.
#pragma once

#include <cstdint>
#include <string>

struct SMenu;
struct tagTer;

// Items of "D913".
enum ColonyAssistantItem : int32_t {
  CA_HELP = 3,
  CA_CLOSE = 4,
  CA_OPTIMIZE = 5,
  CA_QUEUE_PANEL = 6,    // the queue controls, 6 to 11, show for a unit queue only
  CA_CONTINUOUS = 7,     // shows the queue's continuous-production bit; not a control
  CA_ADD_UNIT = 8,
  CA_REMOVE_UNIT = 9,
  CA_QUEUE_LIST = 10,
  CA_QUEUE_SCROLL = 11,
  CA_FIRST_TASK = 12,    // button i: the toggle 12 + 2i and the label 13 + 2i
  CA_TITLE = 60,
};

inline constexpr int kColonyAssistantButtons = 24;
// The play window's hot spot of task button 0; the pool rows are 8..11.
inline constexpr int kCaFirstButtonHotSpot = 16;
inline constexpr int kCaFirstPoolHotSpot = 8;
inline constexpr int kCaPoolRows = 4;
// Rows 23..27 of the task table are the unit queues (queue = row - 22).
inline constexpr int kCaFirstQueueTask = 23;
inline constexpr int kCaLastTask = 27;

// The task of each button, in button order.
extern const int DisplayGrid[kColonyAssistantButtons];

struct ColonyAssistantState {
  int selectedTask = 0;   // task-table row whose pool shows; 0 when no task is available
  int queueState = 0;     // 1 while the queue controls show
  tagTer* curSettlement = nullptr;
  int oldWorldValue = 0;  // hot spot 0's active flag before the screen opened
  int iSourceHS = 0;      // hot spot the dragged workers come from
  int isPool = 0;         // the last press was on the pool
  int rangeRow = 0;       // the pool cell that starts a Shift range
  int rangeCol = 0;
};
extern ColonyAssistantState colonyAssistant;

// Opens the screen on ter: 0 (with the housing advice) when ter holds more colonists than its
// housing, 0 when the template cannot be loaded, else 1.
int InitColonyAssistant(tagTer* ter);
void CloseColonyAssistant();
void ColonyAssistantDone();
// The dispatch routines.
void DrawColonyAssistant();
void InvalidateColonyAssistant();
void DisableColonyAssistant(bool flag);
int CheckColonyAssistant();
// The open menu, null while closed.
SMenu* ColonyAssistantMenu();

// Lays out the buttons from the task table: an available task gets its label and hot spot, the
// first one becomes the selected task. The labels of the available buttons are written again.
void InitColAsstTaskButtons();
void ResetColAsstTaskButtons();
// The label of task-table row `task`: "%s \n %d / %d   %d".
std::string ColonyAssistantLabel(int task);
// The selected task becomes task (the queue controls shown or hidden to match) and the screen is
// drawn.
void ColonyAssistantSetFocus(int task);
// Refills the queue list of the selected unit queue.
void FillColonyAssistantList();
// The status a queue row shows after the unit's name, entry `index` of queue (1..5) of ter.
std::string ColonyAssistantQueueStatus(tagTer* ter, int queue, int index);
// The pool's places and hot spots from the selected task's figures (marks on workers kept), and
// its figures drawn into the active port.
void SetupCAGuyPool();
void DrawCAGuyPool();
// The number of pool places the selected task shows (at most 50).
int ColonyAssistantPoolPlaces();

// The play window's presses on hot spots 8..11 and 16..39, and the drop of the drags they start.
void ColonyAssistantMouseDown(int x, int y, int rx, int ry, int keys, int hs);
void ColonyAssistantDropPeople(int x, int y);
