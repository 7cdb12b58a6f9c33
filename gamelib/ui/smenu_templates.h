// 'SMNU' templates: arrays of words making records. A record is a type word (1000 the menu
// header, anything else an item of that type) followed by (code, arguments) groups and a -1; the
// template ends with a -1 where the next record's type word would be.
//
// A template read from a resource library is 32-bit little-endian words, read only within the
// resource's bytes. A template written in memory (the tooltip's) holds pointer-sized words, and
// it alone may carry the codes whose argument is an address (1 and 9, and 1 inside a list
// entry): in a resource such a word would be turned into an address, so those templates are
// refused. A template is checked whole before anything is built from it.
#pragma once

#include <cstdint>

#include "gamelib/ui/smenu_types.h"

struct SMenuTemplate {
  const void* words = nullptr;
  int32_t count = 0;      // words
  bool inMemory = false;  // pointer-sized words

  // Word i, sign-extended; the caller keeps i inside 0..count-1.
  intptr_t At(int32_t i) const;
};

// The whole 32-bit words of a resource's bytes (a ragged tail is not a word).
SMenuTemplate SMenuResourceTemplate(const void* bytes, int32_t size);
SMenuTemplate SMenuMemoryTemplate(const intptr_t* words, int32_t count);

// What checking a template found.
enum : int32_t {
  SMT_OK = 0,
  SMT_UNKNOWN_CODE = 1,         // a code the format does not have
  SMT_UNTERMINATED = 2,         // a record, entry, argument list or the template runs off the end
  SMT_POINTER_IN_RESOURCE = 3,  // an address code in a resource template
};

// The first fault of the template in reading order, or SMT_OK.
int32_t CheckSMenuTemplate(const SMenuTemplate& t);
// Reacts to a check's result as the builders do: an unknown code stops the program with
// "Unknown opcode in SMenu item list"; a refused template is logged; 1 only for SMT_OK.
int32_t AcceptSMenuTemplate(int32_t check, const char* what);

// Stepping over one code with its arguments (at: the code's word), over one record (at: its type
// word) or over one list entry (at: the word after code 23). Each returns the position after what
// it stepped over, or -1 with the fault in *why.
int32_t SkipSMenuItemPart(const SMenuTemplate& t, int32_t at, int32_t* why);
int32_t SkipSMenuItem(const SMenuTemplate& t, int32_t at, int32_t* why);
int32_t SkipListEntryOpcodes(const SMenuTemplate& t, int32_t at, int32_t* why);
// Item records of a checked template (type word other than 1000).
int32_t GetSMItemListItemCount(const SMenuTemplate& t);

// One list entry as its codes describe it (at: the word after code 23; the template checked).
struct SMenuListEntrySpec {
  const char* text = nullptr;  // null: none; points into the string table or the memory template
  GLArtDef pic{};
  uint32_t userData = 0;
};
// Fills *spec; returns the position after the closing 24.
int32_t ParseListEntryOpcodes(SMenu* menu, const SMenuTemplate& t, int32_t at, SMenuListEntrySpec* spec);

// Applies the header records of a checked template to the menu; 1, or 0 for a null menu or a
// template that is not accepted.
int32_t ParseSMenuListForHeader(MPHandle hMenu, const SMenuTemplate& t);
// Inserts the item records before item insertBefore (0..itemCount; others append) and fills them
// in order; 1, or 0 when the template has no item records, is not accepted, or the handle cannot
// grow (the menu then keeps its old items).
int32_t AddSMenuItem(MPHandle hMenu, int32_t insertBefore, const SMenuTemplate& t);
