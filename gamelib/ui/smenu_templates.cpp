/*
 * Turns template words into live menu state in two passes: the first measures the records and
 * stops at the first fault, the second writes the fields. Both go from record to record and from
 * code to code with the same Skip functions, so the second pass lands only on positions the first
 * has measured. ParseSMenuListForHeader takes the header records and AddSMenuItem the others, so
 * one template can be given to both. The apply helpers rely on that check for their bounds. Codes
 * that name a string look it up in the menu's textTbl as they run, so the table has to be set
 * beforehand.
 */
#include "gamelib/ui/smenu_templates.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gamelib/core/error_log.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/res/string_tables.h"
#include "gamelib/ui/list_box.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"

namespace {

constexpr int32_t kEnd = -1;
// Closes an entry only inside a code 23 group. As a code directly in a record, 24 counts as
// unknown, and so do 25 and 26.
constexpr int32_t kEntryEnd = 24;

// Argument words of a code with a fixed count; -1 for a code whose arguments vary (23, 34-37),
// -2 for a code the format does not have.
int32_t FixedArgumentCount(intptr_t code) {
  // The count decides where the next code is read, so a new code has to be entered here as well as
  // in the apply functions. Without that the check answers SMT_UNKNOWN_CODE before anything is
  // applied.
  switch (code) {
    case 2:
    case 42:
      return 4;
    case 1:
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
    case 11: case 12: case 13: case 14: case 15:
    case 17: case 18: case 19: case 20: case 21: case 22:
    case 27: case 28: case 29: case 30: case 31: case 32: case 33:
    case 38: case 39: case 40:
      return 1;
    case 23:
    case 34: case 35: case 36: case 37:
      return -1;
    default:
      return -2;
  }
}

bool IsAddressCode(intptr_t code) { return code == 1 || code == 9; }

// The skipping and the parsing of an entry both ask this, which keeps their steps equal: a code
// listed here takes two words, any other takes one. The meanings differ from those in a record: 9
// carries an address there but stands alone in an entry.
bool IsListEntryArgumentCode(intptr_t code) {
  return code == 1 || code == 7 || code == 12 || code == 13 || code == 25 || code == 26 || code == 17;
}

// Writes *why only on failure, so after a success it still holds what the caller put in it.
int32_t Fail(int32_t* why, int32_t fault) {
  if (why != nullptr) *why = fault;
  return -1;
}

int32_t AsInt(intptr_t v) { return static_cast<int32_t>(v); }
// Places and sizes from a template are held to 16 bits, as screen coordinates are: sums of a
// menu's and an item's coordinates then never overflow.
int32_t AsCoord(intptr_t v) { return static_cast<int32_t>(std::clamp<intptr_t>(v, -32768, 32767)); }
// Undoes the sign extension of At: the resource word 0x80000000 is read as a negative number and
// comes back here as 0x80000000.
uint32_t AsU32(intptr_t v) { return static_cast<uint32_t>(v); }

// Reads up to three colours of a colour list at `at` (its count word) into colours, as the
// colour-list codes do: states beyond the count defer to the menu, colours with bit 29 are kept.
void ApplyColorList(const SMenuTemplate& t, int32_t at, uint32_t colours[3]) {
  const int32_t n = AsInt(t.At(at));
  for (int32_t s = 0; s < 3; ++s) {
    // With a count of 1 and the single word 0x20000000, state 0 keeps its colour and states 1 and
    // 2 become 0x40000000. A zero or negative count sets all three to defer.
    const uint32_t c = s < n ? AsU32(t.At(at + 1 + s)) : SM_COLOR_DEFER;
    if ((c & SM_COLOR_KEEP) == 0) colours[s] = c;
  }
}

// Null when the menu has no string table. Codes 7 and 33 of an item then leave the existing text
// alone.
const char* TableString(SMenu* menu, intptr_t index) {
  if (menu->textTbl == nullptr) return nullptr;
  return GetKVStrPtr(menu->textTbl, 0, AsInt(index));
}

void ApplyHeaderCode(SMenu* menu, const SMenuTemplate& t, int32_t at) {
  const intptr_t code = t.At(at);
  switch (code) {
    case 2:
      menu->x = AsCoord(t.At(at + 1));
      menu->y = AsCoord(t.At(at + 2));
      menu->width = AsCoord(t.At(at + 3));
      menu->height = AsCoord(t.At(at + 4));
      break;
    // Adds bits to info, while a repeated code 2, 10, 12, 39 or 40 replaces the earlier value.
    case 3: menu->info |= AsInt(t.At(at + 1)); break;
    case 10: menu->frameStyle = AsInt(t.At(at + 1)); break;
    case 11: LoadSMenuItemPalette(menu, nullptr, AsU32(t.At(at + 1))); break;
    case 12: menu->defaultArtID = AsU32(t.At(at + 1)); break;
    case 18: LoadSMenuFont(menu, AsU32(t.At(at + 1))); break;
    case 39: menu->snd[0] = AsU32(t.At(at + 1)); break;
    case 40: menu->snd[1] = AsU32(t.At(at + 1)); break;
    default: break;  // other codes are stepped over
  }
}

void ApplyListEntry(SMenu* menu, SMenuItem* item, const SMenuTemplate& t, int32_t at) {
  SMenuListEntrySpec spec;
  ParseListEntryOpcodes(menu, t, at, &spec);
  // The entry just appended is filled as it is: finding it by its number walks the whole list.
  SMenuItem_ListItem* entry = SMenuListAppend(item);
  if (entry == nullptr) return;
  SetSMenuListEntryValue(entry, 0, reinterpret_cast<intptr_t>(spec.text));
  // spec lives only until this function returns, so this address must not be kept beyond the call.
  SetSMenuListEntryValue(entry, 1, reinterpret_cast<intptr_t>(&spec.pic));
  SetSMenuListEntryValue(entry, 2, static_cast<intptr_t>(spec.userData));
}

void ApplyItemCode(SMenu* menu, SMenuItem* item, const SMenuTemplate& t, int32_t at) {
  const intptr_t code = t.At(at);
  const intptr_t a = t.At(at + 1);  // every code here has at least one word after it
  // The item already holds its defaults when these run, in the order they stand in the record.
  // Codes 3, 10 and 20 only add bits, so they cannot clear a default flag, style or option.
  switch (code) {
    case 1: SetSMenuItemString(&item->itemText, reinterpret_cast<const char*>(a)); break;
    case 2:
      item->dx = AsCoord(a);
      item->dy = AsCoord(t.At(at + 2));
      item->width = AsCoord(t.At(at + 3));
      item->height = AsCoord(t.At(at + 4));
      break;
    case 3: item->flags |= AsInt(a); break;
    case 4: item->subType = AsInt(a); break;
    case 5: item->hotKey = AsInt(a); break;
    case 6: item->id = AsInt(a); break;
    case 7:
      if (const char* s = TableString(menu, a)) SetSMenuItemString(&item->itemText, s);
      break;
    case 8:
      if (menu->textTbl != nullptr) {
        // A missing string still takes its place, so that entry i stays entry i.
        const char* s = TableString(menu, a);
        AddSMenuListItem(item, s != nullptr ? s : "");
      }
      ++item->acount;
      item->awidth = 0;
      break;
    case 9:
      AddSMenuListItem(item, reinterpret_cast<const char*>(a));
      ++item->acount;
      item->awidth = 0;
      break;
    case 10: item->style |= AsInt(a); break;
    case 11: LoadSMenuItemPalette(menu, item, AsU32(a)); break;
    case 12: LoadSMenuItemArt(menu, item, AsU32(a)); break;
    case 13: item->part = AsInt(a); break;
    case 14: item->delay = AsInt(a); break;
    case 15: SetSMenuItemAnimation(item, AsInt(a)); break;
    case 17: item->userData = AsInt(a); break;
    case 18: LoadSMenuItemFont(item, AsU32(a)); break;
    case 19: item->value = AsInt(a); break;
    case 20: item->options |= AsInt(a); break;
    // Codes 21 and 22 set state 0 alone; the lists of 36 and 37 reach all three states.
    case 21: item->fontForeColor[0] = AsU32(a); break;
    case 22: item->fontBackColor[0] = AsU32(a); break;
    // The returned position is not needed, since ForEachCode finds the next code by skipping the
    // whole entry itself.
    case 23: ApplyListEntry(menu, item, t, at + 1); break;
    case 27: item->subItemWidth = AsCoord(a); break;
    case 28: item->subItemHeight = AsCoord(a); break;
    case 29: item->subItemIconAreaWidth = AsCoord(a); break;
    case 30: item->subItemIconAreaHeight = AsCoord(a); break;
    case 31: item->rangeLow = AsInt(a); break;
    case 32: item->rangeHigh = AsInt(a); break;
    case 33:
      if (const char* s = TableString(menu, a)) SetSMenuItemString(&item->pHelpText, s);
      break;
    case 34: ApplyColorList(t, at + 1, item->itemForeColor); break;
    case 35: ApplyColorList(t, at + 1, item->itemBackColor); break;
    case 36: ApplyColorList(t, at + 1, item->fontForeColor); break;
    case 37: ApplyColorList(t, at + 1, item->fontBackColor); break;
    case 38: item->buttonMask = AsInt(a); break;
    case 39: item->snd[0] = AsU32(a); break;
    case 40: item->snd[1] = AsU32(a); break;
    case 42:
      item->textRect = WHRect{AsCoord(a), AsCoord(t.At(at + 2)), AsCoord(t.At(at + 3)), AsCoord(t.At(at + 4))};
      break;
    default: break;
  }
}

// Calls fn(at) for the type word of every record of a checked template.
template <typename Fn>
void ForEachRecord(const SMenuTemplate& t, Fn fn) {
  int32_t at = 0, why = SMT_OK;
  while (at >= 0 && at < t.count && t.At(at) != kEnd) {
    fn(at);
    // Steps on only after fn has returned, so fn must leave the template's words unchanged.
    at = SkipSMenuItem(t, at, &why);
  }
}

// Calls fn(at) for the code word of every group of the record at `record`.
template <typename Fn>
void ForEachCode(const SMenuTemplate& t, int32_t record, Fn fn) {
  int32_t at = record + 1, why = SMT_OK;
  while (at >= 0 && at < t.count && t.At(at) != kEnd) {
    fn(at);
    at = SkipSMenuItemPart(t, at, &why);
  }
}

// Where each item's link partner stands, by index, so links survive the items moving.
std::vector<int32_t> LinkIndices(SMenu* menu) {
  std::vector<int32_t> links(static_cast<size_t>(menu->itemCount), -1);
  for (int32_t i = 0; i < menu->itemCount; ++i) {
    const SMenuItem* partner = menu->menuItems[i].pLink;
    // The subtraction gives an item index only if the partner lies in this same menu's array; -1
    // stands for no link.
    if (partner != nullptr) links[static_cast<size_t>(i)] = static_cast<int32_t>(partner - menu->menuItems);
  }
  return links;
}

}  // namespace

intptr_t SMenuTemplate::At(int32_t i) const {
  if (inMemory) return static_cast<const intptr_t*>(words)[i];
  // Putting the word together from bytes needs no alignment and gives the same value on any byte
  // order. The bytes FF FF FF FF become -1, the end mark.
  const auto* p = static_cast<const uint8_t*>(words) + 4 * static_cast<size_t>(i);
  const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  return static_cast<int32_t>(v);
}

SMenuTemplate SMenuResourceTemplate(const void* bytes, int32_t size) {
  SMenuTemplate t;
  t.words = bytes;
  // 10 bytes give 2 words. Null bytes or a size below 4 give 0 words, which the check reports as
  // unterminated. Only the pointer is kept, so the bytes must outlive the template.
  t.count = bytes != nullptr && size > 0 ? size / 4 : 0;
  t.inMemory = false;
  return t;
}

SMenuTemplate SMenuMemoryTemplate(const intptr_t* words, int32_t count) {
  SMenuTemplate t;
  t.words = words;
  t.count = words != nullptr && count > 0 ? count : 0;
  t.inMemory = true;
  return t;
}

int32_t SkipSMenuItemPart(const SMenuTemplate& t, int32_t at, int32_t* why) {
  if (at < 0 || at >= t.count) return Fail(why, SMT_UNTERMINATED);
  const intptr_t code = t.At(at);
  const int32_t args = FixedArgumentCount(code);
  if (args == -2) return Fail(why, SMT_UNKNOWN_CODE);
  if (IsAddressCode(code) && !t.inMemory) return Fail(why, SMT_POINTER_IN_RESOURCE);
  if (code == 23) return SkipListEntryOpcodes(t, at + 1, why);
  if (args == -1) {  // a colour list: its count, then that many colours
    if (at + 1 >= t.count) return Fail(why, SMT_UNTERMINATED);
    const intptr_t n = t.At(at + 1);
    // A negative count is taken as no colours. The comparison is made in 64 bits before narrowing,
    // so a huge count cannot wrap past it. With code 34 at word 5 and a count of 3, the next code
    // is at 5 + 2 + 3 = 10.
    const int64_t colours = n > 0 ? static_cast<int64_t>(n) : 0;
    if (colours > static_cast<int64_t>(t.count) - (at + 2)) return Fail(why, SMT_UNTERMINATED);
    return at + 2 + static_cast<int32_t>(colours);
  }
  // With 10 words and code 2 at word 5, 4 words remain and the group fits. At word 6 only 3 remain
  // and it is refused.
  if (args > t.count - (at + 1)) return Fail(why, SMT_UNTERMINATED);
  return at + 1 + args;
}

int32_t SkipSMenuItem(const SMenuTemplate& t, int32_t at, int32_t* why) {
  if (at < 0 || at >= t.count) return Fail(why, SMT_UNTERMINATED);
  ++at;
  for (;;) {
    if (at >= t.count) return Fail(why, SMT_UNTERMINATED);
    // Tested only where a code is due, so an argument of -1 does not end the record: in 0, 6, -1,
    // -1 the first -1 is the id and the second closes the record.
    if (t.At(at) == kEnd) return at + 1;
    at = SkipSMenuItemPart(t, at, why);
    if (at < 0) return -1;
  }
}

int32_t SkipListEntryOpcodes(const SMenuTemplate& t, int32_t at, int32_t* why) {
  for (;;) {
    if (at < 0 || at >= t.count) return Fail(why, SMT_UNTERMINATED);
    const intptr_t code = t.At(at);
    // Arguments are stepped over with their code, so in 12, 24, 24 the first 24 is the picture id
    // and the second closes the entry.
    if (code == kEntryEnd) return at + 1;
    if (!IsListEntryArgumentCode(code)) {
      ++at;  // every other code inside an entry stands alone
      continue;
    }
    if (code == 1 && !t.inMemory) return Fail(why, SMT_POINTER_IN_RESOURCE);
    if (at + 1 >= t.count) return Fail(why, SMT_UNTERMINATED);
    at += 2;
  }
}

int32_t CheckSMenuTemplate(const SMenuTemplate& t) {
  int32_t at = 0;
  for (;;) {
    // An empty template therefore fails, while one holding a lone -1 passes.
    if (at >= t.count) return SMT_UNTERMINATED;
    if (t.At(at) == kEnd) return SMT_OK;
    int32_t why = SMT_OK;
    at = SkipSMenuItem(t, at, &why);
    if (at < 0) return why;
  }
}

int32_t AcceptSMenuTemplate(int32_t check, const char* what) {
  switch (check) {
    case SMT_OK: return 1;
    case SMT_UNKNOWN_CODE: fatal("Unknown opcode in SMenu item list");
    case SMT_POINTER_IN_RESOURCE:
      WriteErrLog("SMenu template %s refused: an address code in a resource\r\n", what);
      return 0;
    default:
      WriteErrLog("SMenu template %s refused: it runs past its end\r\n", what);
      return 0;
  }
}

int32_t GetSMItemListItemCount(const SMenuTemplate& t) {
  int32_t n = 0;
  ForEachRecord(t, [&](int32_t at) {
    // AddSMenuItem skips records by this same test when it fills the slots. The two must agree, or
    // slots and records would no longer match.
    if (t.At(at) != SM_HEADER_RECORD) ++n;
  });
  return n;
}

int32_t ParseListEntryOpcodes(SMenu* menu, const SMenuTemplate& t, int32_t at, SMenuListEntrySpec* spec) {
  *spec = SMenuListEntrySpec{};
  while (at < t.count && t.At(at) != kEntryEnd) {
    const intptr_t code = t.At(at);
    if (!IsListEntryArgumentCode(code)) {
      ++at;
      continue;
    }
    if (at + 1 >= t.count) break;
    const intptr_t a = t.At(at + 1);
    switch (code) {
      case 1:
        if (t.inMemory) spec->text = reinterpret_cast<const char*>(a);
        break;
      // Replaces a text set earlier in the entry, even with null when the string is not found.
      case 7: spec->text = menu != nullptr ? TableString(menu, a) : nullptr; break;
      case 12: spec->pic.id = AsU32(a); break;
      case 13: spec->pic.set = AsU32(a); break;
      case 25: spec->pic.dir = AsInt(a); break;
      case 26: spec->pic.frame = AsInt(a); break;
      case 17: spec->userData = AsU32(a); break;
      default: break;
    }
    at += 2;
  }
  return at < t.count ? at + 1 : t.count;
}

int32_t ParseSMenuListForHeader(MPHandle hMenu, const SMenuTemplate& t) {
  if (!AcceptSMenuTemplate(CheckSMenuTemplate(t), "header")) return 0;
  auto* menu = static_cast<SMenu*>(LockMPHandle(hMenu, 1));
  if (menu == nullptr) return 0;
  // The menu stays locked during the whole walk, because the helpers write through the raw
  // pointer.
  ForEachRecord(t, [&](int32_t record) {
    if (t.At(record) != SM_HEADER_RECORD) return;
    ForEachCode(t, record, [&](int32_t at) { ApplyHeaderCode(menu, t, at); });
  });
  LockMPHandle(hMenu, 0);
  return 1;
}

int32_t AddSMenuItem(MPHandle hMenu, int32_t insertBefore, const SMenuTemplate& t) {
  if (!AcceptSMenuTemplate(CheckSMenuTemplate(t), "items")) return 0;
  const int32_t added = GetSMItemListItemCount(t);
  if (added == 0 || hMenu == nullptr) return 0;

  auto* menu = static_cast<SMenu*>(LockMPHandle(hMenu, 1));
  if (menu == nullptr) return 0;
  const int32_t oldCount = menu->itemCount;
  std::vector<int32_t> links = LinkIndices(menu);
  // Resizing may move the block, so the pointer is given up here and fetched again afterwards.
  // Item pointers held from before the call must be fetched again too.
  LockMPHandle(hMenu, 0);
  // The limit keeps the new size within int32_t and is tested first, so SMenuHandleSize never
  // narrows a larger value. itemCount is still the old one if either test fails.
  if (static_cast<int64_t>(oldCount) + added > (INT32_MAX - static_cast<int64_t>(sizeof(SMenu))) /
                                                   static_cast<int64_t>(sizeof(SMenuItem)) ||
      ResizeMPHandle(hMenu, SMenuHandleSize(oldCount + added)) != 0)
    return 0;

  menu = static_cast<SMenu*>(LockMPHandle(hMenu, 1));
  if (insertBefore < 0 || insertBefore > oldCount) insertBefore = oldCount;
  SMenuItem* items = menu->menuItems;
  // With 5 items, insertBefore 2 and 3 added, items 2 to 4 move to 5 to 7 and slots 2 to 4 become
  // free. The ranges may overlap, hence memmove.
  std::memmove(items + insertBefore + added, items + insertBefore,
               sizeof(SMenuItem) * static_cast<size_t>(oldCount - insertBefore));
  menu->itemCount = oldCount + added;
  // Links were pointers into the old block: put them back by index.
  for (int32_t i = 0; i < oldCount; ++i) {
    const int32_t at = i < insertBefore ? i : i + added;
    const int32_t partner = links[static_cast<size_t>(i)];
    // In that example a partner at 1 stays at 1 and a partner at 3 is now at 6. Items that did not
    // shift are rewritten too, as the block itself may have moved.
    items[at].pLink = partner < 0 ? nullptr : &items[partner < insertBefore ? partner : partner + added];
  }
  // The freed slots can still hold the bytes of the items moved out of them, so defaults must go
  // in before any code adds bits or replaces a string.
  for (int32_t k = 0; k < added; ++k) SetSMenuItemDefaults(menu, &items[insertBefore + k]);
  IndexSMenuItems(menu);

  int32_t k = 0;
  ForEachRecord(t, [&](int32_t record) {
    if (t.At(record) == SM_HEADER_RECORD) return;
    // k advances only for item records, so a header record between two items leaves no gap.
    SMenuItem* item = &items[insertBefore + k++];
    item->type = AsInt(t.At(record));
    ForEachCode(t, record, [&](int32_t at) { ApplyItemCode(menu, item, t, at); });
  });
  // A separate pass, so all new items are filled before a text box gets its message, and the flag
  // tested is the one its record's codes left.
  for (int32_t i = 0; i < added; ++i) {
    SMenuItem* item = &items[insertBefore + i];
    if (item->type == SM_TEXTBOX && (item->flags & SM_FLAG_NO_POINTER) == 0)
      SendItemMessage(item, SMM_SUB_SELECT_RANGE, 4, 0);
  }
  LockMPHandle(hMenu, 0);
  return 1;
}
