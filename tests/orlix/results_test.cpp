// The translation of the transport's results: each named failure to its code, the two that share
// -118, everything unnamed to -150.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "orlix/results_table.h"

namespace results_test {

using namespace orlix;
namespace dp = plat::dp;

// Both sides are keyed by name, so a row whose code sits beside the wrong result fails even if the
// set of codes is complete.
TEST(OrlixResults, EachNamedResultHasItsCode) {
  // By name, so that a table row paired with the wrong result shows.
  const std::map<std::string, int32_t> expected = {
      {"DPERR_ACCESSDENIED", -100},       {"DPERR_ACTIVEPLAYER", -101},
      {"DPERR_ALREADYINITIALIZED", -102}, {"DPERR_APPNOTSTARTED", -103},
      {"DPERR_BUFFERTOOLARGE", -104},     {"DPERR_BUFFERTOOSMALL", -105},
      {"DPERR_BUSY", -106},               {"DPERR_CANTADDPLAYER", -107},
      {"DPERR_CANTCREATEGROUP", -108},    {"DPERR_CANTCREATEPLAYER", -109},
      {"DPERR_CANTCREATEPROCESS", -110},  {"DPERR_CANTCREATESESSION", -111},
      {"DPERR_CAPSNOTAVAILABLE", -112},   {"DPERR_EXCEPTION", -113},
      {"DPERR_GENERIC", -114},            {"DPERR_INVALIDFLAGS", -115},
      {"DPERR_INVALIDINTERFACE", -116},   {"DPERR_INVALIDOBJECT", -117},
      {"DPERR_INVALIDPARAMS", -118},      {"CLASS_E_NOAGGREGATION", -118},
      {"DPERR_INVALIDPLAYER", -119},      {"DPERR_NOCAPS", -120},
      {"DPERR_NOCONNECTION", -121},       {"DPERR_NOINTERFACE", -122},
      {"DPERR_NOMESSAGES", -123},         {"DPERR_NONAMESERVERFOUND", -124},
      {"DPERR_NOPLAYERS", -125},          {"DPERR_NOSESSIONS", -126},
      {"DPERR_NOTLOBBIED", -127},         {"DPERR_OUTOFMEMORY", -128},
      {"DPERR_PLAYERLOST", -129},         {"DPERR_SENDTOOBIG", -130},
      {"DPERR_SESSIONLOST", -131},        {"DPERR_TIMEOUT", -132},
      {"DPERR_UNAVAILABLE", -133},        {"DPERR_UNKNOWNAPPLICATION", -134},
      {"DPERR_UNSUPPORTED", -135},        {"DPERR_USERCANCEL", -136},
  };
  // There are 38 names for the 37 codes from -100 to -136, because two names share -118. A row
  // listed twice would collapse into one key of the map below, so the sizes are compared first.
  ASSERT_EQ(ResultTable().size(), expected.size());
  std::map<std::string, int32_t> seen;
  for (const ResultCode& row : ResultTable()) {
    const char* name = dp::ResultName(row.result);
    // Stops here because building the map's string key from a null name would be undefined.
    ASSERT_NE(name, nullptr) << row.result;
    // The map keeps what the function answers, not the row's own code; the next check ties the two
    // together.
    seen[name] = MapResult(row.result);
    EXPECT_EQ(row.code, MapResult(row.result)) << name;
  }
  EXPECT_EQ(seen, expected);
  // Every result the transport names is in the table.
  for (const dp::NamedResult& r : dp::kNamedResults) {
    // A named result with no expected code makes at() throw, which also fails the test.
    EXPECT_EQ(MapResult(r.result), expected.at(r.name)) << r.name;
  }
}

TEST(OrlixResults, SuccessIsZeroAndUnnamedFailuresAre150) {
  EXPECT_EQ(MapResult(dp::DP_OK), 0);
  // The first value has a constant of its own but no row in the table, so it falls to -150 like
  // the raw numbers.
  for (const plat::HRESULT other :
       {dp::DPERR_CONNECTING, plat::MakeHresult(0x80004005u), plat::HRESULT{-1},
        plat::MakeHresult(0x8A4B0000u), plat::MakeHresult(0x8A4B0000u + 38)}) {
    EXPECT_EQ(MapResult(other), -150) << other;
  }
}

TEST(OrlixResults, RaiseOnFailurePassesSuccessAndThrowsTheTranslatedCode) {
  EXPECT_NO_THROW(RaiseOnFailure(dp::DP_OK));
  // A positive HRESULT is a success too, so only negative values may raise.
  EXPECT_NO_THROW(RaiseOnFailure(5));
  try {
    RaiseOnFailure(dp::DPERR_UNAVAILABLE);
    // Without this line a call that returned normally would let the test pass.
    FAIL() << "no raise";
  } catch (const OrlixError& e) {
    EXPECT_EQ(e.code, -133);
  }
}

}  // namespace results_test
