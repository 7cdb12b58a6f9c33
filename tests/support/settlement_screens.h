// Settlements for the screens that manage a settlement's buildings, labour, taxes and research:
// a fixture planet (BuildSettlementWorld: territory 2 the settlement, owned by the local seat 0,
// territory 1 a neighbour of seat 1, territory 3 a sea) furnished with the buildings those
// screens show. Records are written straight into the pools, as the settlement builder does;
// every building's slots are those the rules give its type for what seat 0 knows (a new game's
// technologies: nothing known), and the territory's labour is settled, so that the labour check
// a screen runs when it closes changes nothing.
#pragma once

struct tagBuilding;
struct tagTer;

struct ScreenSettlement {
  tagTer* ter = nullptr;             // territory 2
  tagBuilding* farm = nullptr;       // a Farm (type FARMBLDG1, MaxLabor 8), finished and on, at
                                     // tile 31: slot 2 (Grow Food) locked (flags 0x200) and
                                     // empty, slot 3 (Make Wood) worked by 3 of its 8 places
  tagBuilding* factory = nullptr;    // a Factory (land units), finished and on, at tile 34, with
                                     // kFactoryUnitWorkers on slot 5 (Build Units); its land
                                     // queue holds a Laser Cannon short of iron (kShortIron
                                     // collected of its 25), then a paid-up Laser Squad
  tagBuilding* site = nullptr;       // a Cultural Center under construction at tile 8: 100 labour
                                     // to go, paid, no workers
  tagBuilding* housing = nullptr;    // the first of four Luxury Housing (tiles 0 to 3, 15 places
                                     // each: CountHousingPool 60); it houses all kIdleWorkers
  tagBuilding* university = nullptr; // a University at tile 22 with 2 researchers, so that the
                                     // territory researches something every turn
};

inline constexpr int kFarmWoodWorkers = 3;
inline constexpr int kFactoryUnitWorkers = 4;
inline constexpr int kUniversityWorkers = 2;
inline constexpr int kIdleWorkers = 10;  // housed, working nowhere
inline constexpr int kHousingPlaces = 60;
inline constexpr int kShortIron = 10;  // metal collected by the first queued unit

// The settlement above on a plains territory at morale 100; its population (100 people to a
// worker) is exactly the workers above plus the idle ones, so nobody is unhoused.
ScreenSettlement BuildScreenSettlement();

// A shipyard (a Shipyard, building class 7, finished and on, 2 workers) in land territory 2 of
// the local seat beside `seas` sea territories (0 or 2). The shipyard; its territory is
// territory[shipyard->tNum]. With 2 the seas are territories 3 and 4 (the territory's port is
// one of them), territory 1 is seat 1's land, 5 nobody's land and 6 a sea that is not beside
// territory 2. With 0 the neighbours 1 and 3 are land and the only sea, 4, lies beyond 3.
tagBuilding* BuildShipyardWorld(int seas);

// The local seat as a researcher: nothing known but a new game's technologies (none; level 1 open
// to research), no queue, no project, a research rate (player[0].techBonus) so that projects
// advance. What a research-tree test needs beyond BuildScreenSettlement; call it after that.
inline constexpr int kResearchRate = 40;
void BuildResearchSeat();
