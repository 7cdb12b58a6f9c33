/*
 * Converts capsules and their payload views to and from wire bytes by walking constexpr field
 * tables, one table per record. Each row gives a field's name, offset, element width and element
 * count, and the asserts hold the tables to the record layouts at build time. A command's sender
 * fills a view, a Write function encodes it into capData, and EncodeCapsule then turns the whole
 * capsule into its 90-byte image. The receiver goes the other way, DecodeCapsule first and then
 * the Read function that suits the command. The views carry no tag of their own, so both ends must
 * choose the same one from capType.
 */
#include "commands/capsule.h"

#include <cstring>

#include "engine/save/record_codec.h"

namespace {

using save::FieldKind;
using save::FieldList;
using save::FieldRow;

constexpr FieldKind kValue = FieldKind::Value;
// Marks padding, which still needs a row because the coverage asserts count every byte of a
// record.
constexpr FieldKind kZero = FieldKind::Meaningless;

// The handle of the sending peer is local to the receiving machine, but it travels as a field
// like the rest: senders write 0 and the transport overwrites it on receipt.
constexpr FieldList<12> kCapsuleFields{{
    {"capGameNum", offsetof(_capsule, capGameNum), 1, 1, kValue},
    {"capOrigin", offsetof(_capsule, capOrigin), 1, 1, kValue},
    {"capDestination", offsetof(_capsule, capDestination), 1, 1, kValue},
    {"capPad3", offsetof(_capsule, capPad3), 1, 1, kZero},
    {"capNetOrigin", offsetof(_capsule, capNetOrigin), 4, 1, kValue},
    {"capType", offsetof(_capsule, capType), 1, 1, kValue},
    {"capPad9", offsetof(_capsule, capPad9), 1, 1, kZero},
    {"capSequenceNum", offsetof(_capsule, capSequenceNum), 4, 1, kValue},
    {"capLength", offsetof(_capsule, capLength), 4, 1, kValue},
    {"capCheck", offsetof(_capsule, capCheck), 2, 1, kValue},
    {"capCompl", offsetof(_capsule, capCompl), 2, 1, kValue},
    {"capData", offsetof(_capsule, capData), 1, kCapsuleDataSize, kValue},
}};
// Adding, resizing or moving a member without updating its row stops the build here, instead of
// letting a byte go untransmitted or be written twice.
static_assert(save::CoversEveryByteOnce(kCapsuleFields, sizeof(_capsule)));

// Six 16-bit words in a row, so word n starts at payload byte 2n. The command layer patches a
// fresh identifier straight into capData on that basis: word 2 is dData1, at byte 4.
constexpr FieldList<6> kGenericFields{{
    {"dPlayerNum", offsetof(C_GENERIC, dPlayerNum), 2, 1, kValue},
    {"dItem", offsetof(C_GENERIC, dItem), 2, 1, kValue},
    {"dData1", offsetof(C_GENERIC, dData1), 2, 1, kValue},
    {"dData2", offsetof(C_GENERIC, dData2), 2, 1, kValue},
    {"dData3", offsetof(C_GENERIC, dData3), 2, 1, kValue},
    {"dData4", offsetof(C_GENERIC, dData4), 2, 1, kValue},
}};
static_assert(save::CoversEveryByteOnce(kGenericFields, sizeof(C_GENERIC)));

constexpr FieldList<3> kTextFields{{
    {"dPlayerNum", offsetof(C_TEXTDATA, dPlayerNum), 2, 1, kValue},
    {"dData", offsetof(C_TEXTDATA, dData), 2, 1, kValue},
    {"text", offsetof(C_TEXTDATA, text), 1, 60, kValue},
}};
static_assert(save::CoversEveryByteOnce(kTextFields, sizeof(C_TEXTDATA)));

constexpr FieldList<2> kAllDataFields{{
    {"dPlayerNum", offsetof(C_ALLDATA, dPlayerNum), 2, 1, kValue},
    {"buf", offsetof(C_ALLDATA, buf), 1, 64, kValue},
}};
static_assert(save::CoversEveryByteOnce(kAllDataFields, sizeof(C_ALLDATA)));

// Rows hold offsets from the start of the outer record, so members of the nested WORLD need its
// own position added. It starts at byte 40 and its rows add up to 20 bytes, which ends it at 60,
// where chSkillLevel begins.
constexpr uint32_t kWorldAt = offsetof(C_GAMESTART, dWorld);

constexpr FieldList<32> kGameStartFields{{
    {"dSeed", offsetof(C_GAMESTART, dSeed), 4, 1, kValue},
    {"dAiCheatFlags", offsetof(C_GAMESTART, dAiCheatFlags), 2, 1, kValue},
    {"dATimerClock", offsetof(C_GAMESTART, dATimerClock), 2, 1, kValue},
    {"dLPlayerClock", offsetof(C_GAMESTART, dLPlayerClock), 2, 1, kValue},
    {"dPlayerNum", offsetof(C_GAMESTART, dPlayerNum), 1, 1, kValue},
    {"dRace", offsetof(C_GAMESTART, dRace), 1, 7, kValue},
    {"dController", offsetof(C_GAMESTART, dController), 1, 7, kValue},
    {"dNumPlayers", offsetof(C_GAMESTART, dNumPlayers), 1, 1, kValue},
    {"dCitiesToWin", offsetof(C_GAMESTART, dCitiesToWin), 1, 1, kValue},
    {"dComputerSkill", offsetof(C_GAMESTART, dComputerSkill), 1, 1, kValue},
    {"dUseEvents", offsetof(C_GAMESTART, dUseEvents), 1, 1, kValue},
    {"dAbilityType", offsetof(C_GAMESTART, dAbilityType), 1, 1, kValue},
    {"dFastProduction", offsetof(C_GAMESTART, dFastProduction), 1, 1, kValue},
    {"dATimer", offsetof(C_GAMESTART, dATimer), 1, 1, kValue},
    {"dLPlayerTimer", offsetof(C_GAMESTART, dLPlayerTimer), 1, 1, kValue},
    {"reserved33", offsetof(C_GAMESTART, reserved33), 1, 1, kZero},
    {"dLoadGame", offsetof(C_GAMESTART, dLoadGame), 1, 1, kValue},
    {"dGameVictoryType", offsetof(C_GAMESTART, dGameVictoryType), 1, 1, kValue},
    {"dNumShrinesToWin", offsetof(C_GAMESTART, dNumShrinesToWin), 1, 1, kValue},
    {"dNumTurnsToWin", offsetof(C_GAMESTART, dNumTurnsToWin), 1, 1, kValue},
    {"dLoadRaces", offsetof(C_GAMESTART, dLoadRaces), 1, 1, kValue},
    {"pad39", offsetof(C_GAMESTART, pad39), 1, 1, kZero},
    // The planet record, byte for byte in its own layout.
    {"dWorld.randSeed1", kWorldAt + offsetof(WORLD, randSeed1), 4, 1, kValue},
    {"dWorld.randSeed2", kWorldAt + offsetof(WORLD, randSeed2), 4, 1, kValue},
    {"dWorld.numTerritories", kWorldAt + offsetof(WORLD, numTerritories), 2, 1, kValue},
    {"dWorld.w", kWorldAt + offsetof(WORLD, w), 1, 1, kValue},
    {"dWorld.h", kWorldAt + offsetof(WORLD, h), 1, 1, kValue},
    {"dWorld.color", kWorldAt + offsetof(WORLD, color), 1, 1, kValue},
    {"dWorld.percentTerrain", kWorldAt + offsetof(WORLD, percentTerrain), 1, 6, kValue},
    {"dWorld.terSize", kWorldAt + offsetof(WORLD, terSize), 1, 1, kValue},
    {"chSkillLevel", offsetof(C_GAMESTART, chSkillLevel), 1, 7, kValue},
    {"pad67", offsetof(C_GAMESTART, pad67), 1, 1, kZero},
}};
static_assert(save::CoversEveryByteOnce(kGameStartFields, sizeof(C_GAMESTART)));

// The same shift for the nested checksums: the list starts at byte 4, so RandomCRC, at 24 within
// it, is at 28 and ends the record at 32.
constexpr uint32_t kCrcAt = offsetof(C_STATECHECK, crcList);

constexpr FieldList<9> kStateCheckFields{{
    {"dPlayerNum", offsetof(C_STATECHECK, dPlayerNum), 2, 1, kValue},
    {"dItem", offsetof(C_STATECHECK, dItem), 2, 1, kValue},
    {"GenDataCRC", kCrcAt + offsetof(tagGameCRCList, GenDataCRC), 4, 1, kValue},
    {"PlayersCRC", kCrcAt + offsetof(tagGameCRCList, PlayersCRC), 4, 1, kValue},
    {"TechCRC", kCrcAt + offsetof(tagGameCRCList, TechCRC), 4, 1, kValue},
    {"BuildingsCRC", kCrcAt + offsetof(tagGameCRCList, BuildingsCRC), 4, 1, kValue},
    {"ArmiesCRC", kCrcAt + offsetof(tagGameCRCList, ArmiesCRC), 4, 1, kValue},
    {"TerritoriesCRC", kCrcAt + offsetof(tagGameCRCList, TerritoriesCRC), 4, 1, kValue},
    {"RandomCRC", kCrcAt + offsetof(tagGameCRCList, RandomCRC), 4, 1, kValue},
}};
static_assert(save::CoversEveryByteOnce(kStateCheckFields, sizeof(C_STATECHECK)));

// The payload's wire bytes, addressed through the whole record (never through the packed
// member itself).
uint8_t* PayloadBytes(_capsule& cap) {
  // The payload starts at byte 22 of the capsule, and 22 + 68 gives the full 90.
  return reinterpret_cast<uint8_t*>(&cap) + offsetof(_capsule, capData);
}

const uint8_t* PayloadBytes(const _capsule& cap) {
  return reinterpret_cast<const uint8_t*>(&cap) + offsetof(_capsule, capData);
}

// View cannot be deduced from the arguments, so callers name it, and they must pair it with its
// own table: the template does not check that the two belong together.
template <typename View, std::size_t N>
View ReadView(const FieldList<N>& rows, const _capsule& cap) {
  static_assert(sizeof(View) <= kCapsuleDataSize);
  // Starts from zeros, so nothing in the returned view is indeterminate.
  View view{};
  save::DecodeFields(rows, PayloadBytes(cap), &view);
  return view;
}

template <typename View, std::size_t N>
void WriteView(const FieldList<N>& rows, _capsule& cap, const View& view) {
  // Keeps a view that outgrows the 68 payload bytes from being encoded past the end of the
  // capsule.
  static_assert(sizeof(View) <= kCapsuleDataSize);
  save::EncodeFields(rows, &view, PayloadBytes(cap));
}

// 59: the last of the 60 bytes is kept for the terminating NUL.
constexpr std::size_t kTextChars = sizeof(C_TEXTDATA::text) - 1;

}  // namespace

CapsuleImage EncodeCapsule(const _capsule& cap) {
  CapsuleImage image{};
  save::EncodeFields(kCapsuleFields, &cap, image.data());
  return image;
}

bool DecodeCapsule(std::span<const uint8_t> message, _capsule* cap) {
  // The decoder gets only a bare pointer, so the length has to be checked before it reads. Longer
  // messages are refused as well as shorter ones.
  if (cap == nullptr || message.size() != kCapsuleSize) return false;
  // Decoding goes into a local capsule, and the caller's is replaced in one assignment once that
  // is complete.
  _capsule decoded{};
  save::DecodeFields(kCapsuleFields, message.data(), &decoded);
  *cap = decoded;
  return true;
}

// Also used to read just the issuing seat of other views, which works where dPlayerNum is the
// first word. In a game start that word is the low half of dSeed instead.
C_GENERIC ReadGeneric(const _capsule& cap) { return ReadView<C_GENERIC>(kGenericFields, cap); }

void WriteGeneric(_capsule& cap, const C_GENERIC& view) { WriteView(kGenericFields, cap, view); }

C_TEXTDATA ReadTextData(const _capsule& cap) {
  C_TEXTDATA view = ReadView<C_TEXTDATA>(kTextFields, cap);
  // A sender may have filled all 60 bytes, in which case the last character is lost to the
  // terminator.
  view.text[kTextChars] = '\0';
  return view;
}

// Stores the text as it stands in the view and adds no terminator; CopyCapsuleText is what
// guarantees one on the sending side.
void WriteTextData(_capsule& cap, const C_TEXTDATA& view) { WriteView(kTextFields, cap, view); }

void CopyCapsuleText(C_TEXTDATA& view, const char* text) {
  // Building the text in a zeroed local buffer supplies both the terminator and the zero fill, and
  // lets text point into view.text itself.
  char copy[sizeof(C_TEXTDATA::text)] = {};
  if (text != nullptr) {
    // The length limit is tested before text[i] is read, so an unterminated source is read for at
    // most 59 characters. For "Hi" the loop stores two characters and the other 58 bytes stay
    // zero.
    for (std::size_t i = 0; i < kTextChars && text[i] != '\0'; ++i) copy[i] = text[i];
  }
  std::memcpy(view.text, copy, sizeof(copy));
}

C_ALLDATA ReadAllData(const _capsule& cap) { return ReadView<C_ALLDATA>(kAllDataFields, cap); }

// Fills 66 of the 68 payload bytes; the last two keep what they held.
void WriteAllData(_capsule& cap, const C_ALLDATA& view) { WriteView(kAllDataFields, cap, view); }

C_GAMESTART ReadGameStart(const _capsule& cap) {
  return ReadView<C_GAMESTART>(kGameStartFields, cap);
}

// This view is as large as the payload, so unlike the shorter ones it leaves nothing of the
// earlier contents behind.
void WriteGameStart(_capsule& cap, const C_GAMESTART& view) {
  WriteView(kGameStartFields, cap, view);
}

C_STATECHECK ReadStateCheck(const _capsule& cap) {
  return ReadView<C_STATECHECK>(kStateCheckFields, cap);
}

// Covers the first 32 payload bytes; the other 36 are not touched.
void WriteStateCheck(_capsule& cap, const C_STATECHECK& view) {
  WriteView(kStateCheckFields, cap, view);
}
