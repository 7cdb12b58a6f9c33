// Materials, costs and transport: what a territory holds and needs, prices and whether they can
// be paid, collection along transport routes, the turn's shipment log, direct transfers between
// territories and sales between players.
//
// Materials lie in the territories; credits belong to the seat. Whatever a price asks is taken
// from the territory itself first and then shipped in from the owner's other territories, each
// unit shipped costing credits by the kind of route.
//
// The queries (CostToCollectMaterials, CanAfford, CanBuild, CalcTransferOverhead, and
// CollectMaterial / ImportMetals / FindTransportPath as estimates) are called by screens on one
// machine and by computer players on the master: they keep their reservations, suppliers and
// route marks in scratch tables and leave every record exactly as they found it. Route searches
// never touch the territories' reach flags or costToReach, whether real or estimated.
#pragma once
#include <cstdint>

#include "engine/economy/building_tables.h"
#include "engine/state/records.h"

// --- constants ------------------------------------------------------------------------------

// No territory holds more than this of a material after a shipment or a transfer.
inline constexpr int32_t MAX_MATERIAL_STOCK = 10000;

// Affordability codes are masks: 1 << i for material i (i = 0: credits), and these.
inline constexpr int AFFORD_NO_TECH = 0x1000;    // the required technology is missing
inline constexpr int AFFORD_NO_IMPORT = 0x2000;  // not with the credits at hand and the import

// Material names as a price lists them ("credits", "food", ... "art").
inline constexpr const auto& SZ_RESOURCE_NEEDS = SZ_RESOURCE_NAMES;
// Amounts in shipment lines.
inline constexpr const char* SZ_MATERIALS[TOTAL_MATERIALS] = {
    "credits",          "tons of food",     "KW of energy",    "tons of wood",
    "tons of iron",     "tons of steel",    "tons of endurium", "tons of triidium",
    "electronic components", "anti-matter pods", "art objects",
};

// Route levels: each allows more kinds of territory to be crossed.
inline constexpr int ROUTE_OWN = 0;      // the shipper's own, without changing continent
inline constexpr int ROUTE_NEUTRAL = 1;  // also unowned, militarily allied, and the destination
inline constexpr int ROUTE_OVERSEAS = 2; // also a change of continent
inline constexpr int ROUTE_FOREIGN = 3;  // also other seats' territories

// The level at which a route search for pNum, bound for territory dst, may step from `from` into
// its neighbour `to`. Entering dst itself needs at most ROUTE_NEUTRAL; every route search walks
// by this rule.
int RouteLevelToEnter(const tagTer& from, int to, int dst, int pNum);

// While one lives, the route levels a collection's supplier search finds are kept per seat and
// pair of territories (each asked again at any bound takes the kept level). The opener gives a
// revision that moves on whenever anything the searches read may have changed; at a new revision
// the levels hold still if every territory's owner, continent, links and reality are as they
// were, and a level is kept only under the seat's military pacts it was found with. Scopes nest;
// the outermost one's revision counts.
class RouteLevelsKept {
 public:
  explicit RouteLevelsKept(uint64_t (*revision)());
  ~RouteLevelsKept();
  RouteLevelsKept(const RouteLevelsKept&) = delete;
  RouteLevelsKept& operator=(const RouteLevelsKept&) = delete;
};
// kept counts the levels taken from the store; with check on, each is also searched afresh and
// differed counts those that did not match.
struct RouteLevelsCheck {
  bool check = false;
  int64_t kept = 0;
  int64_t differed = 0;
};
extern RouteLevelsCheck routeLevelsCheck;

// --- shipment log ---------------------------------------------------------------------------

// One line of the turn's shipments. In memory only.
struct SHIPMENT {
  int32_t src;       // supplying territory number
  int32_t dst;       // receiving territory number
  int32_t material;  // RESOURCES
  int32_t amount;
  int32_t cost;      // credits paid
};
static_assert(sizeof(SHIPMENT) == 20);

inline constexpr int MAX_SHIPMENTS = 250;
extern SHIPMENT shipment[MAX_SHIPMENTS];
extern int32_t numShipments;

// Adds a shipment to the line of the same source, destination and material, or starts a line.
// A full log still lets the shipment happen; it is only not recorded.
void RecordShipment(const tagTer* dst, const tagTer* src, int material, int amount, int cost);
void ClearShipmentLog();
// Tells the owner of each line's source what was shipped (E_SHIPMENT).
void LogShipments();

// --- metals and stocks ----------------------------------------------------------------------

// Metal value of a materials array: iron + 5 steel + 5 endurium + 10 triidium.
int CalcCollectedMetals(const int32_t* m);
// The same over t's stock.
int CalcLocalTotal(const tagTer* t);
// have[0..10] = the sum of the stocks of pNum's territories (have[0] stays 0).
void AddMyMaterials(int pNum, int32_t* have);
// 1 when pNum's territories together hold need[1..10].
int HaveAllMaterials(int pNum, const int32_t* need);
// 1 when pNum's territories together hold amount of item (for IRON: of metal value).
int HaveMaterial(int pNum, int item, int amount);

// --- costs and affordability ----------------------------------------------------------------

// Credits per unit shipped along a route of that level for pNum.
int CostForPath(int level, int pNum);
// Credits that shipping would cost to bring materials 1..10 of amountNeeded into t, or -1 when
// some of it cannot be found or paid for. Nothing moves.
int CostToCollectMaterials(const tagTer* t, const int32_t* amountNeeded);
// Affordability code of cost for p building in t (0: affordable; -1 for arguments that name no
// seat, territory or price). Always 0 in the scenario editor.
int CanAfford(const PLAYER* p, const tagTer* t, const COST* cost);
// CanAfford of building type buildType in t for t's owner: -1 for a type outside 0..47 or an
// unowned t; 0 in the scenario editor.
int CanBuild(int buildType, const tagTer* t);

// --- payment and collection -----------------------------------------------------------------

// Pays cost for p: the price's credits leave p's treasury into dstMaterials[0], and the materials
// are collected from t and shipped in. 0 when fully paid, else the affordability code; when the
// price is refused, or the collection falls short after all, everything taken is given back
// (credits to p, materials to t) and dstMaterials is as it was. Shipments already made stay made.
// Always 0, with nothing paid, in the scenario editor.
int PayForItem(PLAYER* p, tagTer* t, const COST* cost, int32_t* dstMaterials);
// Brings into dstMaterials what it lacks of cost's materials 1..10, from t's stock and by
// shipping; the affordability code of what is still missing (0: complete).
int CollectRequiredResources(tagTer* t, const COST* cost, int32_t* dstMaterials);
// Ships up to amount of material into t from pNum's suppliers; with forReal 0 it only
// estimates. *piRemainder: what could not be found; *piCost: the credits. Returns the credits,
// or -1 when something remained.
int CollectMaterial(tagTer* t, int pNum, int material, int amount, int forReal,
                    int* piRemainder, int* piCost);
// Ships metals worth needed into t, most valuable first. For real: 0, or -1 when not all came;
// as an estimate: the credits, or -1.
int ImportMetals(tagTer* t, int needed, int fForReal);
// Finds the first territory of who, in number order, with a surplus of material and a route to
// d that who can pay for at least one unit of, searching route levels up to best. 1 and d's
// supplier and costToImport set, or 0.
int FindSupplier(tagTer* d, int who, int material, int best);
// The lowest of the levels 0..2 at which a route leads from s to d for pNum, else 3.
int FindTransportPath(const tagTer* s, const tagTer* d, int pNum);
// Credits per unit from s to d for s's owner; 0 when s has no owner.
int CalcTransferOverhead(const tagTer* s, const tagTer* d);
// need[] of territories 1..numTerritories to 0.
void ClearNeededArrays();
// supplier and costToImport of territories 1..numTerritories to none.
void ClearSuppliers();
// Logistics: moves materials to every owned territory whose need exceeds its stock.
void DistributeWantedMaterials();

// --- transfers and sales --------------------------------------------------------------------

// When s holds transAmount[i] of every material 1..10 and d has room for them, moves them all to
// d and returns 1; else 0 and nothing moves.
int MoveMaterials(tagTer* s, tagTer* d, const int32_t* transAmount);
// The sum of transAmount[1..10] times costPerUnit.
int64_t GetTransferCost(const tagTer* s, const tagTer* d, const int32_t* transAmount,
                        int costPerUnit);
// Executor: moves transAmount from s to d, paid by s's owner. The credits paid, or -1 (nothing
// moved) for an unowned or unreal territory, a negative amount, or what the owner cannot pay.
int _TransferMaterials(tagTer* s, tagTer* d, const int32_t* transAmount);
// Executor: s's owner sells amount of material type to d's owner at price a unit; the buyer
// also pays the transport. 1 when a sale took place, else 0.
int _SellMaterials(tagTer* s, tagTer* d, int type, int amount, int price);

// --- messages -------------------------------------------------------------------------------

// The text that names what a refused price lacks (error: its affordability code).
void WhyCantBuildText(const char* name, int error, const COST* cost, char* text, int size);
// Shows that text in the "Not enough Stuff!" box.
void ShowWhyCantBuild(const char* name, int error, const COST* cost);
