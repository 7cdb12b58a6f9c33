// Film names of the talking heads, by message category and race, and of the black-market
// dealers and the narrator. A name is the race's two-letter prefix, the category's code and a
// letter. The lists are as the film set has them, irregular entries included: the currency
// lines that open A, C, B, the Maug's "MMTECMH", the Re'lu's and Tarth's doubled TECHI, the
// ChCh't threats without an O, the blank after every threat Z, and the complaints without G, H, I.
#include "ai/ai_chat.h"

namespace {

// MSG_GAMESTART
constexpr const char* kCC_GAMESTART[] = {"CCSTARA", "CCSTARB", "CCSTARC"};
// Each category has seven lists, one per race prefix, in the order CC, YY, HH, MM, RR, TT, UU,
// which is also the column order of MESSAGE_RANGE. No length is written down: the compiler counts
// the initialisers and List passes that count on. A name can therefore be added to or dropped from
// one list without touching the table, and the lists of a category may differ in length.
constexpr const char* kYY_GAMESTART[] = {"YYSTARA", "YYSTARB", "YYSTARC"};
constexpr const char* kHH_GAMESTART[] = {"HHSTARA", "HHSTARB", "HHSTARC"};
constexpr const char* kMM_GAMESTART[] = {"MMSTARA", "MMSTARB", "MMSTARC"};
constexpr const char* kRR_GAMESTART[] = {"RRSTARA", "RRSTARB", "RRSTARC"};
constexpr const char* kTT_GAMESTART[] = {"TTSTARA", "TTSTARB", "TTSTARC"};
// Position and letter agree here: entry 0 ends in A, entry 1 in B, entry 2 in C. Other categories
// break this, the currency and elimination lists among them, so neither a letter should be worked
// out from an index nor an index from a letter.
constexpr const char* kUU_GAMESTART[] = {"UUSTARA", "UUSTARB", "UUSTARC"};

// MSG_WARNING
constexpr const char* kCC_WARNING[] = {"CCWARNA", "CCWARNB", "CCWARNC", "CCWARND", "CCWARNE"};
// Most names have seven characters, as in YYWARNA: two for the race, four for the category's code,
// one letter. The letters start again at A in the next category, so it is the code alone that
// keeps YYWARNA apart from YYGRANA.
constexpr const char* kYY_WARNING[] = {"YYWARNA", "YYWARNB", "YYWARNC", "YYWARND", "YYWARNE"};
constexpr const char* kHH_WARNING[] = {"HHWARNA", "HHWARNB", "HHWARNC", "HHWARND", "HHWARNE"};
constexpr const char* kMM_WARNING[] = {"MMWARNA", "MMWARNB", "MMWARNC", "MMWARND", "MMWARNE"};
constexpr const char* kRR_WARNING[] = {"RRWARNA", "RRWARNB", "RRWARNC", "RRWARND", "RRWARNE"};
constexpr const char* kTT_WARNING[] = {"TTWARNA", "TTWARNB", "TTWARNC", "TTWARND", "TTWARNE"};
constexpr const char* kUU_WARNING[] = {"UUWARNA", "UUWARNB", "UUWARNC", "UUWARND", "UUWARNE"};

// MSG_GOODRND
constexpr const char* kCC_GOODRND[] = {"CCGRANA", "CCGRANB", "CCGRANC", "CCGRAND", "CCGRANE"};
// The code is GRAN, and the BADRND lists use BRAN, so the two categories differ only in the third
// character of a name. The entries are plain strings: a G typed for a B compiles without complaint
// and gives a line of the opposite category.
constexpr const char* kYY_GOODRND[] = {"YYGRANA", "YYGRANB", "YYGRANC", "YYGRAND", "YYGRANE"};
constexpr const char* kHH_GOODRND[] = {"HHGRANA", "HHGRANB", "HHGRANC", "HHGRAND", "HHGRANE"};
constexpr const char* kMM_GOODRND[] = {"MMGRANA", "MMGRANB", "MMGRANC", "MMGRAND", "MMGRANE"};
constexpr const char* kRR_GOODRND[] = {"RRGRANA", "RRGRANB", "RRGRANC", "RRGRAND", "RRGRANE"};
constexpr const char* kTT_GOODRND[] = {"TTGRANA", "TTGRANB", "TTGRANC", "TTGRAND", "TTGRANE"};
constexpr const char* kUU_GOODRND[] = {"UUGRANA", "UUGRANB", "UUGRANC", "UUGRAND", "UUGRANE"};

// MSG_BADRND
constexpr const char* kCC_BADRND[] = {"CCBRANA", "CCBRANB", "CCBRANC", "CCBRAND", "CCBRANE"};
// These lists are as long as the GOODRND ones, five films for each race, but nothing in the code
// ties the two together. Each list carries its own count, so one side may grow alone.
constexpr const char* kYY_BADRND[] = {"YYBRANA", "YYBRANB", "YYBRANC", "YYBRAND", "YYBRANE"};
constexpr const char* kHH_BADRND[] = {"HHBRANA", "HHBRANB", "HHBRANC", "HHBRAND", "HHBRANE"};
constexpr const char* kMM_BADRND[] = {"MMBRANA", "MMBRANB", "MMBRANC", "MMBRAND", "MMBRANE"};
constexpr const char* kRR_BADRND[] = {"RRBRANA", "RRBRANB", "RRBRANC", "RRBRAND", "RRBRANE"};
constexpr const char* kTT_BADRND[] = {"TTBRANA", "TTBRANB", "TTBRANC", "TTBRAND", "TTBRANE"};
constexpr const char* kUU_BADRND[] = {"UUBRANA", "UUBRANB", "UUBRANC", "UUBRAND", "UUBRANE"};

// MSG_GOODCNT
constexpr const char* kCC_GOODCNT[] = {"CCGCONA", "CCGCONB", "CCGCONC", "CCGCOND", "CCGCONE"};
// GCON here and BCON in the BADCNT lists repeat the G and B split of GRAN and BRAN. The first
// three characters are thus the same as in the GOODRND names: YYGCONA and YYGRANA part only at the
// fourth.
constexpr const char* kYY_GOODCNT[] = {"YYGCONA", "YYGCONB", "YYGCONC", "YYGCOND", "YYGCONE"};
constexpr const char* kHH_GOODCNT[] = {"HHGCONA", "HHGCONB", "HHGCONC", "HHGCOND", "HHGCONE"};
constexpr const char* kMM_GOODCNT[] = {"MMGCONA", "MMGCONB", "MMGCONC", "MMGCOND", "MMGCONE"};
constexpr const char* kRR_GOODCNT[] = {"RRGCONA", "RRGCONB", "RRGCONC", "RRGCOND", "RRGCONE"};
constexpr const char* kTT_GOODCNT[] = {"TTGCONA", "TTGCONB", "TTGCONC", "TTGCOND", "TTGCONE"};
constexpr const char* kUU_GOODCNT[] = {"UUGCONA", "UUGCONB", "UUGCONC", "UUGCOND", "UUGCONE"};

// MSG_BADCNT
constexpr const char* kCC_BADCNT[] = {"CCBCONA", "CCBCONB", "CCBCONC", "CCBCOND", "CCBCONE"};
constexpr const char* kYY_BADCNT[] = {"YYBCONA", "YYBCONB", "YYBCONC", "YYBCOND", "YYBCONE"};
constexpr const char* kHH_BADCNT[] = {"HHBCONA", "HHBCONB", "HHBCONC", "HHBCOND", "HHBCONE"};
constexpr const char* kMM_BADCNT[] = {"MMBCONA", "MMBCONB", "MMBCONC", "MMBCOND", "MMBCONE"};
constexpr const char* kRR_BADCNT[] = {"RRBCONA", "RRBCONB", "RRBCONC", "RRBCOND", "RRBCONE"};
constexpr const char* kTT_BADCNT[] = {"TTBCONA", "TTBCONB", "TTBCONC", "TTBCOND", "TTBCONE"};
constexpr const char* kUU_BADCNT[] = {"UUBCONA", "UUBCONB", "UUBCONC", "UUBCOND", "UUBCONE"};

// MSG_EVENT
constexpr const char* kCC_EVENT[] = {"CCEVNTA", "CCEVNTB", "CCEVNTC", "CCEVNTD", "CCEVNTE"};
// The code EVNT belongs to this category alone. MSG_EVNT_CITY has the same letters in its own
// name, but its films are coded QUON, so a search for EVNT among the film names finds only these
// lists.
constexpr const char* kYY_EVENT[] = {"YYEVNTA", "YYEVNTB", "YYEVNTC", "YYEVNTD", "YYEVNTE"};
constexpr const char* kHH_EVENT[] = {"HHEVNTA", "HHEVNTB", "HHEVNTC", "HHEVNTD", "HHEVNTE"};
constexpr const char* kMM_EVENT[] = {"MMEVNTA", "MMEVNTB", "MMEVNTC", "MMEVNTD", "MMEVNTE"};
// RREVNTA reads as RR, EVNT, A. The race prefix is the first two characters, whatever letter
// follows it.
constexpr const char* kRR_EVENT[] = {"RREVNTA", "RREVNTB", "RREVNTC", "RREVNTD", "RREVNTE"};
constexpr const char* kTT_EVENT[] = {"TTEVNTA", "TTEVNTB", "TTEVNTC", "TTEVNTD", "TTEVNTE"};
constexpr const char* kUU_EVENT[] = {"UUEVNTA", "UUEVNTB", "UUEVNTC", "UUEVNTD", "UUEVNTE"};

// MSG_EVNT_CITY
constexpr const char* kCC_EVNT_CITY[] = {"CCQUONA", "CCQUONB", "CCQUONC", "CCQUOND"};
// Four films, A to D, one fewer than each MSG_EVENT list. An index chosen for one category does
// not carry over to the other: entry 4 is YYEVNTE in kYY_EVENT and lies past the end here.
constexpr const char* kYY_EVNT_CITY[] = {"YYQUONA", "YYQUONB", "YYQUONC", "YYQUOND"};
constexpr const char* kHH_EVNT_CITY[] = {"HHQUONA", "HHQUONB", "HHQUONC", "HHQUOND"};
constexpr const char* kMM_EVNT_CITY[] = {"MMQUONA", "MMQUONB", "MMQUONC", "MMQUOND"};
constexpr const char* kRR_EVNT_CITY[] = {"RRQUONA", "RRQUONB", "RRQUONC", "RRQUOND"};
constexpr const char* kTT_EVNT_CITY[] = {"TTQUONA", "TTQUONB", "TTQUONC", "TTQUOND"};
constexpr const char* kUU_EVNT_CITY[] = {"UUQUONA", "UUQUONB", "UUQUONC", "UUQUOND"};

// MSG_EXITLINE
constexpr const char* kCC_EXITLINE[] = {
    "CCEXITA", "CCEXITB", "CCEXITC", "CCEXITD", "CCEXITE", "CCEXITF", "CCEXITG", "CCEXITH",
    "CCEXITI", "CCEXITJ", "CCEXITK", "CCEXITL",
};
// Twelve films, A to L, so the last valid index is 11, for this race and the other six. The comma
// after the last name adds no entry, here or in the other lists laid out over several lines.
constexpr const char* kYY_EXITLINE[] = {
    "YYEXITA", "YYEXITB", "YYEXITC", "YYEXITD", "YYEXITE", "YYEXITF", "YYEXITG", "YYEXITH",
    "YYEXITI", "YYEXITJ", "YYEXITK", "YYEXITL",
};
constexpr const char* kHH_EXITLINE[] = {
    "HHEXITA", "HHEXITB", "HHEXITC", "HHEXITD", "HHEXITE", "HHEXITF", "HHEXITG", "HHEXITH",
    "HHEXITI", "HHEXITJ", "HHEXITK", "HHEXITL",
};
constexpr const char* kMM_EXITLINE[] = {
    "MMEXITA", "MMEXITB", "MMEXITC", "MMEXITD", "MMEXITE", "MMEXITF", "MMEXITG", "MMEXITH",
    "MMEXITI", "MMEXITJ", "MMEXITK", "MMEXITL",
};
constexpr const char* kRR_EXITLINE[] = {
    "RREXITA", "RREXITB", "RREXITC", "RREXITD", "RREXITE", "RREXITF", "RREXITG", "RREXITH",
    "RREXITI", "RREXITJ", "RREXITK", "RREXITL",
};
constexpr const char* kTT_EXITLINE[] = {
    "TTEXITA", "TTEXITB", "TTEXITC", "TTEXITD", "TTEXITE", "TTEXITF", "TTEXITG", "TTEXITH",
    "TTEXITI", "TTEXITJ", "TTEXITK", "TTEXITL",
};
constexpr const char* kUU_EXITLINE[] = {
    "UUEXITA", "UUEXITB", "UUEXITC", "UUEXITD", "UUEXITE", "UUEXITF", "UUEXITG", "UUEXITH",
    "UUEXITI", "UUEXITJ", "UUEXITK", "UUEXITL",
};

// MSG_CURR_A
constexpr const char* kCC_CURR_A[] = {"CCCURRA", "CCCURRC", "CCCURRB"};
// Entry 1 is YYCURRC and entry 2 is YYCURRB, and the other races follow the same order. Sorting
// the names would leave the set of films as it is but change which film a position stands for.
constexpr const char* kYY_CURR_A[] = {"YYCURRA", "YYCURRC", "YYCURRB"};
constexpr const char* kHH_CURR_A[] = {"HHCURRA", "HHCURRC", "HHCURRB"};
constexpr const char* kMM_CURR_A[] = {"MMCURRA", "MMCURRC", "MMCURRB"};
constexpr const char* kRR_CURR_A[] = {"RRCURRA", "RRCURRC", "RRCURRB"};
constexpr const char* kTT_CURR_A[] = {"TTCURRA", "TTCURRC", "TTCURRB"};
constexpr const char* kUU_CURR_A[] = {"UUCURRA", "UUCURRC", "UUCURRB"};

// MSG_CURR_B
constexpr const char* kCC_CURR_B[] = {"CCCURRD", "CCCURRE", "CCCURRF"};
// The three currency categories share the code CURR and divide one run of nine letters: A to C, D
// to F and G to I. Letters therefore do not start at A here: entry 0 is D and entry 2 is F.
constexpr const char* kYY_CURR_B[] = {"YYCURRD", "YYCURRE", "YYCURRF"};
constexpr const char* kHH_CURR_B[] = {"HHCURRD", "HHCURRE", "HHCURRF"};
constexpr const char* kMM_CURR_B[] = {"MMCURRD", "MMCURRE", "MMCURRF"};
constexpr const char* kRR_CURR_B[] = {"RRCURRD", "RRCURRE", "RRCURRF"};
constexpr const char* kTT_CURR_B[] = {"TTCURRD", "TTCURRE", "TTCURRF"};
constexpr const char* kUU_CURR_B[] = {"UUCURRD", "UUCURRE", "UUCURRF"};

// MSG_CURR_C
constexpr const char* kCC_CURR_C[] = {"CCCURRG", "CCCURRH", "CCCURRI"};
// This is the last third of the CURR run, in plain letter order. Because the run is divided
// without gaps, a further film for MSG_CURR_A could not simply take the next letter, D, which
// already names a MSG_CURR_B film; the first unused letter is J.
constexpr const char* kYY_CURR_C[] = {"YYCURRG", "YYCURRH", "YYCURRI"};
constexpr const char* kHH_CURR_C[] = {"HHCURRG", "HHCURRH", "HHCURRI"};
constexpr const char* kMM_CURR_C[] = {"MMCURRG", "MMCURRH", "MMCURRI"};
constexpr const char* kRR_CURR_C[] = {"RRCURRG", "RRCURRH", "RRCURRI"};
constexpr const char* kTT_CURR_C[] = {"TTCURRG", "TTCURRH", "TTCURRI"};
constexpr const char* kUU_CURR_C[] = {"UUCURRG", "UUCURRH", "UUCURRI"};

// MSG_TECH_A
constexpr const char* kCC_TECH_A[] = {"CCTECHA", "CCTECHB", "CCTECHC"};
constexpr const char* kYY_TECH_A[] = {"YYTECHA", "YYTECHB", "YYTECHC"};
constexpr const char* kHH_TECH_A[] = {"HHTECHA", "HHTECHB", "HHTECHC"};
constexpr const char* kMM_TECH_A[] = {"MMTECHA", "MMTECHB", "MMTECHC"};
constexpr const char* kRR_TECH_A[] = {"RRTECHA", "RRTECHB", "RRTECHC"};
// Three T's in a row are right: TTTECHA is TT, TECH, A. Every TECH name of this race begins so,
// and taking one T out as a repeat would give a name that fits no pattern in the lists.
constexpr const char* kTT_TECH_A[] = {"TTTECHA", "TTTECHB", "TTTECHC"};
constexpr const char* kUU_TECH_A[] = {"UUTECHA", "UUTECHB", "UUTECHC"};

// MSG_TECH_B
constexpr const char* kCC_TECH_B[] = {"CCTECHD", "CCTECHE", "CCTECHF"};
// The middle third of the TECH run, letters D to F. The category is told by the letter and not by
// the code, so a TECH film name has to be read to its end to know which of the three categories it
// belongs to.
constexpr const char* kYY_TECH_B[] = {"YYTECHD", "YYTECHE", "YYTECHF"};
constexpr const char* kHH_TECH_B[] = {"HHTECHD", "HHTECHE", "HHTECHF"};
constexpr const char* kMM_TECH_B[] = {"MMTECHD", "MMTECHE", "MMTECHF"};
constexpr const char* kRR_TECH_B[] = {"RRTECHD", "RRTECHE", "RRTECHF"};
constexpr const char* kTT_TECH_B[] = {"TTTECHD", "TTTECHE", "TTTECHF"};
constexpr const char* kUU_TECH_B[] = {"UUTECHD", "UUTECHE", "UUTECHF"};

// MSG_TECH_C
constexpr const char* kCC_TECH_C[] = {"CCTECHG", "CCTECHH", "CCTECHI"};
constexpr const char* kYY_TECH_C[] = {"YYTECHG", "YYTECHH", "YYTECHI"};
constexpr const char* kHH_TECH_C[] = {"HHTECHG", "HHTECHH", "HHTECHI"};
// Entry 1 cannot be built from prefix, code and letter, which would give MMTECHH. This is one
// reason why the names are written out in full instead of being put together from their parts when
// needed.
constexpr const char* kMM_TECH_C[] = {"MMTECHG", "MMTECMH", "MMTECHI"};
// List counts entries and not different names, so this list has a length of 3 but holds two films.
// An even draw over its entries would give RRTECHI two times in three. RRTECHH occurs nowhere in
// these lists.
constexpr const char* kRR_TECH_C[] = {"RRTECHG", "RRTECHI", "RRTECHI"};
// Entries 1 and 2 are the same film, as in the RR list, so the length of 3 is kept and any index
// that is valid for another race's MSG_TECH_C list is valid here too.
constexpr const char* kTT_TECH_C[] = {"TTTECHG", "TTTECHI", "TTTECHI"};
constexpr const char* kUU_TECH_C[] = {"UUTECHG", "UUTECHH", "UUTECHI"};

// MSG_PACT
constexpr const char* kCC_PACT[] = {
    "CCALLYA", "CCALLYB", "CCALLYC", "CCALLYD", "CCALLYE", "CCALLYF", "CCALLYG", "CCALLYH",
    "CCALLYI", "CCALLYJ", "CCALLYK", "CCALLYL", "CCALLYM", "CCALLYN",
};
// Fifteen films, A to O, coded ALLY. The CC list stops at N with fourteen, so index 14 is YYALLYO
// here but past the end for CC. The limit for an index has to come from the list of the race that
// speaks, not from another race's list.
constexpr const char* kYY_PACT[] = {
    "YYALLYA", "YYALLYB", "YYALLYC", "YYALLYD", "YYALLYE", "YYALLYF", "YYALLYG", "YYALLYH",
    "YYALLYI", "YYALLYJ", "YYALLYK", "YYALLYL", "YYALLYM", "YYALLYN", "YYALLYO",
};
constexpr const char* kHH_PACT[] = {
    "HHALLYA", "HHALLYB", "HHALLYC", "HHALLYD", "HHALLYE", "HHALLYF", "HHALLYG", "HHALLYH",
    "HHALLYI", "HHALLYJ", "HHALLYK", "HHALLYL", "HHALLYM", "HHALLYN", "HHALLYO",
};
constexpr const char* kMM_PACT[] = {
    "MMALLYA", "MMALLYB", "MMALLYC", "MMALLYD", "MMALLYE", "MMALLYF", "MMALLYG", "MMALLYH",
    "MMALLYI", "MMALLYJ", "MMALLYK", "MMALLYL", "MMALLYM", "MMALLYN", "MMALLYO",
};
constexpr const char* kRR_PACT[] = {
    "RRALLYA", "RRALLYB", "RRALLYC", "RRALLYD", "RRALLYE", "RRALLYF", "RRALLYG", "RRALLYH",
    "RRALLYI", "RRALLYJ", "RRALLYK", "RRALLYL", "RRALLYM", "RRALLYN", "RRALLYO",
};
constexpr const char* kTT_PACT[] = {
    "TTALLYA", "TTALLYB", "TTALLYC", "TTALLYD", "TTALLYE", "TTALLYF", "TTALLYG", "TTALLYH",
    "TTALLYI", "TTALLYJ", "TTALLYK", "TTALLYL", "TTALLYM", "TTALLYN", "TTALLYO",
};
constexpr const char* kUU_PACT[] = {
    "UUALLYA", "UUALLYB", "UUALLYC", "UUALLYD", "UUALLYE", "UUALLYF", "UUALLYG", "UUALLYH",
    "UUALLYI", "UUALLYJ", "UUALLYK", "UUALLYL", "UUALLYM", "UUALLYN", "UUALLYO",
};

// MSG_POLITE
constexpr const char* kCC_POLITE[] = {"CCPOLTA", "CCPOLTB", "CCPOLTC", "CCPOLTD", "CCPOLTE"};
// From this category through MSG_BREAK every race has five films, A to E, in letter order. That is
// only how the data stands: the equal lengths are not checked anywhere here, and each FILM_LIST is
// given a count of its own.
constexpr const char* kYY_POLITE[] = {"YYPOLTA", "YYPOLTB", "YYPOLTC", "YYPOLTD", "YYPOLTE"};
constexpr const char* kHH_POLITE[] = {"HHPOLTA", "HHPOLTB", "HHPOLTC", "HHPOLTD", "HHPOLTE"};
constexpr const char* kMM_POLITE[] = {"MMPOLTA", "MMPOLTB", "MMPOLTC", "MMPOLTD", "MMPOLTE"};
constexpr const char* kRR_POLITE[] = {"RRPOLTA", "RRPOLTB", "RRPOLTC", "RRPOLTD", "RRPOLTE"};
constexpr const char* kTT_POLITE[] = {"TTPOLTA", "TTPOLTB", "TTPOLTC", "TTPOLTD", "TTPOLTE"};
constexpr const char* kUU_POLITE[] = {"UUPOLTA", "UUPOLTB", "UUPOLTC", "UUPOLTD", "UUPOLTE"};

// MSG_HARSH
constexpr const char* kCC_HARSH[] = {"CCHRSHA", "CCHRSHB", "CCHRSHC", "CCHRSHD", "CCHRSHE"};
constexpr const char* kYY_HARSH[] = {"YYHRSHA", "YYHRSHB", "YYHRSHC", "YYHRSHD", "YYHRSHE"};
// HHHRSHA is HH, HRSH, A: the third H opens the code. Compare YYHRSHA, where the border between
// prefix and code is plain to see.
constexpr const char* kHH_HARSH[] = {"HHHRSHA", "HHHRSHB", "HHHRSHC", "HHHRSHD", "HHHRSHE"};
constexpr const char* kMM_HARSH[] = {"MMHRSHA", "MMHRSHB", "MMHRSHC", "MMHRSHD", "MMHRSHE"};
constexpr const char* kRR_HARSH[] = {"RRHRSHA", "RRHRSHB", "RRHRSHC", "RRHRSHD", "RRHRSHE"};
constexpr const char* kTT_HARSH[] = {"TTHRSHA", "TTHRSHB", "TTHRSHC", "TTHRSHD", "TTHRSHE"};
constexpr const char* kUU_HARSH[] = {"UUHRSHA", "UUHRSHB", "UUHRSHC", "UUHRSHD", "UUHRSHE"};

// MSG_ACCEPT
constexpr const char* kCC_ACCEPT[] = {"CCACPTA", "CCACPTB", "CCACPTC", "CCACPTD", "CCACPTE"};
// The code ACPT is a shortened form of the category's name, but such likeness is no rule. What
// ties a film to a category is the list it stands in and the row of MESSAGE_RANGE that list is
// placed in.
constexpr const char* kYY_ACCEPT[] = {"YYACPTA", "YYACPTB", "YYACPTC", "YYACPTD", "YYACPTE"};
constexpr const char* kHH_ACCEPT[] = {"HHACPTA", "HHACPTB", "HHACPTC", "HHACPTD", "HHACPTE"};
constexpr const char* kMM_ACCEPT[] = {"MMACPTA", "MMACPTB", "MMACPTC", "MMACPTD", "MMACPTE"};
constexpr const char* kRR_ACCEPT[] = {"RRACPTA", "RRACPTB", "RRACPTC", "RRACPTD", "RRACPTE"};
constexpr const char* kTT_ACCEPT[] = {"TTACPTA", "TTACPTB", "TTACPTC", "TTACPTD", "TTACPTE"};
constexpr const char* kUU_ACCEPT[] = {"UUACPTA", "UUACPTB", "UUACPTC", "UUACPTD", "UUACPTE"};

// MSG_RESPOND
constexpr const char* kCC_RESPOND[] = {"CCBREKA", "CCBREKB", "CCBREKC", "CCBREKD", "CCBREKE"};
// The film code and the category name pull apart here. MSG_RESPOND uses BREK, although a category
// called MSG_BREAK follows directly. Moving these names to the BREAK lists because of their
// spelling would give both categories the wrong lines.
constexpr const char* kYY_RESPOND[] = {"YYBREKA", "YYBREKB", "YYBREKC", "YYBREKD", "YYBREKE"};
constexpr const char* kHH_RESPOND[] = {"HHBREKA", "HHBREKB", "HHBREKC", "HHBREKD", "HHBREKE"};
constexpr const char* kMM_RESPOND[] = {"MMBREKA", "MMBREKB", "MMBREKC", "MMBREKD", "MMBREKE"};
constexpr const char* kRR_RESPOND[] = {"RRBREKA", "RRBREKB", "RRBREKC", "RRBREKD", "RRBREKE"};
constexpr const char* kTT_RESPOND[] = {"TTBREKA", "TTBREKB", "TTBREKC", "TTBREKD", "TTBREKE"};
constexpr const char* kUU_RESPOND[] = {"UUBREKA", "UUBREKB", "UUBREKC", "UUBREKD", "UUBREKE"};

// MSG_BREAK
constexpr const char* kCC_BREAK[] = {"CCQUITA", "CCQUITB", "CCQUITC", "CCQUITD", "CCQUITE"};
// MSG_BREAK's films are coded QUIT, while the BREK films belong to MSG_RESPOND. Both categories
// have five names for each race, so exchanging the two would show neither in the compiler nor in
// the lengths.
constexpr const char* kYY_BREAK[] = {"YYQUITA", "YYQUITB", "YYQUITC", "YYQUITD", "YYQUITE"};
constexpr const char* kHH_BREAK[] = {"HHQUITA", "HHQUITB", "HHQUITC", "HHQUITD", "HHQUITE"};
constexpr const char* kMM_BREAK[] = {"MMQUITA", "MMQUITB", "MMQUITC", "MMQUITD", "MMQUITE"};
constexpr const char* kRR_BREAK[] = {"RRQUITA", "RRQUITB", "RRQUITC", "RRQUITD", "RRQUITE"};
constexpr const char* kTT_BREAK[] = {"TTQUITA", "TTQUITB", "TTQUITC", "TTQUITD", "TTQUITE"};
constexpr const char* kUU_BREAK[] = {"UUQUITA", "UUQUITB", "UUQUITC", "UUQUITD", "UUQUITE"};

// MSG_ESPDAM
constexpr const char* kCC_ESPDAM[] = {"CCDAMAA", "CCDAMAB", "CCDAMAC"};
// The code is DAMA and itself ends in A, so YYDAMAA is YY, DAMA, A, the first film of three. It is
// not one of the doubled endings, such as UUINSTAA, which come after Z.
constexpr const char* kYY_ESPDAM[] = {"YYDAMAA", "YYDAMAB", "YYDAMAC"};
constexpr const char* kHH_ESPDAM[] = {"HHDAMAA", "HHDAMAB", "HHDAMAC"};
constexpr const char* kMM_ESPDAM[] = {"MMDAMAA", "MMDAMAB", "MMDAMAC"};
constexpr const char* kRR_ESPDAM[] = {"RRDAMAA", "RRDAMAB", "RRDAMAC"};
constexpr const char* kTT_ESPDAM[] = {"TTDAMAA", "TTDAMAB", "TTDAMAC"};
constexpr const char* kUU_ESPDAM[] = {"UUDAMAA", "UUDAMAB", "UUDAMAC"};

// MSG_SURRENDER
constexpr const char* kCC_SURRENDER[] = {"CCDCDEA", "CCDCDEB", "CCDCDEC"};
// The code is DCDE, so its last E comes just before the film's letter: YYDCDEA, YYDCDEB, YYDCDEC.
// MSG_SURR_RESULT has a code of its own, RSLT, and two films instead of three, so an index of 2 is
// good only here.
constexpr const char* kYY_SURRENDER[] = {"YYDCDEA", "YYDCDEB", "YYDCDEC"};
constexpr const char* kHH_SURRENDER[] = {"HHDCDEA", "HHDCDEB", "HHDCDEC"};
constexpr const char* kMM_SURRENDER[] = {"MMDCDEA", "MMDCDEB", "MMDCDEC"};
constexpr const char* kRR_SURRENDER[] = {"RRDCDEA", "RRDCDEB", "RRDCDEC"};
constexpr const char* kTT_SURRENDER[] = {"TTDCDEA", "TTDCDEB", "TTDCDEC"};
constexpr const char* kUU_SURRENDER[] = {"UUDCDEA", "UUDCDEB", "UUDCDEC"};

// MSG_CAPTURED_ENMY
constexpr const char* kCC_CAPTURED_ENMY[] = {"CCWAITA"};
// A single film is still declared as an array. List takes a reference to an array and reads its
// length from the type, so a plain const char* would not compile there. With a length of 1 the
// only valid index is 0, and this category has no variation.
constexpr const char* kYY_CAPTURED_ENMY[] = {"YYWAITA"};
constexpr const char* kHH_CAPTURED_ENMY[] = {"HHWAITA"};
constexpr const char* kMM_CAPTURED_ENMY[] = {"MMWAITA"};
constexpr const char* kRR_CAPTURED_ENMY[] = {"RRWAITA"};
constexpr const char* kTT_CAPTURED_ENMY[] = {"TTWAITA"};
constexpr const char* kUU_CAPTURED_ENMY[] = {"UUWAITA"};

// MSG_SURR_RESULT
constexpr const char* kCC_SURR_RESULT[] = {"CCRSLTA", "CCRSLTB"};
// Two films for each race, A and B, so valid indexes are 0 and 1. Whether the two stand for
// different outcomes cannot be read from the names, so their order should be kept.
constexpr const char* kYY_SURR_RESULT[] = {"YYRSLTA", "YYRSLTB"};
constexpr const char* kHH_SURR_RESULT[] = {"HHRSLTA", "HHRSLTB"};
constexpr const char* kMM_SURR_RESULT[] = {"MMRSLTA", "MMRSLTB"};
// RRRSLTA is RR, RSLT, A. The run of three R's is the prefix followed by the first letter of the
// code, as with the three T's of TTTECHA.
constexpr const char* kRR_SURR_RESULT[] = {"RRRSLTA", "RRRSLTB"};
constexpr const char* kTT_SURR_RESULT[] = {"TTRSLTA", "TTRSLTB"};
constexpr const char* kUU_SURR_RESULT[] = {"UURSLTA", "UURSLTB"};

// MSG_ELIMINATE
constexpr const char* kCC_ELIMINATE[] = {
    "CCELIMD", "CCELIMC", "CCELIMA", "CCELIMB", "CCELIMF", "CCELIME",
};
// The order is D, C, A, B, F, E, so entry 0 is YYELIMD and the film with the letter A is entry 2.
// All six letters from A to F are there once; only their positions are unusual. Putting them in
// alphabetical order would change the film at every position.
constexpr const char* kYY_ELIMINATE[] = {
    "YYELIMD", "YYELIMC", "YYELIMA", "YYELIMB", "YYELIMF", "YYELIME",
};
constexpr const char* kHH_ELIMINATE[] = {
    "HHELIMD", "HHELIMC", "HHELIMA", "HHELIMB", "HHELIMF", "HHELIME",
};
constexpr const char* kMM_ELIMINATE[] = {
    "MMELIMD", "MMELIMC", "MMELIMA", "MMELIMB", "MMELIMF", "MMELIME",
};
constexpr const char* kRR_ELIMINATE[] = {
    "RRELIMD", "RRELIMC", "RRELIMA", "RRELIMB", "RRELIMF", "RRELIME",
};
constexpr const char* kTT_ELIMINATE[] = {
    "TTELIMD", "TTELIMC", "TTELIMA", "TTELIMB", "TTELIMF", "TTELIME",
};
// All seven races have the same unusual order, so a position stands for the same letter whoever
// speaks: entry 4 is F and entry 5 is E in each list. A change of order in one list has to be made
// in the other six to keep that true.
constexpr const char* kUU_ELIMINATE[] = {
    "UUELIMD", "UUELIMC", "UUELIMA", "UUELIMB", "UUELIMF", "UUELIME",
};

// MSG_YOUKILLED
constexpr const char* kCC_YOUKILLED[] = {"CCDFTWA"};
// Three categories in a row begin their code with DFT and differ only in its last letter: DFTW
// here, DFTC for MSG_YOULOST, DFTS for MSG_LOSTSHRINE. The sixth character of the name is the one
// to check, since the final letter is A in all of them.
constexpr const char* kYY_YOUKILLED[] = {"YYDFTWA"};
constexpr const char* kHH_YOUKILLED[] = {"HHDFTWA"};
constexpr const char* kMM_YOUKILLED[] = {"MMDFTWA"};
constexpr const char* kRR_YOUKILLED[] = {"RRDFTWA"};
constexpr const char* kTT_YOUKILLED[] = {"TTDFTWA"};
constexpr const char* kUU_YOUKILLED[] = {"UUDFTWA"};

// MSG_YOULOST
constexpr const char* kCC_YOULOST[] = {"CCDFTCA"};
// One film for each race, with C as the sixth character. A W in its place would name the
// MSG_YOUKILLED film, which exists too, so the slip would not show up as an unknown name but as a
// line from the wrong category.
constexpr const char* kYY_YOULOST[] = {"YYDFTCA"};
constexpr const char* kHH_YOULOST[] = {"HHDFTCA"};
constexpr const char* kMM_YOULOST[] = {"MMDFTCA"};
constexpr const char* kRR_YOULOST[] = {"RRDFTCA"};
constexpr const char* kTT_YOULOST[] = {"TTDFTCA"};
constexpr const char* kUU_YOULOST[] = {"UUDFTCA"};

// MSG_LOSTSHRINE
constexpr const char* kCC_LOSTSHRINE[] = {"CCDFTSA"};
// The S in sixth place marks this category. As with the two before it, the lists hold one name
// each and still go through List, which keeps every cell of MESSAGE_RANGE the same type.
constexpr const char* kYY_LOSTSHRINE[] = {"YYDFTSA"};
constexpr const char* kHH_LOSTSHRINE[] = {"HHDFTSA"};
constexpr const char* kMM_LOSTSHRINE[] = {"MMDFTSA"};
constexpr const char* kRR_LOSTSHRINE[] = {"RRDFTSA"};
constexpr const char* kTT_LOSTSHRINE[] = {"TTDFTSA"};
constexpr const char* kUU_LOSTSHRINE[] = {"UUDFTSA"};

// MSG_WIN
constexpr const char* kCC_WIN[] = {"CCVICA", "CCVICB"};
// VIC has three letters, so these names have six characters, the only ones with fewer than seven.
// Code that cut names into two, four and one characters would read YYVICA as the code VICA with no
// letter left.
constexpr const char* kYY_WIN[] = {"YYVICA", "YYVICB"};
constexpr const char* kHH_WIN[] = {"HHVICA", "HHVICB"};
constexpr const char* kMM_WIN[] = {"MMVICA", "MMVICB"};
constexpr const char* kRR_WIN[] = {"RRVICA", "RRVICB"};
constexpr const char* kTT_WIN[] = {"TTVICA", "TTVICB"};
constexpr const char* kUU_WIN[] = {"UUVICA", "UUVICB"};

// MSG_CAMPAIGN
constexpr const char* kCC_CAMPAIGN[] = {
    "CCCPGNA", "CCCPGNB", "CCCPGNC", "CCCPGND", "CCCPGNE", "CCCPGNF",
};
// Six films, A to F, the length for all races but TT. CPGN is followed by a single letter, and
// position and letter agree: entry 5 is F.
constexpr const char* kYY_CAMPAIGN[] = {
    "YYCPGNA", "YYCPGNB", "YYCPGNC", "YYCPGND", "YYCPGNE", "YYCPGNF",
};
constexpr const char* kHH_CAMPAIGN[] = {
    "HHCPGNA", "HHCPGNB", "HHCPGNC", "HHCPGND", "HHCPGNE", "HHCPGNF",
};
constexpr const char* kMM_CAMPAIGN[] = {
    "MMCPGNA", "MMCPGNB", "MMCPGNC", "MMCPGND", "MMCPGNE", "MMCPGNF",
};
constexpr const char* kRR_CAMPAIGN[] = {
    "RRCPGNA", "RRCPGNB", "RRCPGNC", "RRCPGND", "RRCPGNE", "RRCPGNF",
};
// One film more than the other races have: entry 6 is TTCPGNG. MESSAGE_RANGE[30][5] therefore has
// a length of 7 where the rest of row 30 has 6, and List picks this up without help.
constexpr const char* kTT_CAMPAIGN[] = {
    "TTCPGNA", "TTCPGNB", "TTCPGNC", "TTCPGND", "TTCPGNE", "TTCPGNF", "TTCPGNG",
};
constexpr const char* kUU_CAMPAIGN[] = {
    "UUCPGNA", "UUCPGNB", "UUCPGNC", "UUCPGND", "UUCPGNE", "UUCPGNF",
};

// MSG_INSULT
constexpr const char* kCC_INSULT[] = {
    "CCINSTA", "CCINSTB", "CCINSTC", "CCINSTD", "CCINSTE", "CCINSTF", "CCINSTG", "CCINSTH",
    "CCINSTI", "CCINSTJ", "CCINSTK", "CCINSTL", "CCINSTM", "CCINSTN", "CCINSTO", "CCINSTP",
    "CCINSTQ", "CCINSTR", "CCINSTS", "CCINSTT", "CCINSTU", "CCINSTV", "CCINSTW", "CCINSTX",
    "CCINSTY", "CCINSTZ",
};
// The whole alphabet in order, 26 films: entry 0 is A and entry 25 is Z. The UU list alone goes
// further.
constexpr const char* kYY_INSULT[] = {
    "YYINSTA", "YYINSTB", "YYINSTC", "YYINSTD", "YYINSTE", "YYINSTF", "YYINSTG", "YYINSTH",
    "YYINSTI", "YYINSTJ", "YYINSTK", "YYINSTL", "YYINSTM", "YYINSTN", "YYINSTO", "YYINSTP",
    "YYINSTQ", "YYINSTR", "YYINSTS", "YYINSTT", "YYINSTU", "YYINSTV", "YYINSTW", "YYINSTX",
    "YYINSTY", "YYINSTZ",
};
constexpr const char* kHH_INSULT[] = {
    "HHINSTA", "HHINSTB", "HHINSTC", "HHINSTD", "HHINSTE", "HHINSTF", "HHINSTG", "HHINSTH",
    "HHINSTI", "HHINSTJ", "HHINSTK", "HHINSTL", "HHINSTM", "HHINSTN", "HHINSTO", "HHINSTP",
    "HHINSTQ", "HHINSTR", "HHINSTS", "HHINSTT", "HHINSTU", "HHINSTV", "HHINSTW", "HHINSTX",
    "HHINSTY", "HHINSTZ",
};
constexpr const char* kMM_INSULT[] = {
    "MMINSTA", "MMINSTB", "MMINSTC", "MMINSTD", "MMINSTE", "MMINSTF", "MMINSTG", "MMINSTH",
    "MMINSTI", "MMINSTJ", "MMINSTK", "MMINSTL", "MMINSTM", "MMINSTN", "MMINSTO", "MMINSTP",
    "MMINSTQ", "MMINSTR", "MMINSTS", "MMINSTT", "MMINSTU", "MMINSTV", "MMINSTW", "MMINSTX",
    "MMINSTY", "MMINSTZ",
};
constexpr const char* kRR_INSULT[] = {
    "RRINSTA", "RRINSTB", "RRINSTC", "RRINSTD", "RRINSTE", "RRINSTF", "RRINSTG", "RRINSTH",
    "RRINSTI", "RRINSTJ", "RRINSTK", "RRINSTL", "RRINSTM", "RRINSTN", "RRINSTO", "RRINSTP",
    "RRINSTQ", "RRINSTR", "RRINSTS", "RRINSTT", "RRINSTU", "RRINSTV", "RRINSTW", "RRINSTX",
    "RRINSTY", "RRINSTZ",
};
constexpr const char* kTT_INSULT[] = {
    "TTINSTA", "TTINSTB", "TTINSTC", "TTINSTD", "TTINSTE", "TTINSTF", "TTINSTG", "TTINSTH",
    "TTINSTI", "TTINSTJ", "TTINSTK", "TTINSTL", "TTINSTM", "TTINSTN", "TTINSTO", "TTINSTP",
    "TTINSTQ", "TTINSTR", "TTINSTS", "TTINSTT", "TTINSTU", "TTINSTV", "TTINSTW", "TTINSTX",
    "TTINSTY", "TTINSTZ",
};
// After Z the letters go on doubled, so entry 26 is UUINSTAA and the list has 27 names. The ending
// then takes two characters and the name eight, the greatest length in these lists; a buffer for a
// name needs nine bytes with the closing zero.
constexpr const char* kUU_INSULT[] = {
    "UUINSTA", "UUINSTB", "UUINSTC", "UUINSTD", "UUINSTE", "UUINSTF", "UUINSTG", "UUINSTH",
    "UUINSTI", "UUINSTJ", "UUINSTK", "UUINSTL", "UUINSTM", "UUINSTN", "UUINSTO", "UUINSTP",
    "UUINSTQ", "UUINSTR", "UUINSTS", "UUINSTT", "UUINSTU", "UUINSTV", "UUINSTW", "UUINSTX",
    "UUINSTY", "UUINSTZ", "UUINSTAA",
};

// MSG_THREAT
constexpr const char* kCC_THREAT[] = {
    "CCTHRTA", "CCTHRTB", "CCTHRTC", "CCTHRTD", "CCTHRTE", "CCTHRTF", "CCTHRTG", "CCTHRTH",
    "CCTHRTI", "CCTHRTJ", "CCTHRTK", "CCTHRTL", "CCTHRTM", "CCTHRTN", "CCTHRTP", "CCTHRTQ",
    "CCTHRTR", "CCTHRTS", "CCTHRTT", "CCTHRTU", "CCTHRTV", "CCTHRTW", "CCTHRTX", "CCTHRTY",
    "CCTHRTZ ", "CCTHRTAA",
};
// 28 films: A to Z at 0 to 25, then AA at 26 and BB at 27. Past Z both letters advance together,
// so AA is followed by BB and not by AB. The blank in entry 25 is part of the string, and a
// comparison with the name spelled without it fails.
constexpr const char* kYY_THREAT[] = {
    "YYTHRTA", "YYTHRTB", "YYTHRTC", "YYTHRTD", "YYTHRTE", "YYTHRTF", "YYTHRTG", "YYTHRTH",
    "YYTHRTI", "YYTHRTJ", "YYTHRTK", "YYTHRTL", "YYTHRTM", "YYTHRTN", "YYTHRTO", "YYTHRTP",
    "YYTHRTQ", "YYTHRTR", "YYTHRTS", "YYTHRTT", "YYTHRTU", "YYTHRTV", "YYTHRTW", "YYTHRTX",
    "YYTHRTY", "YYTHRTZ ", "YYTHRTAA", "YYTHRTBB",
};
// Both this list and the CC one have 26 names, but not the same letters. This one runs A to Z,
// while CC leaves a letter out and ends in AA, so entry 14 is HHTHRTO here and CCTHRTP there.
// Equal length does not mean that positions match between races.
constexpr const char* kHH_THREAT[] = {
    "HHTHRTA", "HHTHRTB", "HHTHRTC", "HHTHRTD", "HHTHRTE", "HHTHRTF", "HHTHRTG", "HHTHRTH",
    "HHTHRTI", "HHTHRTJ", "HHTHRTK", "HHTHRTL", "HHTHRTM", "HHTHRTN", "HHTHRTO", "HHTHRTP",
    "HHTHRTQ", "HHTHRTR", "HHTHRTS", "HHTHRTT", "HHTHRTU", "HHTHRTV", "HHTHRTW", "HHTHRTX",
    "HHTHRTY", "HHTHRTZ ",
};
constexpr const char* kMM_THREAT[] = {
    "MMTHRTA", "MMTHRTB", "MMTHRTC", "MMTHRTD", "MMTHRTE", "MMTHRTF", "MMTHRTG", "MMTHRTH",
    "MMTHRTI", "MMTHRTJ", "MMTHRTK", "MMTHRTL", "MMTHRTM", "MMTHRTN", "MMTHRTO", "MMTHRTP",
    "MMTHRTQ", "MMTHRTR", "MMTHRTS", "MMTHRTT", "MMTHRTU", "MMTHRTV", "MMTHRTW", "MMTHRTX",
    "MMTHRTY", "MMTHRTZ ",
};
constexpr const char* kRR_THREAT[] = {
    "RRTHRTA", "RRTHRTB", "RRTHRTC", "RRTHRTD", "RRTHRTE", "RRTHRTF", "RRTHRTG", "RRTHRTH",
    "RRTHRTI", "RRTHRTJ", "RRTHRTK", "RRTHRTL", "RRTHRTM", "RRTHRTN", "RRTHRTO", "RRTHRTP",
    "RRTHRTQ", "RRTHRTR", "RRTHRTS", "RRTHRTT", "RRTHRTU", "RRTHRTV", "RRTHRTW", "RRTHRTX",
    "RRTHRTY", "RRTHRTZ ",
};
// TTTHRTA is TT, THRT, A. With AA and BB after Z the list has 28 entries, as many as the YY list
// and more than any other race has for this category.
constexpr const char* kTT_THREAT[] = {
    "TTTHRTA", "TTTHRTB", "TTTHRTC", "TTTHRTD", "TTTHRTE", "TTTHRTF", "TTTHRTG", "TTTHRTH",
    "TTTHRTI", "TTTHRTJ", "TTTHRTK", "TTTHRTL", "TTTHRTM", "TTTHRTN", "TTTHRTO", "TTTHRTP",
    "TTTHRTQ", "TTTHRTR", "TTTHRTS", "TTTHRTT", "TTTHRTU", "TTTHRTV", "TTTHRTW", "TTTHRTX",
    "TTTHRTY", "TTTHRTZ ", "TTTHRTAA", "TTTHRTBB",
};
// 27 films: Z, with its blank, is entry 25 and UUTHRTAA is entry 26. There is no BB, so the
// highest index that is valid for YY and TT, 27, is one too many here.
constexpr const char* kUU_THREAT[] = {
    "UUTHRTA", "UUTHRTB", "UUTHRTC", "UUTHRTD", "UUTHRTE", "UUTHRTF", "UUTHRTG", "UUTHRTH",
    "UUTHRTI", "UUTHRTJ", "UUTHRTK", "UUTHRTL", "UUTHRTM", "UUTHRTN", "UUTHRTO", "UUTHRTP",
    "UUTHRTQ", "UUTHRTR", "UUTHRTS", "UUTHRTT", "UUTHRTU", "UUTHRTV", "UUTHRTW", "UUTHRTX",
    "UUTHRTY", "UUTHRTZ ", "UUTHRTAA",
};

// MSG_BRAG
constexpr const char* kCC_BRAG[] = {
    "CCBRAGA", "CCBRAGB", "CCBRAGC", "CCBRAGD", "CCBRAGE", "CCBRAGF", "CCBRAGG", "CCBRAGH",
    "CCBRAGI", "CCBRAGJ", "CCBRAGK", "CCBRAGL", "CCBRAGM", "CCBRAGN", "CCBRAGO", "CCBRAGP",
    "CCBRAGQ", "CCBRAGR", "CCBRAGS", "CCBRAGT", "CCBRAGU", "CCBRAGV", "CCBRAGW", "CCBRAGX",
    "CCBRAGY", "CCBRAGZ", "CCBRAGAA",
};
// The regular length is 26, A to Z; the CC and RR lists have 27. Unlike its counterpart in the
// threats, the Z name carries no blank, so the blank cannot be taken as a general mark of the 26th
// film.
constexpr const char* kYY_BRAG[] = {
    "YYBRAGA", "YYBRAGB", "YYBRAGC", "YYBRAGD", "YYBRAGE", "YYBRAGF", "YYBRAGG", "YYBRAGH",
    "YYBRAGI", "YYBRAGJ", "YYBRAGK", "YYBRAGL", "YYBRAGM", "YYBRAGN", "YYBRAGO", "YYBRAGP",
    "YYBRAGQ", "YYBRAGR", "YYBRAGS", "YYBRAGT", "YYBRAGU", "YYBRAGV", "YYBRAGW", "YYBRAGX",
    "YYBRAGY", "YYBRAGZ",
};
constexpr const char* kHH_BRAG[] = {
    "HHBRAGA", "HHBRAGB", "HHBRAGC", "HHBRAGD", "HHBRAGE", "HHBRAGF", "HHBRAGG", "HHBRAGH",
    "HHBRAGI", "HHBRAGJ", "HHBRAGK", "HHBRAGL", "HHBRAGM", "HHBRAGN", "HHBRAGO", "HHBRAGP",
    "HHBRAGQ", "HHBRAGR", "HHBRAGS", "HHBRAGT", "HHBRAGU", "HHBRAGV", "HHBRAGW", "HHBRAGX",
    "HHBRAGY", "HHBRAGZ",
};
constexpr const char* kMM_BRAG[] = {
    "MMBRAGA", "MMBRAGB", "MMBRAGC", "MMBRAGD", "MMBRAGE", "MMBRAGF", "MMBRAGG", "MMBRAGH",
    "MMBRAGI", "MMBRAGJ", "MMBRAGK", "MMBRAGL", "MMBRAGM", "MMBRAGN", "MMBRAGO", "MMBRAGP",
    "MMBRAGQ", "MMBRAGR", "MMBRAGS", "MMBRAGT", "MMBRAGU", "MMBRAGV", "MMBRAGW", "MMBRAGX",
    "MMBRAGY", "MMBRAGZ",
};
// Entry 26, RRBRAGAA, is the extra film of this race. Its insults and threats end at Z, so the
// lengths of one race's lists say nothing about one another: 26, 26 and 27 in rows 31, 32 and 33.
constexpr const char* kRR_BRAG[] = {
    "RRBRAGA", "RRBRAGB", "RRBRAGC", "RRBRAGD", "RRBRAGE", "RRBRAGF", "RRBRAGG", "RRBRAGH",
    "RRBRAGI", "RRBRAGJ", "RRBRAGK", "RRBRAGL", "RRBRAGM", "RRBRAGN", "RRBRAGO", "RRBRAGP",
    "RRBRAGQ", "RRBRAGR", "RRBRAGS", "RRBRAGT", "RRBRAGU", "RRBRAGV", "RRBRAGW", "RRBRAGX",
    "RRBRAGY", "RRBRAGZ", "RRBRAGAA",
};
constexpr const char* kTT_BRAG[] = {
    "TTBRAGA", "TTBRAGB", "TTBRAGC", "TTBRAGD", "TTBRAGE", "TTBRAGF", "TTBRAGG", "TTBRAGH",
    "TTBRAGI", "TTBRAGJ", "TTBRAGK", "TTBRAGL", "TTBRAGM", "TTBRAGN", "TTBRAGO", "TTBRAGP",
    "TTBRAGQ", "TTBRAGR", "TTBRAGS", "TTBRAGT", "TTBRAGU", "TTBRAGV", "TTBRAGW", "TTBRAGX",
    "TTBRAGY", "TTBRAGZ",
};
constexpr const char* kUU_BRAG[] = {
    "UUBRAGA", "UUBRAGB", "UUBRAGC", "UUBRAGD", "UUBRAGE", "UUBRAGF", "UUBRAGG", "UUBRAGH",
    "UUBRAGI", "UUBRAGJ", "UUBRAGK", "UUBRAGL", "UUBRAGM", "UUBRAGN", "UUBRAGO", "UUBRAGP",
    "UUBRAGQ", "UUBRAGR", "UUBRAGS", "UUBRAGT", "UUBRAGU", "UUBRAGV", "UUBRAGW", "UUBRAGX",
    "UUBRAGY", "UUBRAGZ",
};

// MSG_COMPLAIN
constexpr const char* kCC_COMPLAIN[] = {
    "CCCMPTA", "CCCMPTB", "CCCMPTC", "CCCMPTD", "CCCMPTE", "CCCMPTF", "CCCMPTJ", "CCCMPTK",
    "CCCMPTL", "CCCMPTM", "CCCMPTN", "CCCMPTO", "CCCMPTP", "CCCMPTQ", "CCCMPTR", "CCCMPTS",
    "CCCMPTT", "CCCMPTU", "CCCMPTV", "CCCMPTW", "CCCMPTX", "CCCMPTY", "CCCMPTZ",
};
// The letters jump from F at index 5 to J at index 6. From there on, a film's index is three less
// than its letter's place in the alphabet counted from 0: K is 10 and stands at 7, Z is 25 and
// stands at 22. That makes 23 films, not 26.
constexpr const char* kYY_COMPLAIN[] = {
    "YYCMPTA", "YYCMPTB", "YYCMPTC", "YYCMPTD", "YYCMPTE", "YYCMPTF", "YYCMPTJ", "YYCMPTK",
    "YYCMPTL", "YYCMPTM", "YYCMPTN", "YYCMPTO", "YYCMPTP", "YYCMPTQ", "YYCMPTR", "YYCMPTS",
    "YYCMPTT", "YYCMPTU", "YYCMPTV", "YYCMPTW", "YYCMPTX", "YYCMPTY", "YYCMPTZ",
};
// Here AA follows Z, at index 23, for 24 films. The MM, TT and UU lists have the same letters and
// length, while CC and YY stop at Z with 23.
constexpr const char* kHH_COMPLAIN[] = {
    "HHCMPTA", "HHCMPTB", "HHCMPTC", "HHCMPTD", "HHCMPTE", "HHCMPTF", "HHCMPTJ", "HHCMPTK",
    "HHCMPTL", "HHCMPTM", "HHCMPTN", "HHCMPTO", "HHCMPTP", "HHCMPTQ", "HHCMPTR", "HHCMPTS",
    "HHCMPTT", "HHCMPTU", "HHCMPTV", "HHCMPTW", "HHCMPTX", "HHCMPTY", "HHCMPTZ", "HHCMPTAA",
};
constexpr const char* kMM_COMPLAIN[] = {
    "MMCMPTA", "MMCMPTB", "MMCMPTC", "MMCMPTD", "MMCMPTE", "MMCMPTF", "MMCMPTJ", "MMCMPTK",
    "MMCMPTL", "MMCMPTM", "MMCMPTN", "MMCMPTO", "MMCMPTP", "MMCMPTQ", "MMCMPTR", "MMCMPTS",
    "MMCMPTT", "MMCMPTU", "MMCMPTV", "MMCMPTW", "MMCMPTX", "MMCMPTY", "MMCMPTZ", "MMCMPTAA",
};
// The longest list of this category, 25 films: AA is entry 23 and BB entry 24. Because of the
// three letters left out, that is still fewer than the 26 of a plain A to Z list.
constexpr const char* kRR_COMPLAIN[] = {
    "RRCMPTA", "RRCMPTB", "RRCMPTC", "RRCMPTD", "RRCMPTE", "RRCMPTF", "RRCMPTJ", "RRCMPTK",
    "RRCMPTL", "RRCMPTM", "RRCMPTN", "RRCMPTO", "RRCMPTP", "RRCMPTQ", "RRCMPTR", "RRCMPTS",
    "RRCMPTT", "RRCMPTU", "RRCMPTV", "RRCMPTW", "RRCMPTX", "RRCMPTY", "RRCMPTZ", "RRCMPTAA",
    "RRCMPTBB",
};
constexpr const char* kTT_COMPLAIN[] = {
    "TTCMPTA", "TTCMPTB", "TTCMPTC", "TTCMPTD", "TTCMPTE", "TTCMPTF", "TTCMPTJ", "TTCMPTK",
    "TTCMPTL", "TTCMPTM", "TTCMPTN", "TTCMPTO", "TTCMPTP", "TTCMPTQ", "TTCMPTR", "TTCMPTS",
    "TTCMPTT", "TTCMPTU", "TTCMPTV", "TTCMPTW", "TTCMPTX", "TTCMPTY", "TTCMPTZ", "TTCMPTAA",
};
constexpr const char* kUU_COMPLAIN[] = {
    "UUCMPTA", "UUCMPTB", "UUCMPTC", "UUCMPTD", "UUCMPTE", "UUCMPTF", "UUCMPTJ", "UUCMPTK",
    "UUCMPTL", "UUCMPTM", "UUCMPTN", "UUCMPTO", "UUCMPTP", "UUCMPTQ", "UUCMPTR", "UUCMPTS",
    "UUCMPTT", "UUCMPTU", "UUCMPTV", "UUCMPTW", "UUCMPTX", "UUCMPTY", "UUCMPTZ", "UUCMPTAA",
};

// MSG_PRAISE
constexpr const char* kCC_PRAISE[] = {
    "CCPRSEA", "CCPRSEB", "CCPRSEC", "CCPRSED", "CCPRSEE", "CCPRSEF", "CCPRSEG", "CCPRSEH",
    "CCPRSEI", "CCPRSEJ", "CCPRSEK", "CCPRSEL", "CCPRSEM", "CCPRSEN", "CCPRSEO", "CCPRSEP",
    "CCPRSEQ", "CCPRSER", "CCPRSES", "CCPRSET",
};
// Twenty films, A to T, with the same letters in the same order for every race. The code PRSE ends
// in E, so the double E in YYPRSEE is the code's last letter and then the film's own: entry 4.
constexpr const char* kYY_PRAISE[] = {
    "YYPRSEA", "YYPRSEB", "YYPRSEC", "YYPRSED", "YYPRSEE", "YYPRSEF", "YYPRSEG", "YYPRSEH",
    "YYPRSEI", "YYPRSEJ", "YYPRSEK", "YYPRSEL", "YYPRSEM", "YYPRSEN", "YYPRSEO", "YYPRSEP",
    "YYPRSEQ", "YYPRSER", "YYPRSES", "YYPRSET",
};
constexpr const char* kHH_PRAISE[] = {
    "HHPRSEA", "HHPRSEB", "HHPRSEC", "HHPRSED", "HHPRSEE", "HHPRSEF", "HHPRSEG", "HHPRSEH",
    "HHPRSEI", "HHPRSEJ", "HHPRSEK", "HHPRSEL", "HHPRSEM", "HHPRSEN", "HHPRSEO", "HHPRSEP",
    "HHPRSEQ", "HHPRSER", "HHPRSES", "HHPRSET",
};
constexpr const char* kMM_PRAISE[] = {
    "MMPRSEA", "MMPRSEB", "MMPRSEC", "MMPRSED", "MMPRSEE", "MMPRSEF", "MMPRSEG", "MMPRSEH",
    "MMPRSEI", "MMPRSEJ", "MMPRSEK", "MMPRSEL", "MMPRSEM", "MMPRSEN", "MMPRSEO", "MMPRSEP",
    "MMPRSEQ", "MMPRSER", "MMPRSES", "MMPRSET",
};
constexpr const char* kRR_PRAISE[] = {
    "RRPRSEA", "RRPRSEB", "RRPRSEC", "RRPRSED", "RRPRSEE", "RRPRSEF", "RRPRSEG", "RRPRSEH",
    "RRPRSEI", "RRPRSEJ", "RRPRSEK", "RRPRSEL", "RRPRSEM", "RRPRSEN", "RRPRSEO", "RRPRSEP",
    "RRPRSEQ", "RRPRSER", "RRPRSES", "RRPRSET",
};
constexpr const char* kTT_PRAISE[] = {
    "TTPRSEA", "TTPRSEB", "TTPRSEC", "TTPRSED", "TTPRSEE", "TTPRSEF", "TTPRSEG", "TTPRSEH",
    "TTPRSEI", "TTPRSEJ", "TTPRSEK", "TTPRSEL", "TTPRSEM", "TTPRSEN", "TTPRSEO", "TTPRSEP",
    "TTPRSEQ", "TTPRSER", "TTPRSES", "TTPRSET",
};
constexpr const char* kUU_PRAISE[] = {
    "UUPRSEA", "UUPRSEB", "UUPRSEC", "UUPRSED", "UUPRSEE", "UUPRSEF", "UUPRSEG", "UUPRSEH",
    "UUPRSEI", "UUPRSEJ", "UUPRSEK", "UUPRSEL", "UUPRSEM", "UUPRSEN", "UUPRSEO", "UUPRSEP",
    "UUPRSEQ", "UUPRSER", "UUPRSES", "UUPRSET",
};

// MSG_CUSTOM
constexpr const char* kCC_CUSTOM[] = {
    "CCCUSTA", "CCCUSTB", "CCCUSTC", "CCCUSTD", "CCCUSTE", "CCCUSTF",
};
// Six films, A to F, for each race. These lists fill row 36, the last in MESSAGE_RANGE, and are
// the last to be split by race; the lists after them go into two small tables of their own.
constexpr const char* kYY_CUSTOM[] = {
    "YYCUSTA", "YYCUSTB", "YYCUSTC", "YYCUSTD", "YYCUSTE", "YYCUSTF",
};
constexpr const char* kHH_CUSTOM[] = {
    "HHCUSTA", "HHCUSTB", "HHCUSTC", "HHCUSTD", "HHCUSTE", "HHCUSTF",
};
constexpr const char* kMM_CUSTOM[] = {
    "MMCUSTA", "MMCUSTB", "MMCUSTC", "MMCUSTD", "MMCUSTE", "MMCUSTF",
};
constexpr const char* kRR_CUSTOM[] = {
    "RRCUSTA", "RRCUSTB", "RRCUSTC", "RRCUSTD", "RRCUSTE", "RRCUSTF",
};
constexpr const char* kTT_CUSTOM[] = {
    "TTCUSTA", "TTCUSTB", "TTCUSTC", "TTCUSTD", "TTCUSTE", "TTCUSTF",
};
constexpr const char* kUU_CUSTOM[] = {
    "UUCUSTA", "UUCUSTB", "UUCUSTC", "UUCUSTD", "UUCUSTE", "UUCUSTF",
};

// These names have no race versions and no MSG_ category, so they do not appear in MESSAGE_RANGE;
// this list is entry 0 of SK_MESSAGE_RANGE. HELLO has five letters, which makes the names eight
// characters long with a single closing letter.
constexpr const char* kSS_HELLO[] = {
    "SSHELLOA", "SSHELLOB", "SSHELLOC", "SSHELLOD", "SSHELLOE", "SSHELLOF", "SSHELLOG", "SSHELLOH", "SSHELLOI", "SSHELLOJ"};
// Ten films, A to J, as in all four SS lists, so an index from 0 to 9 is valid in each of them.
// The equal length is not enforced: every list is still handed on with its own count.
constexpr const char* kSS_BLOW[] = {
    "SSBLOWA", "SSBLOWB", "SSBLOWC", "SSBLOWD", "SSBLOWE", "SSBLOWF", "SSBLOWG", "SSBLOWH", "SSBLOWI", "SSBLOWJ"};
constexpr const char* kSS_ENTR[] = {
    "SSENTRA", "SSENTRB", "SSENTRC", "SSENTRD", "SSENTRE", "SSENTRF", "SSENTRG", "SSENTRH", "SSENTRI", "SSENTRJ"};
// EXIT is also the code of the races' MSG_EXITLINE films and of kNN_EXIT. Only the first two
// characters tell these names apart, and the lengths differ as well: ten here, twelve for a race,
// eight for NN.
constexpr const char* kSS_EXIT[] = {
    "SSEXITA", "SSEXITB", "SSEXITC", "SSEXITD", "SSEXITE", "SSEXITF", "SSEXITG", "SSEXITH", "SSEXITI", "SSEXITJ"};
// The three NN lists have different lengths: six here, three in kNN_LOOP and eight in kNN_EXIT. An
// index made for one of them may run past the end of another, so the count has to be taken from
// the list in use.
constexpr const char* kNN_OPEN[] = {"NNOPENA", "NNOPENB", "NNOPENC", "NNOPEND", "NNOPENE", "NNOPENF"};
constexpr const char* kNN_LOOP[] = {"NNLOOPA", "NNLOOPB", "NNLOOPC"};
constexpr const char* kNN_EXIT[] = {"NNEXITA", "NNEXITB", "NNEXITC", "NNEXITD", "NNEXITE", "NNEXITF", "NNEXITG", "NNEXITH"};

// Taking the array by reference keeps its length in the type, so N is worked out by the compiler
// at each call: 7 for kTT_CAMPAIGN, 1 for kCC_CAPTURED_ENMY. A pointer argument does not compile,
// so a count can never be guessed or mistyped. An array cannot have zero elements in standard C++,
// so each list made here has at least one film.
template <int N>
constexpr FILM_LIST List(const char* const (&names)[N]) {
  // The array turns into a pointer to its first name here and loses its length, which is why N
  // goes along beside it. The name arrays are at namespace scope and last as long as the program,
  // so a pointer to them does not go stale.
  return FILM_LIST{names, N};
}

}  // namespace

// The first index is the category number, the second the race column: CC 0, YY 1, HH 2, MM 3, RR
// 4, TT 5, UU 6. MESSAGE_RANGE[30][5] is kTT_CAMPAIGN with 7 names. All cells have one type, so
// swapped rows or columns compile unnoticed, and the numbers in the row comments are not checked.
// Too many rows are an error, but too few are accepted and would leave the last categories without
// films. A new category needs its row at the place its number says.
const FILM_LIST MESSAGE_RANGE[TOTAL_CHAT_CATEGORIES][CHAT_RACES] = {
    // 0 MSG_GAMESTART
    {List(kCC_GAMESTART), List(kYY_GAMESTART), List(kHH_GAMESTART), List(kMM_GAMESTART),
     List(kRR_GAMESTART), List(kTT_GAMESTART), List(kUU_GAMESTART)},
    // 1 MSG_WARNING
    {List(kCC_WARNING), List(kYY_WARNING), List(kHH_WARNING), List(kMM_WARNING),
     List(kRR_WARNING), List(kTT_WARNING), List(kUU_WARNING)},
    // 2 MSG_GOODRND
    {List(kCC_GOODRND), List(kYY_GOODRND), List(kHH_GOODRND), List(kMM_GOODRND),
     List(kRR_GOODRND), List(kTT_GOODRND), List(kUU_GOODRND)},
    // 3 MSG_BADRND
    {List(kCC_BADRND), List(kYY_BADRND), List(kHH_BADRND), List(kMM_BADRND),
     List(kRR_BADRND), List(kTT_BADRND), List(kUU_BADRND)},
    // 4 MSG_GOODCNT
    {List(kCC_GOODCNT), List(kYY_GOODCNT), List(kHH_GOODCNT), List(kMM_GOODCNT),
     List(kRR_GOODCNT), List(kTT_GOODCNT), List(kUU_GOODCNT)},
    // 5 MSG_BADCNT
    {List(kCC_BADCNT), List(kYY_BADCNT), List(kHH_BADCNT), List(kMM_BADCNT),
     List(kRR_BADCNT), List(kTT_BADCNT), List(kUU_BADCNT)},
    // 6 MSG_EVENT
    {List(kCC_EVENT), List(kYY_EVENT), List(kHH_EVENT), List(kMM_EVENT),
     List(kRR_EVENT), List(kTT_EVENT), List(kUU_EVENT)},
    // 7 MSG_EVNT_CITY
    {List(kCC_EVNT_CITY), List(kYY_EVNT_CITY), List(kHH_EVNT_CITY), List(kMM_EVNT_CITY),
     List(kRR_EVNT_CITY), List(kTT_EVNT_CITY), List(kUU_EVNT_CITY)},
    // 8 MSG_EXITLINE
    {List(kCC_EXITLINE), List(kYY_EXITLINE), List(kHH_EXITLINE), List(kMM_EXITLINE),
     List(kRR_EXITLINE), List(kTT_EXITLINE), List(kUU_EXITLINE)},
    // 9 MSG_CURR_A
    {List(kCC_CURR_A), List(kYY_CURR_A), List(kHH_CURR_A), List(kMM_CURR_A),
     List(kRR_CURR_A), List(kTT_CURR_A), List(kUU_CURR_A)},
    // 10 MSG_CURR_B
    {List(kCC_CURR_B), List(kYY_CURR_B), List(kHH_CURR_B), List(kMM_CURR_B),
     List(kRR_CURR_B), List(kTT_CURR_B), List(kUU_CURR_B)},
    // 11 MSG_CURR_C
    {List(kCC_CURR_C), List(kYY_CURR_C), List(kHH_CURR_C), List(kMM_CURR_C),
     List(kRR_CURR_C), List(kTT_CURR_C), List(kUU_CURR_C)},
    // 12 MSG_TECH_A
    {List(kCC_TECH_A), List(kYY_TECH_A), List(kHH_TECH_A), List(kMM_TECH_A),
     List(kRR_TECH_A), List(kTT_TECH_A), List(kUU_TECH_A)},
    // 13 MSG_TECH_B
    {List(kCC_TECH_B), List(kYY_TECH_B), List(kHH_TECH_B), List(kMM_TECH_B),
     List(kRR_TECH_B), List(kTT_TECH_B), List(kUU_TECH_B)},
    // 14 MSG_TECH_C
    {List(kCC_TECH_C), List(kYY_TECH_C), List(kHH_TECH_C), List(kMM_TECH_C),
     List(kRR_TECH_C), List(kTT_TECH_C), List(kUU_TECH_C)},
    // 15 MSG_PACT
    {List(kCC_PACT), List(kYY_PACT), List(kHH_PACT), List(kMM_PACT),
     List(kRR_PACT), List(kTT_PACT), List(kUU_PACT)},
    // 16 MSG_POLITE
    {List(kCC_POLITE), List(kYY_POLITE), List(kHH_POLITE), List(kMM_POLITE),
     List(kRR_POLITE), List(kTT_POLITE), List(kUU_POLITE)},
    // 17 MSG_HARSH
    {List(kCC_HARSH), List(kYY_HARSH), List(kHH_HARSH), List(kMM_HARSH),
     List(kRR_HARSH), List(kTT_HARSH), List(kUU_HARSH)},
    // 18 MSG_ACCEPT
    {List(kCC_ACCEPT), List(kYY_ACCEPT), List(kHH_ACCEPT), List(kMM_ACCEPT),
     List(kRR_ACCEPT), List(kTT_ACCEPT), List(kUU_ACCEPT)},
    // 19 MSG_RESPOND
    {List(kCC_RESPOND), List(kYY_RESPOND), List(kHH_RESPOND), List(kMM_RESPOND),
     List(kRR_RESPOND), List(kTT_RESPOND), List(kUU_RESPOND)},
    // 20 MSG_BREAK
    {List(kCC_BREAK), List(kYY_BREAK), List(kHH_BREAK), List(kMM_BREAK),
     List(kRR_BREAK), List(kTT_BREAK), List(kUU_BREAK)},
    // 21 MSG_ESPDAM
    {List(kCC_ESPDAM), List(kYY_ESPDAM), List(kHH_ESPDAM), List(kMM_ESPDAM),
     List(kRR_ESPDAM), List(kTT_ESPDAM), List(kUU_ESPDAM)},
    // 22 MSG_SURRENDER
    {List(kCC_SURRENDER), List(kYY_SURRENDER), List(kHH_SURRENDER), List(kMM_SURRENDER),
     List(kRR_SURRENDER), List(kTT_SURRENDER), List(kUU_SURRENDER)},
    // 23 MSG_CAPTURED_ENMY
    {List(kCC_CAPTURED_ENMY), List(kYY_CAPTURED_ENMY), List(kHH_CAPTURED_ENMY), List(kMM_CAPTURED_ENMY),
     List(kRR_CAPTURED_ENMY), List(kTT_CAPTURED_ENMY), List(kUU_CAPTURED_ENMY)},
    // 24 MSG_SURR_RESULT
    {List(kCC_SURR_RESULT), List(kYY_SURR_RESULT), List(kHH_SURR_RESULT), List(kMM_SURR_RESULT),
     List(kRR_SURR_RESULT), List(kTT_SURR_RESULT), List(kUU_SURR_RESULT)},
    // 25 MSG_ELIMINATE
    {List(kCC_ELIMINATE), List(kYY_ELIMINATE), List(kHH_ELIMINATE), List(kMM_ELIMINATE),
     List(kRR_ELIMINATE), List(kTT_ELIMINATE), List(kUU_ELIMINATE)},
    // 26 MSG_YOUKILLED
    {List(kCC_YOUKILLED), List(kYY_YOUKILLED), List(kHH_YOUKILLED), List(kMM_YOUKILLED),
     List(kRR_YOUKILLED), List(kTT_YOUKILLED), List(kUU_YOUKILLED)},
    // 27 MSG_YOULOST
    {List(kCC_YOULOST), List(kYY_YOULOST), List(kHH_YOULOST), List(kMM_YOULOST),
     List(kRR_YOULOST), List(kTT_YOULOST), List(kUU_YOULOST)},
    // 28 MSG_LOSTSHRINE
    {List(kCC_LOSTSHRINE), List(kYY_LOSTSHRINE), List(kHH_LOSTSHRINE), List(kMM_LOSTSHRINE),
     List(kRR_LOSTSHRINE), List(kTT_LOSTSHRINE), List(kUU_LOSTSHRINE)},
    // 29 MSG_WIN
    {List(kCC_WIN), List(kYY_WIN), List(kHH_WIN), List(kMM_WIN),
     List(kRR_WIN), List(kTT_WIN), List(kUU_WIN)},
    // 30 MSG_CAMPAIGN
    {List(kCC_CAMPAIGN), List(kYY_CAMPAIGN), List(kHH_CAMPAIGN), List(kMM_CAMPAIGN),
     List(kRR_CAMPAIGN), List(kTT_CAMPAIGN), List(kUU_CAMPAIGN)},
    // 31 MSG_INSULT
    {List(kCC_INSULT), List(kYY_INSULT), List(kHH_INSULT), List(kMM_INSULT),
     List(kRR_INSULT), List(kTT_INSULT), List(kUU_INSULT)},
    // 32 MSG_THREAT
    {List(kCC_THREAT), List(kYY_THREAT), List(kHH_THREAT), List(kMM_THREAT),
     List(kRR_THREAT), List(kTT_THREAT), List(kUU_THREAT)},
    // 33 MSG_BRAG
    {List(kCC_BRAG), List(kYY_BRAG), List(kHH_BRAG), List(kMM_BRAG),
     List(kRR_BRAG), List(kTT_BRAG), List(kUU_BRAG)},
    // 34 MSG_COMPLAIN
    {List(kCC_COMPLAIN), List(kYY_COMPLAIN), List(kHH_COMPLAIN), List(kMM_COMPLAIN),
     List(kRR_COMPLAIN), List(kTT_COMPLAIN), List(kUU_COMPLAIN)},
    // 35 MSG_PRAISE
    {List(kCC_PRAISE), List(kYY_PRAISE), List(kHH_PRAISE), List(kMM_PRAISE),
     List(kRR_PRAISE), List(kTT_PRAISE), List(kUU_PRAISE)},
    // 36 MSG_CUSTOM
    {List(kCC_CUSTOM), List(kYY_CUSTOM), List(kHH_CUSTOM), List(kMM_CUSTOM),
     List(kRR_CUSTOM), List(kTT_CUSTOM), List(kUU_CUSTOM)},
};

// One index is enough here, as these films have no race versions: 0 is HELLO, 1 BLOW, 2 ENTR, 3
// EXIT. The order of the initialisers is the only thing that gives a list its number, so a new
// list belongs at the end, with SK_MESSAGE_LISTS raised to match.
const FILM_LIST SK_MESSAGE_RANGE[SK_MESSAGE_LISTS] = {
    List(kSS_HELLO), List(kSS_BLOW), List(kSS_ENTR), List(kSS_EXIT)};
// Built like SK_MESSAGE_RANGE: 0 is OPEN with 6 films, 1 LOOP with 3, 2 EXIT with 8. A const
// object at namespace scope is visible only in its own source file unless it was declared extern
// before, so these tables can be used elsewhere only if such a declaration precedes them.
const FILM_LIST NA_MESSAGE_RANGE[NA_MESSAGE_LISTS] = {
    List(kNN_OPEN), List(kNN_LOOP), List(kNN_EXIT)};
