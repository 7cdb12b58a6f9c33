// Settlements for the screens that manage a settlement's buildings, labour, taxes and research:
// a fixture planet (BuildSettlementWorld: territory 2 the settlement, owned by the local seat 0,
// territory 1 a neighbour of seat 1, territory 3 a sea) furnished with the buildings those
// screens show. Records are written straight into the pools, as the settlement builder does.
#pragma once

struct tagBuilding;
struct tagTer;

struct ScreenSettlement {
  tagTer* ter = nullptr;             // territory 2
  tagBuilding* farm = nullptr;       // finished and on: 3 of its 5 places worked, slot 2 locked
  tagBuilding* factory = nullptr;    // a land-unit factory, finished and on, with workers; its
                                     // queue holds two units, the first one short of iron
  tagBuilding* site = nullptr;       // a building under construction: 100 labour to go, no workers
  tagBuilding* housing = nullptr;    // housing whose territory offers 60 housing places
};

// The settlement above on a plains territory; population enough for the workers and 60 housing
// places (the housing pool's places: CountHousingPool), with some people housed but idle.
ScreenSettlement BuildScreenSettlement();

// A shipyard (building class 7, finished and on) in a land territory of the local seat beside
// `seas` sea territories (0 or 2; the others around it are land). The shipyard; its territory is
// TerritoryOf(shipyard). The sea territories are the first `seas` numbers after it.
tagBuilding* BuildShipyardWorld(int seas);

// The local seat as a researcher: nothing known but the start technologies, no queue, a research
// rate so that projects advance. What a research-tree test needs beyond BuildScreenSettlement.
void BuildResearchSeat();
