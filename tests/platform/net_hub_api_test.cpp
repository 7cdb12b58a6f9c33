// The transport's entry points that need no backend: results, addresses and the lobby object.
#include "platform/net/dp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace net_hub_api_test {

using namespace plat::dp;

// Goes through the result table by index, then builds compound addresses with a lobby object and
// hands the bytes, intact or damaged, to the parser. Pack does the building in three calls: ask
// for the size, fail on a buffer one byte short, fill one of the exact size. The round-trip test
// takes its good addresses from Pack. Its bad ones are either edited copies of those bytes or
// lists of elements that the builder accepts and the parser must refuse.
TEST(NetHubApi, EveryNamedResultIsADistinctFailureInNameOrder) {
  std::set<HRESULT> seen;
  for (int i = 0; i < kNamedResultCount; ++i) {
    const NamedResult& named = kNamedResults[i];
    EXPECT_TRUE(FAILED(named.result)) << named.name;
    // The set reports false for a value it already holds, so two names sharing one result fail
    // here.
    EXPECT_TRUE(seen.insert(named.result).second) << named.name;
    EXPECT_STREQ(ResultName(named.result), named.name);
    // The DPERR_ names come in alphabetical order; the object system's result closes the list.
    if (i > 0 && i < kNamedResultCount - 1) {
      EXPECT_LT(std::strcmp(kNamedResults[i - 1].name, named.name), 0) << named.name;
    }
  }
  EXPECT_STREQ(kNamedResults[0].name, "DPERR_ACCESSDENIED");
  EXPECT_STREQ(kNamedResults[kNamedResultCount - 2].name, "DPERR_USERCANCEL");
  EXPECT_STREQ(kNamedResults[kNamedResultCount - 1].name, "CLASS_E_NOAGGREGATION");
  // This failure code has no entry in the table, so a loop over the named results does not meet
  // it.
  EXPECT_EQ(seen.count(DPERR_CONNECTING), 0u);
  EXPECT_TRUE(FAILED(DPERR_CONNECTING));
  EXPECT_STREQ(ResultName(DP_OK), "DP_OK");
  EXPECT_EQ(ResultName(-1), nullptr);
}

std::vector<uint8_t> Pack(const std::vector<DPCOMPOUNDADDRESSELEMENT>& elements) {
  Unknown* first = nullptr;
  EXPECT_EQ(DirectPlayLobbyCreateA(nullptr, &first, nullptr, nullptr, 0), DP_OK);
  Lobby* lobby = nullptr;
  EXPECT_EQ(first->QueryInterface(IID_IDirectPlayLobby2A, reinterpret_cast<void**>(&lobby)),
            DP_OK);
  // The query took its own reference on the same object, so 1 is left here and the release at the
  // end must bring it to 0.
  EXPECT_EQ(first->Release(), 1u);
  uint32_t size = 0;
  EXPECT_EQ(lobby->CreateCompoundAddress(elements.data(), static_cast<uint32_t>(elements.size()),
                                         nullptr, &size),
            DPERR_BUFFERTOOSMALL);
  std::vector<uint8_t> address(size);
  uint32_t small = size - 1;
  EXPECT_EQ(lobby->CreateCompoundAddress(elements.data(), static_cast<uint32_t>(elements.size()),
                                         address.data(), &small),
            DPERR_BUFFERTOOSMALL);
  // A refused call writes the needed size back over the one passed in.
  EXPECT_EQ(small, size);
  EXPECT_EQ(lobby->CreateCompoundAddress(elements.data(), static_cast<uint32_t>(elements.size()),
                                         address.data(), &size),
            DP_OK);
  EXPECT_EQ(size, address.size());
  EXPECT_EQ(lobby->Release(), 0u);
  return address;
}

TEST(NetHubApi, CompoundAddressesRoundTripAndRefuseWhatIsMalformed) {
  const char host[] = "192.0.2.10";
  // sizeof counts the terminator, which the parser insists on: ten characters make 11 bytes.
  std::vector<uint8_t> address =
      Pack({{DPAID_ServiceProvider, 16, &DPSPGUID_TCPIP}, {DPAID_INet, sizeof host, host}});
  EXPECT_EQ(CompoundAddressSize(address.data()), address.size());
  ParsedAddress parsed;
  ASSERT_TRUE(ParseCompoundAddress(address.data(), address.size(), &parsed));
  EXPECT_EQ(parsed.provider, DPSPGUID_TCPIP);
  EXPECT_STREQ(parsed.host, host);

  std::vector<uint8_t> bare = Pack({{DPAID_ServiceProvider, 16, &DPSPGUID_IPX}});
  ASSERT_TRUE(ParseCompoundAddress(bare.data(), bare.size(), &parsed));
  EXPECT_EQ(parsed.provider, DPSPGUID_IPX);
  // parsed still held the first address, so the empty host shows that a parse clears what the
  // address does not name.
  EXPECT_STREQ(parsed.host, "");

  // Each fault in turn: truncation, a wrong total, the provider not first, text without its
  // terminator or with one inside, text longer than a name.
  auto refuses = [&](std::vector<uint8_t> bytes) {
    return !ParseCompoundAddress(bytes.data(), bytes.size(), &parsed);
  };
  std::vector<uint8_t> cut(address.begin(), address.end() - 1);
  // Byte 0 is set to the shorter length so that the total agrees with the bytes and the cut-off
  // last element itself must be caught.
  cut[0] = static_cast<uint8_t>(cut.size());
  EXPECT_TRUE(refuses(cut));
  std::vector<uint8_t> wrongTotal = address;
  wrongTotal[0] ^= 1;
  EXPECT_TRUE(refuses(wrongTotal));
  EXPECT_TRUE(refuses(Pack({{DPAID_INet, sizeof host, host},
                            {DPAID_ServiceProvider, 16, &DPSPGUID_TCPIP}})));
  EXPECT_TRUE(refuses(Pack({{DPAID_ServiceProvider, 16, &DPSPGUID_TCPIP},
                            {DPAID_INet, sizeof host - 1, host}})));
  const char inner[] = "a\0b";
  EXPECT_TRUE(refuses(Pack({{DPAID_ServiceProvider, 16, &DPSPGUID_TCPIP},
                            {DPAID_INet, sizeof inner, inner}})));
  std::string longHost(kMaxNameLength + 1, 'h');
  EXPECT_TRUE(refuses(Pack({{DPAID_ServiceProvider, 16, &DPSPGUID_TCPIP},
                            {DPAID_INet, static_cast<uint32_t>(longHost.size() + 1),
                             longHost.c_str()}})));
  std::vector<uint8_t> countTooHigh = address;
  // The address was packed from two elements; this claims a third that its bytes do not hold.
  countTooHigh[4] = 3;
  EXPECT_TRUE(refuses(countTooHigh));
  EXPECT_FALSE(ParseCompoundAddress(nullptr, 0, &parsed));

  // Elements that cannot make an address at all.
  Unknown* first = nullptr;
  ASSERT_EQ(DirectPlayLobbyCreateA(nullptr, &first, nullptr, nullptr, 0), DP_OK);
  auto* lobby = static_cast<Lobby*>(first);
  uint32_t size = 0;
  EXPECT_EQ(lobby->CreateCompoundAddress(nullptr, 0, nullptr, &size), DPERR_INVALIDPARAMS);
  std::vector<uint8_t> huge(kMaxAddressSize);
  // The data alone fills kMaxAddressSize, leaving no room for anything beside it, so even the size
  // request is refused.
  DPCOMPOUNDADDRESSELEMENT tooBig{DPAID_INet, kMaxAddressSize, huge.data()};
  EXPECT_EQ(lobby->CreateCompoundAddress(&tooBig, 1, nullptr, &size), DPERR_INVALIDPARAMS);
  first->Release();
  Unknown* aggregated = nullptr;
  EXPECT_EQ(DirectPlayLobbyCreateA(nullptr, &aggregated, first, nullptr, 0),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(aggregated, nullptr);
}

}  // namespace net_hub_api_test
