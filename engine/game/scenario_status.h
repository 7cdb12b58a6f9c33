// A seat's standing: the scenario status box, surrender, the change of a territory's owner and
// the local human's next research project.
#pragma once
#include <string>

struct tagTer;

// The status box's text is cut to what a message box takes.
inline constexpr size_t kStatusTextLimit = 999;

// The "Scenario Status" text: the victory condition, the campaign's goals and every seat's
// progress. Reads the game only.
std::string ScenarioStatusText();
// Shows it in an OK box.
void ShowScenarioStatus();

// Executor of the surrender command: takes seat who out of the game on this machine, with its
// units, buildings (shrines too) and territories. A seat outside 0..6 or without a controller
// only redraws.
void _Surrender(int who);
// The local human's surrender prompt once his home territory has fallen; asked once.
void TestHumanSurrender();

// Gives t to owner (-1 nobody): empty colony, new queues, morale by the new owner's race. An
// owner outside -1..6 is refused.
void SetNewTerritoryOwner(tagTer* t, int owner);

// 1 when the local human has a finished, switched-on research building.
int HumanOutputResearch();
// Once the local human's project is known, chooses the next open technology for him.
void SelectHumanTech();
