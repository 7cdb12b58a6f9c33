/*
 * Replays a recorded battle in the play window and turns what happens to its warriors into sprites
 * and sounds. StartReplayBattle resets a record of g_aBattles and makes it activeBattle; from then
 * on each UpdateCombatAnimations call shows one frame and, every kCombatPlaybackSpeed calls,
 * fights a round. The callbacks place effects on a warrior's sprite, which they find through
 * WarriorSprite and the spriteOwner table, or on its cell. InitViewCombat opens the button bar,
 * and CheckViewCombat polls it and maps its items to the replay functions. CloseViewCombat ends a
 * running replay, which restores the territory and layout saved at its start.
 */
#include "presentation/combat_view.h"

#include <algorithm>
#include <array>

#include "engine/game/assertion.h"
#include "engine/game/debug_aids.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/military/battle_map.h"
#include "engine/military/battle_records.h"
#include "engine/military/battle_simulation.h"
#include "engine/military/combat_phase.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/input/mouse.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_polling.h"
#include "gamelib/ui/tooltips.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/combat_view_hooks.h"
#include "presentation/game_drawing.h"
#include "presentation/main_panel_routines.h"
#include "presentation/phase_sprites.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/screen_dispatch.h"
#include "presentation/settlement_vehicles.h"
#include "presentation/settlement_view.h"
#include "presentation/sprite_animation.h"
#include "presentation/sprite_tables.h"
#include "presentation/window_hooks.h"

// Null while no battle is viewed; most effects are then dropped, though their hooks are still
// told.
BATTLE* activeBattle = nullptr;
int32_t isCombatReplay = 0;
int32_t roundTimer = 0;
int32_t combatPaused = 0;
// Index into g_aBattles of the battle last replayed, -1 before the first. It outlives the replay,
// as Repeat, Previous and Next count from it.
int32_t lastBattle = -1;
int32_t oldActiveTer = 0;
int32_t oldLayout = 0;
int32_t oldComDialog = DLG_NONE;
SMenu* gpViewCombat = nullptr;
CombatViewHooks combatViewHooks;

namespace {

constexpr uint32_t kBarTemplate = KVLibCode('D', '0', '0', '1');
constexpr uint32_t kFrameImage = KVLibCode('C', 'M', '0', '1');

InterfaceScreen viewScreen;

// Which warrior each sprite of the pool was born for (null for effects and for sprites born
// elsewhere). A warrior's pAnim may outlive its sprite: the node is freed when the sprite dies
// and another birth may take it, so a warrior's sprite is only its own while this says so.
std::array<const WARRIOR*, kAnimPoolSize> spriteOwner{};

// Effects and sounds.
constexpr int kHitSpark = 188;
constexpr int kExplosionSmall = 182;  // + size 0..2
constexpr int kDebris = 187;
constexpr int kLandMineBlast = 189;
constexpr int kSeaMineBlast = 190;
constexpr int kMindBlastCast = 411;
constexpr int kMindBlastHit = 412;
constexpr int kMindControlCast = 413;
constexpr int kMindControlHit = 414;
constexpr int kDebrisDelay = 5;
// Place of a wreck in its tile's band. Standing warriors on the grid have + 59 or more, so they
// are drawn over it.
constexpr int kGroundLayer = 51;

constexpr uint32_t kBoomSound = 59;
constexpr uint32_t kBldgHitByTrooperSound = 66;
constexpr uint32_t kBldgHitSound = 67;
constexpr uint32_t kMindBlastHitSound = 111;
constexpr uint32_t kMindBlastCastSound = 112;
constexpr uint32_t kMindControlHitSound = 113;
constexpr uint32_t kMindControlCastSound = 114;

// Start delays of explosions and mine blasts, drawn at random.
constexpr int kStartDelays[15] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 8, 10};

// Offsets inside a tile's band by the cell's place in it, [x mod 3][y mod 3].
constexpr int kCellOffset[3][3] = {{0, 5, 20}, {5, 0, 25}, {20, 25, 30}};
// A fort's turret stands at its band's + 75, on its building: the combat view draws the band's
// sprites up to + 74 before the buildings, so the turret of a manned fort turns over its
// building's picture instead of hiding under it.
constexpr int kFortOffset = 15;
constexpr int kGridSide = 6;
constexpr int kCellsPerTile = 3;
// kGridSide times kCellsPerTile, 6 tiles of 3 cells; an x of 18 or more lies beyond the grid.
constexpr int kFieldCells = 18;

// Rounds down for negative a too, with b above 0: FloorDiv(-1, 3) is -1 and FloorMod(-1, 3) is 2.
// Plain / and % would give 0 and -1, and -1 is no index into kCellOffset.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int FloorMod(int a, int b) { return a - FloorDiv(a, b) * b; }

// Calls a hook if one is set. Each callback reports before its own checks, so a hook hears of
// calls that show nothing, null arguments included.
template <typename Hook, typename... Args>
void Report(const Hook& hook, Args... args) {
  if (hook) hook(args...);
}

bool IsFootSoldier(int unitClass) {
  return unitClass == UC_TROOPER || unitClass == UC_GENERAL || unitClass == UC_MEDIC;
}

int ClassOf(int unitType) {
  // The check keeps the index inside unitStats; a type that is no unit counts as UC_NOCLASS and so
  // gets the sounds of machines, not of foot soldiers.
  return IsUnitType(unitType) ? static_cast<int>(unitStats[unitType].unitClass) : static_cast<int>(UC_NOCLASS);
}

bool AtSea() {
  return activeBattle != nullptr && activeBattle->snap.baseTerrain == TERRAIN_SEA;
}

// World positions carry 8 fraction bits: a worldX of 2560 is pixel 10.
int ScreenX(const tagAnim* a) { return a->worldX >> 8; }

void PlayAt(uint32_t sound, int x) {
  SoundFx_Play(sound, 0, 0, 0, static_cast<uint32_t>(GetStereo(x)), 0);
}

// A sprite of type placed on cell (x, y), none of any warrior's.
tagAnim* BirthEffect(int type, int x, int y) {
  tagAnim* a = BirthCritter(type, 0, 0, nullptr);
  if (a == nullptr) return nullptr;
  // The node may have belonged to a warrior whose pAnim still points at it. Left uncleared, that
  // entry would let WarriorSprite hand this effect out as the warrior's sprite.
  spriteOwner[static_cast<size_t>(AnimIndex(a))] = nullptr;
  SnapAnimToPos(a, x, y);
  return a;
}

// A sprite of type drawn with parent, at its place and priority + above.
tagAnim* BirthAttached(int type, tagAnim* parent, int above) {
  tagAnim* a = BirthCritter(type, ScreenX(parent), parent->worldY >> 8, nullptr);
  if (a == nullptr) return nullptr;
  spriteOwner[static_cast<size_t>(AnimIndex(a))] = nullptr;
  a->flags = static_cast<int16_t>(a->flags | kAnimAttached);
  // The parent is kept as its pool index, since vars holds 16-bit values and no pointer fits.
  a->vars[3] = static_cast<int16_t>(AnimIndex(parent));
  SetAnimPriority(a, parent->priority + above);
  return a;
}

// The view direction 0..7 of DIR bits, or -1 for bits that name none.
int FacingOf(int dir) {
  switch (dir) {
    // Valid are the four single bits and the four pairs of neighbours, 3, 6, 12 and 9. No bits at
    // all, or opposite ones such as 5, give -1.
    case 1: case 3: case 2: case 6: case 4: case 12: case 8: case 9: return TranslateFacing(dir);
    default: return -1;
  }
}

int WarriorPriority(const WARRIOR* w) {
  return CombatCellPriority(w->xPos, w->yPos, IsFort(w) != 0, WarriorStats(w).moveStyle == FLYS);
}

// Muzzle flashes by unit type, with the shots each burst shows; 0 for types firing themselves.
struct Muzzle {
  int sprite;
  int shots;
};
Muzzle MuzzleOf(int type) {
  switch (type) {
    case ARTILLERY1: case ARTILLERY2: case ARTILLERY3: case ARTILLERY4:
      // The offset relies on consecutive type numbers: ARTILLERY3 gives sprite 417 with 3 shots.
      return {415 + (type - ARTILLERY1), 1 + (type - ARTILLERY1)};
    case PLANE1: case PLANE2: case PLANE3: return {419 + (type - PLANE1), 1 + (type - PLANE1)};
    case SHIP_TRANSPORT: return {422, 1};
    case SHIP_BATTLESHIP: return {423, 1};
    case SHIP_CARRIER: return {424, 1};
    case COLONIZER: return {433, 1};
    case AAV: return {425, 2};
    case AIR_COMMAND: return {426, 1};
    case DESTROYER: return {427, 1};
    case SUBMARINE: return {428, 1};
    case SEA_COLONIZER: return {432, 1};
    case SEA_COMMAND: return {429, 1};
    case FLAK_SHIP: return {430, 1};
    case SIEGE_CRUISER: return {431, 1};
    // Sprite 0 tells CreateShot to run the unit's own firing maneuver. INFANTRY2 to INFANTRY4 take
    // their type number as the number of shots.
    default: return {0, type >= INFANTRY2 && type <= INFANTRY4 ? static_cast<int>(type) : 1};
  }
}

// The cell a warrior aims at: its target's, or the nearest of its target building's.
bool TargetCell(const WARRIOR* w, int* x, int* y) {
  // A warrior target goes before a building. With neither, the result is false and x and y are
  // left untouched.
  if (w->pTarget != nullptr) {
    *x = w->pTarget->xPos;
    *y = w->pTarget->yPos;
    return true;
  }
  if (w->pTargetBldg != nullptr) {
    GetClosestBldgPos(w->pTargetBldg, w->xPos, w->yPos, x, y);
    return true;
  }
  return false;
}

void ShowHit(WARRIOR* target, WARRIOR* shooter, int type) {
  if (target == nullptr) {
    DebugMessage("NULL warrior in CreateHit");
    return;
  }
  if (activeBattle == nullptr) return;  // nothing is shown outside the view
  // A hit follows its target only while that lives and has a sprite of its own; otherwise it
  // stands free on the target's cell.
  tagAnim* parent = target->isAlive != 0 ? WarriorSprite(target) : nullptr;
  tagAnim* hit = nullptr;
  if (parent != nullptr) {
    hit = BirthAttached(type, parent, 2);
  } else {
    hit = BirthEffect(type, target->xPos, target->yPos);
    if (hit != nullptr) SetAnimPriority(hit, kFreeHitPriority);
  }
  if (hit == nullptr) return;
  uint32_t sound = 0;
  if (type == kMindBlastHit) {
    sound = kMindBlastHitSound;
  } else if (type == kMindControlHit) {
    sound = kMindControlHitSound;
  } else if (!IsFootSoldier(ClassOf(target->type))) {
    // Machines and other non-soldiers sound by who hit them: 127 for a foot soldier, 128 for other
    // shooters or none. Foot soldiers cry out instead, with 85 to 87 one time in a hundred and 94
    // to 102 otherwise.
    sound = shooter != nullptr && IsFootSoldier(ClassOf(shooter->type)) ? 127 : 128;
  } else if (LocalRand() % 100 == 0) {
    sound = static_cast<uint32_t>(85 + LocalRand() % 3);
  } else {
    sound = static_cast<uint32_t>(94 + LocalRand() % 9);
  }
  PlayAt(sound, ScreenX(hit));
}

void ShowCast(WARRIOR* w, int type, uint32_t sound) {
  tagAnim* a = w != nullptr ? WarriorSprite(w) : nullptr;
  if (a == nullptr) return;
  PlayAt(sound, ScreenX(a));
  // One above the caster, while an attached hit goes two above its target, so a hit on the same
  // sprite covers the cast.
  BirthAttached(type, a, 1);
}

// The warrior's pointer names the loop: it must be the one CreateJuggernautYell started it with.
void StopYell(WARRIOR* w) { SoundFx_StopLoopCombat(w); }

void ClearWarriorSprites(BATTLE* b) {
  if (b != nullptr) {
    // Only the links are cut here; the sprites stay in the pool. A null battle still empties the
    // owner table.
    for (WARRIOR* w = b->pHeadWarrior; w != nullptr; w = w->pNext) w->pAnim = nullptr;
  }
  spriteOwner.fill(nullptr);
}

// Makes the map window's dirty area be drawn again.
void InvalidateDirtyRect() {
  if (dirtyRect.right <= dirtyRect.left || dirtyRect.bottom <= dirtyRect.top) return;
  if (hWorldMap != 0) plat::InvalidateRect(hWorldMap, &dirtyRect, false);
}

// Steps the sprites once and shows the frame.
void ShowFrame() {
  // Sprites move first, so the frame drawn below shows them at their new places.
  AnimDriver(1);
  Offport* port = dib[kPlaySurface].pOffport;
  if (port != nullptr) PushActiveOffport(port);
  RunHookOr(windowHooks.drawSettlement, DrawSettlement);
  if (port != nullptr) PopActiveOffport();
  // By now the rectangle holds what was added since PrepareFrame cleared it.
  InvalidateDirtyRect();
  RedrawVideoNow();
}

void PrepareFrame() {
  // Must come before a round is fought: SetWarriorMotion adds the old places of sprites to the
  // rectangle, and clearing it afterwards would lose them.
  ClearDirtyRect();
  SetActiveSurface(kPlaySurface);
}

bool InvolvesLocalSeat(const BATTLE& b) {
  if (debugVar2 != 0) return true;
  const int me = localHumanPlayer;
  // Also keeps the shift below in range, as a seat of -1 has no bit.
  if (me < 0 || me >= NUM_SEATS) return false;
  // One bit per seat: seat 3 took part when the bit of value 8 is set.
  return b.idDef == me || b.idInv == me || ((b.participants >> me) & 1) != 0;
}

bool IsShowable(int i) {
  // The range test comes first because the rest index the tables with i.
  return i >= 0 && i < MAX_BATTLES && g_battleKept[i] != 0 && g_aBattles[i].pTerr != nullptr &&
         InvolvesLocalSeat(g_aBattles[i]);
}

}  // namespace

// --- priorities and pans ------------------------------------------------------------------------

int CombatCellPriority(int x, int y, bool fort, bool flies) {
  // Flyers share one priority wherever they are, so their cell does not matter.
  if (flies) return kFlyerPriority;
  const int offset = fort ? kFortOffset : kCellOffset[FloorMod(x, 3)][FloorMod(y, 3)];
  // Off the grid a warrior takes the band of the nearest grid tile.
  const int row = std::clamp(FloorDiv(y, kCellsPerTile), 0, kGridSide - 1);
  // Past the last column there is no tile to look up, so the row alone picks the band: cell (18,
  // 7) is in row 2 with offset 5, giving 3700 + 160 + 5 = 3865.
  if (x >= kFieldCells) return (row + 35) * 100 + 160 + offset;
  const int col = std::clamp(FloorDiv(x, kCellsPerTile), 0, kGridSide - 1);
  // Cell (5, 7) lies on tile column 1, row 2, entry 13 of tilePriority, and its offset is
  // kCellOffset[2][1], 25. It gets that entry times 100, + 85; a fort there gets + 75.
  return tilePriority[row * kGridSide + col] * 100 + 60 + offset;
}

int GetStereo(int x) {
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  // A map area without width gives the centre and avoids dividing by zero.
  if (m.w <= 0) return 0;
  // Maps the map area's left edge to -10000 and its right edge to 10000. With w 400, an x 200
  // inside gives 10000 - 10000 = 0, and one 400 inside gives 10001, which the clamp takes to
  // 10000. The product is 64-bit so that it cannot overflow.
  const int64_t pan = static_cast<int64_t>(x - m.x) * 20001 / m.w - 10000;
  return static_cast<int>(std::clamp<int64_t>(pan, -10000, 10000));
}

tagAnim* WarriorSprite(const WARRIOR* w) {
  if (w == nullptr || w->pAnim == nullptr) return nullptr;
  const int index = AnimIndex(w->pAnim);
  // All three must hold: the node is in the pool, it is alive, and it was born for this very
  // warrior. The index is tested before it is used on spriteOwner.
  if (index < 0 || !IsAnimLive(w->pAnim) || spriteOwner[static_cast<size_t>(index)] != w) return nullptr;
  return w->pAnim;
}

void PauseWarrior(int frames, tagAnim* anim) {
  if (anim == nullptr) {
    DebugMessage("NULL anim in PauseWarrior");
    return;
  }
  // Game frames become playback steps; the clamp is needed because both delay fields hold 16 bits.
  const int steps = std::clamp(frames * kCombatPlaybackSpeed, -32768, 32767);
  anim->delay = static_cast<int16_t>(steps);
  anim->moveDelay = static_cast<int16_t>(steps);
}

// --- births -------------------------------------------------------------------------------------

void BirthCombatSprites() {
  // Cuts the links of an earlier birth, so a warrior skipped below ends up without a sprite
  // instead of with an old one.
  ClearWarriorSprites(activeBattle);
  if (activeBattle == nullptr) return;
  const bool sea = AtSea();
  for (WARRIOR* w = activeBattle->pHeadWarrior; w != nullptr; w = w->pNext) {
    if (!IsUnitType(w->type)) continue;
    const int row = WarriorCritterRow(w, sea, "BirthCombatSprites: Missile from ?");
    if (row < 0) continue;
    tagAnim* a = BirthCritter(row, 0, 0, nullptr);
    // With no sprite to be had the warrior still fights; callbacks that need its sprite just
    // return.
    if (a == nullptr) continue;
    // Owner and pAnim must both be set before SetWarriorMotion, which finds the sprite through
    // WarriorSprite and places it standing on its cell.
    spriteOwner[static_cast<size_t>(AnimIndex(a))] = w;
    w->pAnim = a;
    SetWarriorMotion(w, 0);
  }
}

// --- the engine's callbacks ---------------------------------------------------------------------

void SetWarriorMotion(WARRIOR* w, int speed) {
  Report(combatViewHooks.setWarriorMotion, w, speed);
  tagAnim* a = WarriorSprite(w);
  if (a == nullptr) return;
  // Marks the place the sprite leaves, before it is moved, or its old picture would stay on the
  // screen.
  AdjustDirtyRect(a->screenX, a->screenY, a->screenW, a->screenH);
  int facing = FacingOf(w->dir);
  if (facing < 0) {
    // Bits that name no direction leave the warrior standing in facing 0, whatever speed was asked
    // for; facing also indexes the distance tables below.
    facing = 0;
    speed = 0;
  }
  const bool fort = IsFort(w) != 0;
  // A missile keeps the direction and maneuver it was born with.
  if (IsMissile(w) == 0) {
    a->vars[2] = static_cast<int16_t>(facing);
    // A fort's row runs the fort script: restarting it at maneuver 0 shows the turret.
    StartManeuver(a, 0, 1);
  }
  if (fort) {
    // A fort's sprite sits one cell further on both axes: a fort at (6, 9) is drawn at (7, 10).
    SnapAnimToPos(a, w->xPos + 1, w->yPos + 1);
  } else {
    SnapAnimToPos(a, w->xPos, w->yPos);
  }
  const int priority = WarriorPriority(w);
  if (speed != 0) {
    // The speed counts rounds per move, so a larger one is slower: 2 spreads the distance over the
    // frames of two rounds.
    const int steps = speed * kCombatPlaybackSpeed;
    a->xSpeed = static_cast<int16_t>(xDistance[facing] / steps);
    a->ySpeed = static_cast<int16_t>(yDistance[facing] / steps);
    SetAnimPriority(a, priority);
  } else {
    a->xSpeed = 0;
    a->ySpeed = 0;
    // A standing fort keeps its priority: one less would put it under its building.
    SetAnimPriority(a, fort ? priority : priority - 1);
  }
}

void CreateShot(WARRIOR* w) {
  Report(combatViewHooks.createShot, w);
  if (w == nullptr || w->isAlive == 0) return;
  tagAnim* a = WarriorSprite(w);
  if (a == nullptr) return;
  PlayAt(WarriorStats(w).shootSoundID, ScreenX(a));
  const Muzzle muzzle = MuzzleOf(w->type);
  if (muzzle.sprite != 0) {
    tagAnim* flash = BirthAttached(muzzle.sprite, a, 1);
    if (flash != nullptr) {
      // vars[1] counts the shots still to come after the first, so a burst of 3 starts with 2.
      flash->vars[1] = static_cast<int16_t>(muzzle.shots - 1);
      flash->vars[2] = a->vars[2];
    }
    return;
  }
  // Firing would restart the sprite at maneuver 1 and undo the wreck shown since DestroyAnim.
  if (a->vars[0] == 2 || a->vars[0] == 3) return;  // destroyed
  int tx = 0, ty = 0;
  if (TargetCell(w, &tx, &ty)) {
    // Only the signs count, not the distance: from (5, 5) to (9, 2) dx is 1 and dy is -1, which is
    // north and east together.
    const int dx = (tx > w->xPos) - (tx < w->xPos);
    const int dy = (ty > w->yPos) - (ty < w->yPos);
    const int dir = (dy < 0 ? DIR_NORTH : 0) | (dx > 0 ? DIR_EAST : 0) | (dy > 0 ? DIR_SOUTH : 0) |
                    (dx < 0 ? DIR_WEST : 0);
    const int facing = FacingOf(dir);
    // A target on the warrior's own cell gives no direction, so the old facing stays; a fort is
    // not turned either.
    if (facing >= 0 && IsFort(w) == 0) a->vars[2] = static_cast<int16_t>(facing);
  }
  a->vars[1] = static_cast<int16_t>(muzzle.shots - 1);
  StartManeuver(a, 1, 1);
}

void CreateHit(WARRIOR* target, WARRIOR* shooter, int critter) {
  Report(combatViewHooks.createHit, target, shooter, critter);
  ShowHit(target, shooter, critter);
}

void CreateMindBlastHit(WARRIOR* target, WARRIOR* shooter) {
  Report(combatViewHooks.createMindBlastHit, target, shooter);
  ShowHit(target, shooter, kMindBlastHit);
}

void CreateMindControlHit(WARRIOR* target, WARRIOR* shooter) {
  Report(combatViewHooks.createMindControlHit, target, shooter);
  ShowHit(target, shooter, kMindControlHit);
}

void CreateMindBlastShot(WARRIOR* w) {
  Report(combatViewHooks.createMindBlastShot, w);
  ShowCast(w, kMindBlastCast, kMindBlastCastSound);
}

void CreateMindControlShot(WARRIOR* w) {
  Report(combatViewHooks.createMindControlShot, w);
  ShowCast(w, kMindControlCast, kMindControlCastSound);
}

void CreateBoom(int x, int y, int size) {
  Report(combatViewHooks.createBoom, x, y, size);
  if (activeBattle == nullptr) return;  // nothing is shown outside the view
  // Sizes outside 0 to 2 are pulled in, so the sprite is one of 182 to 184.
  tagAnim* a = BirthEffect(kExplosionSmall + std::clamp(size, 0, 2), x, y);
  if (a == nullptr) return;
  a->vars[0] = static_cast<int16_t>(LocalRand() % 3);
  // Blasts of the same round do not all start together: 4 of the 15 entries are 0, and the longest
  // wait is 10.
  a->vars[1] = static_cast<int16_t>(kStartDelays[LocalRand() % 15]);
  SetAnimPriority(a, kFreeExplosionPriority);
  PlayAt(kBoomSound, ScreenX(a));
}

void CreateMineBlast(WARRIOR* w) {
  Report(combatViewHooks.createMineBlast, w);
  if (w == nullptr || activeBattle == nullptr) return;
  // The blast stands on the mine's cell, so it shows even when the mine has no sprite.
  tagAnim* a = BirthEffect(w->type == SEA_MINE ? kSeaMineBlast : kLandMineBlast, w->xPos, w->yPos);
  if (a == nullptr) return;
  a->vars[0] = 0;
  a->vars[1] = static_cast<int16_t>(kStartDelays[LocalRand() % 15]);
  SetAnimPriority(a, kFreeExplosionPriority);
  PlayAt(kBoomSound, ScreenX(a));
}

void CreateBldgHit(BLDG* b, int shooterType) {
  Report(combatViewHooks.createBldgHit, b, shooterType);
  if (b == nullptr) {
    DebugMessage("NULL building in CreateBldgHit");
    return;
  }
  if (activeBattle == nullptr) return;
  tagAnim* a = BirthEffect(kHitSpark, b->xPos, b->yPos);
  if (a == nullptr) return;
  SetAnimPriority(a, kFreeHitPriority);
  PlayAt(IsFootSoldier(ClassOf(shooterType)) ? kBldgHitByTrooperSound : kBldgHitSound, ScreenX(a));
}

void CreateJuggernautHit(WARRIOR* w) {
  Report(combatViewHooks.createJuggernautHit, w);
  if (w == nullptr || w->isAlive == 0 || activeBattle == nullptr) return;
  tagAnim* parent = WarriorSprite(w);
  tagAnim* a = BirthEffect(kHitSpark, w->xPos, w->yPos);
  // The spark is not attached to the warrior; it only takes a priority one above its sprite, when
  // there is one.
  if (a != nullptr) SetAnimPriority(a, parent != nullptr ? parent->priority + 1 : kFreeHitPriority);
  StopYell(w);
  PlayAt(kBldgHitSound, a != nullptr ? ScreenX(a) : 0);
}

void CreateJuggernautYell(WARRIOR* w) {
  Report(combatViewHooks.createJuggernautYell, w);
  if (w == nullptr || w->isAlive == 0) return;
  tagAnim* a = WarriorSprite(w);
  if (a == nullptr) return;
  const uint32_t yell = static_cast<uint32_t>(107 + LocalRand() % 3);
  // Loops until StopYell names the same warrior; the pan is taken once, from where the sprite is
  // now.
  SoundFx_StartLoopCombat(yell, w, static_cast<uint32_t>(GetStereo(ScreenX(a))));
}

void StopJuggernautYell(WARRIOR* w) {
  Report(combatViewHooks.stopJuggernautYell, w);
  if (w == nullptr || activeBattle == nullptr) return;
  StopYell(w);
}

void DestroyAnim(WARRIOR* w, int isMindBlast) {
  Report(combatViewHooks.destroyAnim, w, isMindBlast);
  if (w == nullptr) {
    DebugMessage("NULL warrior in DestroyAnim");
    return;
  }
  tagAnim* a = WarriorSprite(w);
  if (a == nullptr) return;
  // Classes without a case of their own, foot soldiers among them, keep this small explosion with
  // debris and get a random sound from 71 to 83.
  int boom = kExplosionSmall;
  int debris = kDebris;
  uint32_t sound = 0;
  const int cls = ClassOf(w->type);
  switch (cls) {
    case UC_ARTILLERY:
    case UC_AAV:
      boom = 183;
      sound = 126;
      break;
    case UC_BOMBER: case UC_BATTLESHIP: case UC_ACOM: case UC_DEST: case UC_SUB:
    case UC_SEA_COLONIZER: case UC_AEGIS: case UC_FSHIP: case UC_SIEGE:
      boom = 185;
      debris = 0;
      sound = 126;
      break;
    case UC_MISSILE:
    case UC_MINE:
      boom = 186;
      debris = 0;
      sound = 117;
      break;
    case UC_FORT:
      boom = 184;
      debris = 0;
      sound = static_cast<uint32_t>(59 + LocalRand() % 7);
      break;
    default:
      sound = static_cast<uint32_t>(71 + LocalRand() % 13);
      break;
  }
  // A mind blast kills without an explosion and without its sound, but the debris below still
  // appears.
  if (isMindBlast == 0) {
    tagAnim* e = BirthCritter(boom, ScreenX(a), a->worldY >> 8, nullptr);
    if (e != nullptr) {
      spriteOwner[static_cast<size_t>(AnimIndex(e))] = nullptr;
      e->vars[0] = static_cast<int16_t>(LocalRand() % 3);
      // Explosion above debris, debris above the warrior. Both read its priority now, before it
      // drops to the ground layer.
      SetAnimPriority(e, a->priority + 2);
      PlayAt(sound, ScreenX(e));
    }
  }
  if (debris != 0) {
    tagAnim* d = BirthCritter(debris, ScreenX(a), a->worldY >> 8, nullptr);
    if (d != nullptr) {
      spriteOwner[static_cast<size_t>(AnimIndex(d))] = nullptr;
      d->vars[1] = kDebrisDelay;
      SetAnimPriority(d, a->priority + 1);
    }
  }
  // Maneuver 2 shows the destroyed unit; 3 is the variant for a UC_AAV lost in a sea battle.
  StartManeuver(a, cls == UC_AAV && AtSea() ? 3 : 2, 1);
  a->xSpeed = 0;
  a->ySpeed = 0;
  // Keeps the band and replaces the place in it: 1385 becomes 1351. A fort keeps its priority and
  // stays over its building.
  if (cls != UC_FORT) SetAnimPriority(a, a->priority / 100 * 100 + kGroundLayer);
  if (WarriorJuggernaut(w) != 0) StopYell(w);
}

// --- yells --------------------------------------------------------------------------------------

void StartBerserkYells(BATTLE* b) {
  if (b == nullptr) return;
  int n = 0;
  for (const WARRIOR* w = b->pHeadWarrior; w != nullptr; w = w->pNext) n += WarriorBerserk(w) != 0 ? 1 : 0;
  if (n == 0) return;
  // One pick for all n berserkers, so the same yell sounds n times: 49 to 53, or 54 to 58 one time
  // in fifty.
  int yell = 49 + LocalRand() % 5;
  if (LocalRand() % 50 == 0) yell += 5;
  for (int i = 0; i < n; ++i) SoundFx_Play(static_cast<uint32_t>(yell), 0, 0, 0, 0, 0);
}

void StopAllYelling() { SoundFx_StopAllLoopCombat(); }

// --- replay -------------------------------------------------------------------------------------

int FindNextBattle(int i) {
  // A lastBattle of -1 starts the search at 0. It does not wrap round: past the last battle the
  // answer is -1.
  for (int j = std::max(i + 1, 0); j < MAX_BATTLES; ++j) {
    if (IsShowable(j)) return j;
  }
  return -1;
}

int FindPreviousBattle(int i) {
  for (int j = std::min(i - 1, MAX_BATTLES - 1); j >= 0; --j) {
    if (IsShowable(j)) return j;
  }
  return -1;
}

void StartReplayBattle(BATTLE* b) {
  // The pointer has to lie inside g_aBattles, because the battle is remembered by its index there.
  if (b == nullptr || b < g_aBattles || b >= g_aBattles + MAX_BATTLES || b->pTerr == nullptr) return;
  lastBattle = static_cast<int32_t>(b - g_aBattles);
  // A start over a running replay keeps what the first start saved.
  if (isCombatReplay == 0) {
    oldActiveTer = activeTerritory;
    oldLayout = screenLayout;
  }
  roundTimer = 0;
  combatPaused = 0;
  EndNarrator();
  isCombatReplay = 1;
  // With the owner table empty, WarriorSprite finds nothing until sprites are born again, so
  // ResetBattle cannot touch sprites of the previous battle.
  ClearWarriorSprites(b);
  ResetBattle(b);
  activeBattle = b;
  // Layout, territory and activeBattle are all in place before the redraw is asked for.
  screenLayout = 2;
  activeTerritory = b->pTerr->tNum;
  RedrawBackWnd();
  SoundFx_StartMusic(3, 0);
  StartBerserkYells(b);
}

void EndReplayBattle() {
  StopAllYelling();
  // Has to run while activeBattle is still set, or its warriors would keep their pAnim.
  ClearWarriorSprites(activeBattle);
  isCombatReplay = 0;
  activeBattle = nullptr;
  // These are the values StartReplayBattle saved, which is why CloseViewCombat calls this only
  // while a replay runs.
  activeTerritory = oldActiveTer;
  screenLayout = static_cast<int8_t>(oldLayout);
  SoundFx_StartMusic(2, 0);
}

void UpdateCombatAnimations() {
  // A paused or finished battle shows no new frame, so its sprites stand still as well.
  if (activeBattle == nullptr || combatPaused != 0 || IsBattleDone() != 0) return;
  PrepareFrame();
  // In the calls between two rounds the sprites only move on.
  if (++roundTimer >= kCombatPlaybackSpeed) {
    FightRound();
    roundTimer = 0;
  }
  ShowFrame();
}

void SkipToEndOfBattle() {
  // A pause does not matter here: combatPaused is not tested, so the skip works from a paused
  // battle too.
  if (activeBattle == nullptr || IsBattleDone() != 0) return;
  PrepareFrame();
  // The round counter ends every battle; the bound only guards a broken record.
  for (int r = 0; r < 2 * LAST_BATTLE_ROUND && IsBattleDone() == 0; ++r) FightRound();
  // The rounds just fought may have started yell loops, and no later round will stop them.
  StopAllYelling();
  ShowFrame();
}

void PauseReplayBattle() { combatPaused = combatPaused != 0 ? 0 : 1; }

void RepeatThisBattle() {
  if (lastBattle < 0 || lastBattle >= MAX_BATTLES) return;
  // Ending first puts the saved territory and layout back, so the start that follows saves those
  // and not the replay's own.
  EndReplayBattle();
  StartReplayBattle(&g_aBattles[lastBattle]);
}

void ReplayPreviousBattle() {
  const int i = FindPreviousBattle(lastBattle);
  if (i < 0) return;
  EndReplayBattle();
  StartReplayBattle(&g_aBattles[i]);
}

void ReplayNextBattle() {
  const int i = FindNextBattle(lastBattle);
  // With no further battle the current replay goes on untouched.
  if (i < 0) return;
  EndReplayBattle();
  StartReplayBattle(&g_aBattles[i]);
}

// --- the screen ---------------------------------------------------------------------------------

int InitViewCombat(BATTLE* battle) {
  // A second call while the view is open changes nothing and returns 0, as a failed open does.
  if (viewScreen.IsOpen()) return 0;
  BATTLE* previous = activeBattle;
  // Set ahead of Open so the battle is known while the screen is built; a failed open puts the
  // previous one back.
  activeBattle = battle;
  if (viewScreen.Open(DLG_COMBAT, kBarTemplate) == 0) {
    activeBattle = previous;
    return 0;
  }
  gpViewCombat = viewScreen.menu();
  oldComDialog = viewScreen.below();
  return 1;
}

bool IsViewCombatOpen() { return viewScreen.IsOpen(); }

int CheckViewCombat() {
  KASSERT(gpViewCombat != nullptr);
  if (gpViewCombat == nullptr) return 0;
  int32_t item = 0;
  const int32_t answer = PollSMenu(gpViewCombat, &item);
  // An item counts once: when its click completes, not at the poll that starts over after it.
  if (answer == 0 && item != 0 && MSDown() == 0 && gpViewCombat->poll.init == 0 &&
      (gpViewCombat->info & SM_INFO_DISABLED) == 0) {
    switch (item) {
      case kCombatPrevious: ReplayPreviousBattle(); break;
      case kCombatNext: ReplayNextBattle(); break;
      case kCombatPause: PauseReplayBattle(); break;
      case kCombatRepeat: RepeatThisBattle(); break;
      case kCombatSkipToEnd: SkipToEndOfBattle(); break;
      case kCombatClose:
        CloseViewCombat();
        // Returns without drawing, as the menu is gone after the close.
        return answer;
      default: break;
    }
  }
  DrawViewCombat();
  return answer;
}

void DrawViewCombatFrame() {
  if (gpActiveOffport == nullptr) return;
  // Takes a reference that the dispose at the end gives back; the lock is undone separately, and
  // only when it yielded an image.
  KVLibData handle = GetKvLibDataHandleEx(nullptr, IMAG_TYPE_CODE, kFrameImage, KVLIB_ID_VALUE, KVLIB_ADD_REF);
  if (handle == nullptr) return;
  MPHandle h = KvLibMemHandle(handle);
  auto* image = static_cast<ImageDef*>(LockMPHandle(h, 1));
  if (image != nullptr) {
    for (int f = 0; f < 4; ++f) {
      ImgDraw(image, kCombatFrameSet, f, 0, kCombatFramePieces[f].x, kCombatFramePieces[f].y, -1);
    }
    LockMPHandle(h, 0);
  }
  DisposeKvLibDataHandleEx(handle, 1);
}

void DrawViewCombat() {
  SMenu* menu = gpViewCombat;
  Offport* port = dib[kPlaySurface].pOffport;
  if (menu == nullptr || port == nullptr) return;
  menu->offport = port;
  // The order makes the layers: frame below, buttons on it, tooltip on top.
  DrawInterfaceDialogWith(menu, [](SMenu* m) {
    DrawViewCombatFrame();
    DrawSMenu(m);
    DrawTTip();
  });
}

void InvalidateViewCombat() {
  const SMenu* m = gpViewCombat;
  if (m == nullptr) return;
  const RECT r{m->x, m->y, m->x + m->width, m->y + m->height};
  InvalidateInterfaceRect(&r);
}

void DisableViewCombat(bool flag) { viewScreen.Disable(flag); }

void CloseViewCombat() {
  if (!viewScreen.IsOpen()) return;
  // Must come before activeBattle is cleared, since ending the replay needs the battle to unlink
  // its warriors.
  if (isCombatReplay != 0) EndReplayBattle();
  activeBattle = nullptr;
  gpViewCombat = nullptr;
  // The main panel comes back whatever screen the view was opened over (the event log's
  // reports open it with the panel disabled under the log).
  DisableMainPanelScreen(false);
  viewScreen.Close();
}

KESTRANE_STATE_RESET(kResetState, [] {
  activeBattle = nullptr;
  isCombatReplay = 0;
  roundTimer = 0;
  combatPaused = 0;
  // With -1 Repeat does nothing and Next begins at battle 0.
  lastBattle = -1;
  oldActiveTer = 0;
  oldLayout = 0;
  oldComDialog = DLG_NONE;
  gpViewCombat = nullptr;
  viewScreen = InterfaceScreen{};
  combatViewHooks = CombatViewHooks{};
  spriteOwner.fill(nullptr);
});
