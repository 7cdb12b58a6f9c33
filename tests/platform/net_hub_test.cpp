// The in-process hub: sessions, players, messages, faults, switches and lost machines, driven
// through the transport's own calls.
#include "platform/net/hub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace net_hub_test {

using namespace plat::dp;

// Drives several machines inside one process against a hub that stands in for the network and
// keeps its own clock. A Machine wraps one transport object on one root; it hosts, finds, joins
// and sends, and Take and TakeAll empty its queue. Search and roster callbacks fill the structs
// passed as context. Tests either step the clock with Advance or give machines tasks with Spawn
// and let Run move it. Creation names neither hub nor root, so Install and SetCurrentRoot have to
// come first.
constexpr GUID kApp = {{0x10, 0x20, 0x30, 0x40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
constexpr GUID kOtherApp = {{0x11, 0x21, 0x31, 0x41}};

// Holds its own copy of the session's name, because the description carries a pointer and the
// results are read after the callback has returned.
struct Found {
  GUID instance;
  std::string name;
  uint32_t maxPlayers;
  uint32_t currentPlayers;
};

struct Search {
  std::vector<Found> sessions;
  int timeouts = 0;
};

// The closing call of a search carries no description, so the flag is tested before desc is read.
// Returning false there ends the search; returning true after a session asks for the next one.
bool OnSession(const DPSESSIONDESC2* desc, uint32_t* /*timeout*/, uint32_t flags, void* ctx) {
  auto* search = static_cast<Search*>(ctx);
  if (flags & DPESC_TIMEDOUT) {
    EXPECT_EQ(desc, nullptr);
    ++search->timeouts;
    return false;
  }
  search->sessions.push_back({desc->instance, desc->name, desc->maxPlayers, desc->currentPlayers});
  return true;
}

struct Roster {
  std::vector<std::pair<DPID, std::string>> players;
};

bool OnPlayer(DPID id, uint32_t type, const DPNAME* name, uint32_t /*flags*/, void* ctx) {
  EXPECT_EQ(type, DPPLAYERTYPE_PLAYER);
  // A missing long name becomes an empty string, since building a std::string from null is
  // undefined.
  static_cast<Roster*>(ctx)->players.emplace_back(id, name->longName ? name->longName : "");
  return true;
}

struct Received {
  DPID from = 0;
  DPID to = 0;
  std::vector<uint8_t> bytes;
  // Reads the record type from the first four bytes. Anything shorter gives 0, so the three-byte
  // record injected in one test can be held without reading past its end.
  uint32_t Type() const {
    uint32_t type = 0;
    if (bytes.size() >= 4) std::memcpy(&type, bytes.data(), 4);
    return type;
  }
  // The player's identifier takes the four bytes at offset 8, so a record needs at least 12 bytes
  // to have one. Shorter records give 0.
  DPID About() const {
    uint32_t id = 0;
    if (bytes.size() >= 12) std::memcpy(&id, bytes.data() + kSysPlayerOffset, 4);
    return id;
  }
};

// An object of one machine, with the calls the tests repeat.
class Machine {
 public:
  Machine(Hub& hub, int root, const GUID& provider, int level = 3) {
    // DirectPlayCreate has no parameter for the machine, so the hub must be told beforehand whose
    // object this will be.
    hub.SetCurrentRoot(root);
    Unknown* first = nullptr;
    EXPECT_EQ(DirectPlayCreate(&provider, &first, nullptr), DP_OK);
    // On failure dp_ stays null. The destructor checks for that, but the other members do not, so
    // a Machine that failed here must not be used further.
    if (first == nullptr) return;
    const GUID& iid = level == 3 ? IID_IDirectPlay3A : IID_IDirectPlay2A;
    EXPECT_EQ(first->QueryInterface(iid, reinterpret_cast<void**>(&dp_)), DP_OK);
    first->Release();
  }
  ~Machine() {
    if (dp_ != nullptr) dp_->Release();
  }
  // dp_ stands for one reference, and a copy would release it a second time.
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  DirectPlay* operator->() const { return dp_; }
  DirectPlay* get() const { return dp_; }

  // The default flags give a session that outlives its host: another player takes over. The loss
  // tests pass DPSESSION_KEEPALIVE alone to get one that ends with its host.
  HRESULT Host(const char* name, uint32_t maxPlayers, uint32_t flags = 0x44,
               const GUID& app = kApp) {
    DPSESSIONDESC2 desc{};
    desc.size = sizeof desc;
    desc.flags = flags;
    desc.application = app;
    desc.maxPlayers = maxPlayers;
    desc.name = name;
    return dp_->Open(&desc, DPOPEN_CREATE);
  }
  // The callback writes into a local Search, so the result holds what was reported before
  // EnumSessions returned. A test that passes the asynchronous flag expects its sessions and its
  // time-out to be there by then too.
  Search Find(uint32_t flags = DPENUMSESSIONS_ALL, const GUID& app = kApp) {
    DPSESSIONDESC2 desc{};
    desc.size = sizeof desc;
    desc.application = app;
    Search search;
    EXPECT_EQ(dp_->EnumSessions(&desc, 0, OnSession, &search, flags), DP_OK);
    return search;
  }
  // The instance alone picks the session; application, name and limits stay zero in the
  // description. An instance that no session has answers DPERR_NOSESSIONS.
  HRESULT Join(const GUID& instance, uint32_t flags = DPOPEN_JOIN) {
    DPSESSIONDESC2 desc{};
    desc.size = sizeof desc;
    desc.instance = instance;
    return dp_->Open(&desc, flags);
  }
  // Finds the one session of kApp and joins it.
  void JoinFirst() {
    // A failed ASSERT returns from this helper but not from the test that called it, so the test
    // runs on with an object that has not joined.
    Search search = Find();
    ASSERT_EQ(search.sessions.size(), 1u);
    ASSERT_EQ(Join(search.sessions[0].instance), DP_OK);
  }
  // Returns the identifier the host handed out, or 0 when creation fails, because id starts at 0.
  // The name goes in the last field, which OnPlayer reads back as longName.
  DPID Player(const char* name) {
    DPNAME dpName{sizeof(DPNAME), 0, nullptr, name};
    DPID id = 0;
    EXPECT_EQ(dp_->CreatePlayer(&id, &dpName, nullptr, nullptr, 0, 0), DP_OK);
    return id;
  }
  // Without an instance the roster is that of the joined session. An object that has not joined
  // passes the instance from a search together with DPENUMPLAYERS_SESSION.
  Roster Players(const GUID* instance = nullptr, uint32_t flags = 0) {
    Roster roster;
    EXPECT_EQ(dp_->EnumPlayers(instance, OnPlayer, &roster, flags), DP_OK);
    return roster;
  }
  // Identifiers come in rising order, so when the host made the first player, the front entry is
  // the host's. Several tasks use that to find whom to write to.
  std::vector<DPID> PlayerIds() {
    std::vector<DPID> ids;
    for (const auto& [id, name] : Players().players) ids.push_back(id);
    return ids;
  }
  HRESULT Send(DPID from, DPID to, const std::string& text, uint32_t flags = 0) {
    return dp_->Send(from, to, flags, text.data(), static_cast<uint32_t>(text.size()));
  }
  // Takes one message (growing the buffer as asked); false when none waits.
  bool Take(Received* out, uint32_t flags = DPRECEIVE_ALL, DPID from = 0) {
    // One byte is too small for nearly any message, so the growing path is used constantly. For
    // "abc" the first call answers DPERR_BUFFERTOOSMALL with size 3, the message stays queued, and
    // the second call takes it.
    std::vector<uint8_t> buffer(1);
    for (;;) {
      // Set again on each pass, because the field goes in as the sender to filter on and comes out
      // as the actual sender.
      DPID sender = from;
      DPID receiver = 0;
      uint32_t size = static_cast<uint32_t>(buffer.size());
      HRESULT hr = dp_->Receive(&sender, &receiver, flags, buffer.data(), &size);
      if (hr == DPERR_BUFFERTOOSMALL) {
        buffer.resize(size);
        continue;
      }
      if (hr == DPERR_NOMESSAGES) return false;
      EXPECT_EQ(hr, DP_OK);
      if (hr != DP_OK) return false;
      // Cuts the buffer to what arrived; an empty message leaves no bytes instead of the one it
      // started with.
      buffer.resize(size);
      *out = Received{sender, receiver, buffer};
      return true;
    }
  }
  // Draining has an effect beyond the queue: a lost player stays in this machine's roster until
  // its destruction record is taken, so calling this can shorten what PlayerIds returns.
  std::vector<Received> TakeAll() {
    std::vector<Received> all;
    Received one;
    while (Take(&one)) all.push_back(one);
    return all;
  }

 private:
  DirectPlay* dp_ = nullptr;
};

std::string Text(const Received& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

// Four machines (roots 0 to 3); the hub is installed before any member object is made.
class NetHub : public ::testing::Test {
 protected:
  // A new hub already has root 0, so three more make four. Install comes first because objects are
  // created against the active backend.
  NetHub() {
    hub_.Install();
    hub_.AddRoot();
    hub_.AddRoot();
    hub_.AddRoot();
  }
  // As a base class member this is destroyed after the Machines of a derived fixture and those
  // local to a test body, so they release their objects while the hub still exists.
  Hub hub_;
};

TEST_F(NetHub, OffersItsProvidersAndBothInterfaceLevels) {
  struct Listed {
    GUID id;
    std::string name;
  };
  std::vector<Listed> listed;
  // The lambda captures nothing, so it can turn into a plain function pointer; the vector reaches
  // it through the context argument.
  ASSERT_EQ(DirectPlayEnumerateA(
                [](const GUID& id, const char* name, uint32_t, uint32_t, void* ctx) {
                  static_cast<std::vector<Listed>*>(ctx)->push_back({id, name});
                  return true;
                },
                &listed),
            DP_OK);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, DPSPGUID_TCPIP);
  EXPECT_EQ(listed[0].name, "TCP/IP Internet Connection");
  EXPECT_EQ(listed[1].id, DPSPGUID_IPX);
  EXPECT_EQ(listed[1].name, "IPX LAN Connection (UDP)");

  Unknown* first = nullptr;
  // A provider the hub does not list is refused, and the out pointer must stay null.
  EXPECT_EQ(DirectPlayCreate(&DPSPGUID_SERIAL, &first, nullptr), DPERR_UNAVAILABLE);
  EXPECT_EQ(first, nullptr);

  // The first object only answers the interface query; each level is an object of its own.
  ASSERT_EQ(DirectPlayCreate(&DPSPGUID_IPX, &first, nullptr), DP_OK);
  Unknown* aggregated = nullptr;
  EXPECT_EQ(DirectPlayCreate(&DPSPGUID_IPX, &aggregated, first), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(aggregated, nullptr);
  DirectPlay* three = nullptr;
  DirectPlay* two = nullptr;
  void* none = nullptr;
  EXPECT_EQ(first->QueryInterface(IID_IDirectPlay3A, reinterpret_cast<void**>(&three)), DP_OK);
  EXPECT_EQ(first->QueryInterface(IID_IDirectPlay2A, reinterpret_cast<void**>(&two)), DP_OK);
  EXPECT_EQ(first->QueryInterface(IID_IDirectPlayLobby2A, &none), DPERR_NOINTERFACE);
  // Reaching 0 here shows that the two objects obtained above hold no reference to this one.
  EXPECT_EQ(first->Release(), 0u);
  ASSERT_NE(three, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(three->Level(), 3);
  EXPECT_EQ(two->Level(), 2);
  // The level is fixed when the object is made: a level 2 object does not lead to level 3, and it
  // refuses the level 3 call below as unsupported.
  EXPECT_EQ(two->QueryInterface(IID_IDirectPlay3A, &none), DPERR_NOINTERFACE);
  EXPECT_EQ(two->InitializeConnection(nullptr, 0), DPERR_UNSUPPORTED);
  // Asking an object for its own interface returns the same pointer and adds a reference, which is
  // why the releases below count 1 and then 0.
  EXPECT_EQ(three->QueryInterface(IID_IDirectPlay3A, &none), DP_OK);
  EXPECT_EQ(none, three);
  EXPECT_EQ(three->Release(), 1u);
  EXPECT_EQ(three->Release(), 0u);
  EXPECT_EQ(two->Release(), 0u);
}

TEST_F(NetHub, SwitchesRefuseLevelThreeAndCreation) {
  // This switch acts at the interface query, not at creation, so DirectPlayCreate still succeeds
  // below.
  hub_.Switches().levelTwoOnly = true;
  Unknown* first = nullptr;
  ASSERT_EQ(DirectPlayCreate(&DPSPGUID_TCPIP, &first, nullptr), DP_OK);
  void* made = nullptr;
  EXPECT_EQ(first->QueryInterface(IID_IDirectPlay3A, &made), DPERR_NOINTERFACE);
  EXPECT_EQ(made, nullptr);
  first->Release();
  {
    // At level 2 a whole session still works.
    Machine host(hub_, 0, DPSPGUID_TCPIP, 2);
    Machine guest(hub_, 1, DPSPGUID_TCPIP, 2);
    ASSERT_EQ(host.Host("two", 4), DP_OK);
    guest.JoinFirst();
    // The hub logs the interface level of each call, which shows that the session really ran
    // through level 2 objects.
    EXPECT_EQ(hub_.Calls().back().level, 2);
  }
  hub_.Switches().levelTwoOnly = false;
  hub_.Switches().createResult = DPERR_OUTOFMEMORY;
  EXPECT_EQ(DirectPlayCreate(&DPSPGUID_TCPIP, &first, nullptr), DPERR_OUTOFMEMORY);
  hub_.Switches().createResult = DP_OK;

  Machine host(hub_, 0, DPSPGUID_TCPIP);
  Machine guest(hub_, 1, DPSPGUID_TCPIP);
  hub_.Switches().hostResult = DPERR_CANTCREATESESSION;
  EXPECT_EQ(host.Host("refused", 4), DPERR_CANTCREATESESSION);
  hub_.Switches().hostResult = DP_OK;
  // The refusal above must leave the object unopened; otherwise this second Open would answer
  // DPERR_ALREADYINITIALIZED.
  ASSERT_EQ(host.Host("taken", 4), DP_OK);
  Search search = guest.Find();
  ASSERT_EQ(search.sessions.size(), 1u);
  hub_.Switches().joinResult = DPERR_CONNECTING;
  EXPECT_EQ(guest.Join(search.sessions[0].instance, DPOPEN_JOIN | DPOPEN_RETURNSTATUS),
            DPERR_CONNECTING);
  DPCAPS caps{};
  caps.size = sizeof caps;
  EXPECT_EQ(guest->GetCaps(&caps, 0), DPERR_NOCONNECTION);  // not joined
}

TEST_F(NetHub, FindsCreatesAndJoinsSessions) {
  Machine host(hub_, 0, DPSPGUID_IPX);
  Machine other(hub_, 1, DPSPGUID_IPX);
  Machine guest(hub_, 2, DPSPGUID_IPX);
  // Same root as guest but another provider: sessions are kept apart by provider, not by machine.
  Machine tcpGuest(hub_, 2, DPSPGUID_TCPIP);
  ASSERT_EQ(host.Host("Alpha", 7), DP_OK);
  ASSERT_EQ(other.Host("Beta", 3, 0x44, kOtherApp), DP_OK);
  // An object holds one session at a time, so a second Open is refused while Alpha stays open, as
  // the searches below confirm.
  EXPECT_EQ(host.Host("again", 7), DPERR_ALREADYINITIALIZED);

  Search search = guest.Find(DPENUMSESSIONS_ALL | DPENUMSESSIONS_ASYNC |
                             DPENUMSESSIONS_RETURNSTATUS);
  ASSERT_EQ(search.sessions.size(), 1u);  // only this application's, on this provider
  EXPECT_EQ(search.sessions[0].name, "Alpha");
  EXPECT_EQ(search.sessions[0].maxPlayers, 7u);
  EXPECT_EQ(search.timeouts, 1);
  EXPECT_EQ(tcpGuest.Find().sessions.size(), 0u);
  // A null application matches both Alpha and Beta, where kApp matched Alpha alone.
  EXPECT_EQ(guest.Find(DPENUMSESSIONS_ALL, GUID_NULL).sessions.size(), 2u);

  // Stopping the background search calls nothing back and is allowed once joined.
  EXPECT_EQ(guest.Join(GUID{{9}}), DPERR_NOSESSIONS);
  search = guest.Find();
  ASSERT_EQ(guest.Join(search.sessions[0].instance, DPOPEN_JOIN | DPOPEN_RETURNSTATUS), DP_OK);
  DPSESSIONDESC2 stop{};
  stop.size = sizeof stop;
  stop.application = kApp;
  EXPECT_EQ(guest->EnumSessions(&stop, 0, nullptr, nullptr,
                                DPENUMSESSIONS_ALL | DPENUMSESSIONS_STOPASYNC),
            DP_OK);

  DPCAPS caps{};
  // The caller states the size of the struct it passes, and one four bytes short must be refused
  // instead of being partly filled.
  caps.size = sizeof caps - 4;
  EXPECT_EQ(guest->GetCaps(&caps, 0), DPERR_INVALIDPARAMS);
  caps.size = sizeof caps;
  ASSERT_EQ(guest->GetCaps(&caps, 0), DP_OK);
  // IPX does not promise delivery by itself while TCP/IP does, as the check on tcpHost shows. The
  // fault tests rest on this difference.
  EXPECT_EQ(caps.flags & DPCAPS_GUARANTEEDSUPPORTED, 0u);
  EXPECT_EQ(caps.timeout, 100u);
  EXPECT_EQ(caps.maxBufferSize, kMaxMessageSize);

  Machine tcpHost(hub_, 1, DPSPGUID_TCPIP);
  ASSERT_EQ(tcpHost.Host("Gamma", 4), DP_OK);
  ASSERT_EQ(tcpHost->GetCaps(&caps, 0), DP_OK);
  EXPECT_EQ(caps.flags & DPCAPS_GUARANTEEDSUPPORTED, DPCAPS_GUARANTEEDSUPPORTED);

  // Gamma is open on this provider and would be found; with the switch on, the search reports its
  // time-out and no session.
  hub_.Switches().searchOnlyTimesOut = true;
  search = tcpGuest.Find();
  EXPECT_TRUE(search.sessions.empty());
  EXPECT_EQ(search.timeouts, 1);
}

TEST_F(NetHub, ABoundObjectSearchesItsHostOnly) {
  // An explicit address can be searched for by that text. Roots added without one have a name
  // instead, and the session on root 0 is the one found under root1 below.
  hub_.AddRoot("192.0.2.7");  // root 4
  Machine near(hub_, 0, DPSPGUID_TCPIP);
  Machine far(hub_, 4, DPSPGUID_TCPIP);
  ASSERT_EQ(near.Host("near", 4), DP_OK);
  ASSERT_EQ(far.Host("far", 4), DP_OK);

  // Builds an address for host, binds a fresh object to it and returns the names of the sessions
  // found. Root 4 was set last, by far, so each of these objects belongs to that machine whatever
  // host it searches.
  auto bound = [&](const char* host) {
    Unknown* lobbyFirst = nullptr;
    EXPECT_EQ(DirectPlayLobbyCreateA(nullptr, &lobbyFirst, nullptr, nullptr, 0), DP_OK);
    Lobby* lobby = nullptr;
    EXPECT_EQ(lobbyFirst->QueryInterface(IID_IDirectPlayLobby2A, reinterpret_cast<void**>(&lobby)),
              DP_OK);
    lobbyFirst->Release();
    DPCOMPOUNDADDRESSELEMENT elements[2] = {
        {DPAID_ServiceProvider, 16, &DPSPGUID_TCPIP},
        {DPAID_INet, static_cast<uint32_t>(std::strlen(host) + 1), host}};
    uint32_t size = 0;
    EXPECT_EQ(lobby->CreateCompoundAddress(elements, 2, nullptr, &size), DPERR_BUFFERTOOSMALL);
    std::vector<uint8_t> address(size);
    EXPECT_EQ(lobby->CreateCompoundAddress(elements, 2, address.data(), &size), DP_OK);
    lobby->Release();
    Unknown* first = nullptr;
    // GUID_NULL makes an object without a provider. Until InitializeConnection supplies one from
    // the address, a search answers DPERR_NOCONNECTION, and the binding can be made just once.
    EXPECT_EQ(DirectPlayCreate(&GUID_NULL, &first, nullptr), DP_OK);
    DirectPlay* dp = nullptr;
    EXPECT_EQ(first->QueryInterface(IID_IDirectPlay3A, reinterpret_cast<void**>(&dp)), DP_OK);
    first->Release();
    DPSESSIONDESC2 desc{};
    desc.size = sizeof desc;
    desc.application = kApp;
    Search unbound;
    EXPECT_EQ(dp->EnumSessions(&desc, 0, OnSession, &unbound, DPENUMSESSIONS_ALL),
              DPERR_NOCONNECTION);
    EXPECT_EQ(dp->InitializeConnection(address.data(), 0), DP_OK);
    EXPECT_EQ(dp->InitializeConnection(address.data(), 0), DPERR_ALREADYINITIALIZED);
    Search search;
    EXPECT_EQ(dp->EnumSessions(&desc, 0, OnSession, &search, DPENUMSESSIONS_ALL), DP_OK);
    dp->Release();
    std::vector<std::string> names;
    for (const Found& f : search.sessions) names.push_back(f.name);
    return names;
  };
  EXPECT_EQ(bound("192.0.2.7"), std::vector<std::string>{"far"});
  EXPECT_EQ(bound("root1"), std::vector<std::string>{"near"});
  EXPECT_TRUE(bound("198.51.100.1").empty());
}

TEST_F(NetHub, AModemLikeProviderSearchesSynchronouslyOnly) {
  // This second hub takes over from the fixture's once installed, so the Machines below must name
  // modemHub, and root numbers refer to its own two machines.
  Hub modemHub({Hub::ModemProvider()});
  modemHub.Install();
  modemHub.AddRoot();
  Machine host(modemHub, 0, DPSPGUID_MODEM);
  Machine guest(modemHub, 1, DPSPGUID_MODEM);
  ASSERT_EQ(host.Host("dial", 2), DP_OK);
  DPSESSIONDESC2 desc{};
  desc.size = sizeof desc;
  desc.application = kApp;
  Search search;
  EXPECT_EQ(guest->EnumSessions(&desc, 0, OnSession, &search,
                                DPENUMSESSIONS_ALL | DPENUMSESSIONS_ASYNC |
                                    DPENUMSESSIONS_RETURNSTATUS),
            DPERR_UNSUPPORTED);
  EXPECT_EQ(guest.Find(DPENUMSESSIONS_ALL).sessions.size(), 1u);
  ASSERT_GE(modemHub.Calls().size(), 2u);
  // The last entry is the synchronous search by the guest, so the log must show root 1 and the
  // flags exactly as they were passed.
  const HubCall& last = modemHub.Calls().back();
  EXPECT_EQ(last.call, "EnumSessions");
  EXPECT_EQ(last.root, 1);
  EXPECT_EQ(last.flags, DPENUMSESSIONS_ALL);
}

TEST_F(NetHub, HostsHandOutRisingIdentifiersAndAnnounceEveryChange) {
  Machine host(hub_, 0, DPSPGUID_TCPIP);
  Machine a(hub_, 1, DPSPGUID_TCPIP);
  Machine b(hub_, 2, DPSPGUID_TCPIP);
  // Three places for the three players made below; the fourth attempt, on a machine already in the
  // session, must be refused with DPERR_CANTADDPLAYER.
  ASSERT_EQ(host.Host("game", 3), DP_OK);
  DPID h = host.Player("host");
  a.JoinFirst();
  b.JoinFirst();
  DPID pa = a.Player("anna");
  DPID pb = b.Player("bert");
  EXPECT_NE(h, 0u);
  // The order holds across machines because identifiers are handed out for the session as a whole
  // and not by each machine.
  EXPECT_LT(h, pa);
  EXPECT_LT(pa, pb);
  DPNAME name{sizeof(DPNAME), 0, nullptr, "late"};
  DPID refused = 0;
  EXPECT_EQ(a->CreatePlayer(&refused, &name, nullptr, nullptr, 0, 0), DPERR_CANTADDPLAYER);

  // Everybody lists everybody, by identifier; a searcher reads the host's roster.
  std::vector<std::pair<DPID, std::string>> all = {{h, "host"}, {pa, "anna"}, {pb, "bert"}};
  EXPECT_EQ(host.Players().players, all);
  EXPECT_EQ(b.Players().players, all);
  Machine searcher(hub_, 3, DPSPGUID_TCPIP);
  Search search = searcher.Find();
  ASSERT_EQ(search.sessions.size(), 1u);
  EXPECT_EQ(search.sessions[0].currentPlayers, 3u);
  // The searcher has not joined, so it names the session by instance and still gets the same list
  // in the same order.
  EXPECT_EQ(searcher.Players(&search.sessions[0].instance, DPENUMPLAYERS_SESSION).players, all);

  // Creation reaches the machines that were there (not the creator), player at offset 8.
  std::vector<Received> atHost = host.TakeAll();
  ASSERT_EQ(atHost.size(), 2u);
  EXPECT_EQ(atHost[0].from, DPID_SYSMSG);
  EXPECT_EQ(atHost[0].bytes.size(), kSysPlayerRecordSize);
  EXPECT_EQ(atHost[0].Type(), DPSYS_CREATEPLAYERORGROUP);
  EXPECT_EQ(atHost[0].About(), pa);
  EXPECT_EQ(atHost[1].About(), pb);
  std::vector<Received> atA = a.TakeAll();
  ASSERT_EQ(atA.size(), 1u);
  EXPECT_EQ(atA[0].About(), pb);
  std::vector<Received> atB = b.TakeAll();  // b had joined before anna was made
  ASSERT_EQ(atB.size(), 1u);
  EXPECT_EQ(atB[0].About(), pa);

  // Renaming: own players only, announced to the others; the roster follows.
  DPNAME renamed{sizeof(DPNAME), 0, nullptr, "anna2"};
  EXPECT_EQ(host->SetPlayerName(pa, &renamed, DPSET_GUARANTEED), DPERR_ACCESSDENIED);
  EXPECT_EQ(a->SetPlayerName(pa, &renamed, DPSET_GUARANTEED), DP_OK);
  std::vector<Received> renames = b.TakeAll();
  ASSERT_EQ(renames.size(), 1u);
  EXPECT_EQ(renames[0].Type(), DPSYS_SETPLAYERORGROUPNAME);
  EXPECT_EQ(renames[0].About(), pa);
  // The host has not taken the rename record yet, but its roster already shows the new name.
  // Destruction differs: there the roster waits until the record is taken.
  EXPECT_EQ(host.Players().players[1].second, "anna2");
  std::string tooLong(kMaxNameLength + 1, 'x');
  DPNAME longName{sizeof(DPNAME), 0, nullptr, tooLong.c_str()};
  EXPECT_EQ(a->SetPlayerName(pa, &longName, 0), DPERR_INVALIDPARAMS);
}

TEST_F(NetHub, SharedDataAsksForABiggerBufferFirst) {
  Machine host(hub_, 0, DPSPGUID_TCPIP);
  Machine guest(hub_, 1, DPSPGUID_TCPIP);
  ASSERT_EQ(host.Host("data", 4), DP_OK);
  DPID h = host.Player("host");
  guest.JoinFirst();
  DPID g = guest.Player("guest");

  const char shared[] = "twenty bytes of data";
  EXPECT_EQ(host->SetPlayerData(g, shared, sizeof shared, DPSET_GUARANTEED), DPERR_ACCESSDENIED);
  ASSERT_EQ(guest->SetPlayerData(g, shared, sizeof shared, DPSET_GUARANTEED), DP_OK);
  // Each machine can keep local data about a player beside the shared data. The host may not
  // change the guest's shared data but may set its own local note, and the two are read back
  // separately.
  ASSERT_EQ(host->SetPlayerData(g, "mine", 4, DPSET_LOCAL), DP_OK);
  std::vector<uint8_t> big(kMaxPlayerDataSize + 1);
  EXPECT_EQ(guest->SetPlayerData(g, big.data(), static_cast<uint32_t>(big.size()), 0),
            DPERR_BUFFERTOOLARGE);

  uint32_t size = 0;
  EXPECT_EQ(host->GetPlayerData(g, nullptr, &size, DPGET_REMOTE), DPERR_BUFFERTOOSMALL);
  // The text has 20 characters and the array holds its terminator too, so 21 bytes are asked for.
  EXPECT_EQ(size, sizeof shared);
  std::vector<char> buffer(4);
  size = 4;
  EXPECT_EQ(host->GetPlayerData(g, buffer.data(), &size, DPGET_REMOTE), DPERR_BUFFERTOOSMALL);
  ASSERT_EQ(size, sizeof shared);
  buffer.resize(size);
  ASSERT_EQ(host->GetPlayerData(g, buffer.data(), &size, DPGET_REMOTE), DP_OK);
  EXPECT_STREQ(buffer.data(), shared);
  // size goes in as the room available, 21, and comes out as the length stored, 4 for "mine".
  size = static_cast<uint32_t>(buffer.size());
  ASSERT_EQ(host->GetPlayerData(g, buffer.data(), &size, DPGET_LOCAL), DP_OK);
  EXPECT_EQ(std::string(buffer.data(), size), "mine");
  size = 0;
  EXPECT_EQ(guest->GetPlayerData(h, nullptr, &size, DPGET_REMOTE), DP_OK);  // empty fits
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(guest->GetPlayerData(999, nullptr, &size, 0), DPERR_INVALIDPLAYER);
}

TEST_F(NetHub, MessagesKeepTheirBytesAndWaitWhenTheBufferIsSmall) {
  Machine host(hub_, 0, DPSPGUID_TCPIP);
  Machine a(hub_, 1, DPSPGUID_TCPIP);
  Machine b(hub_, 2, DPSPGUID_TCPIP);
  ASSERT_EQ(host.Host("talk", 4), DP_OK);
  DPID h = host.Player("host");
  a.JoinFirst();
  b.JoinFirst();
  DPID pa = a.Player("a");
  DPID pb = b.Player("b");
  // Each queue holds creation records by now; they are dropped so that the counts below cover
  // messages alone.
  host.TakeAll();
  a.TakeAll();
  b.TakeAll();

  // Sizes 0 and 3, a broadcast (not back to its sender), and the limits.
  EXPECT_EQ(host->Send(h, pa, 0, nullptr, 0), DP_OK);
  EXPECT_EQ(host.Send(h, pa, "abc"), DP_OK);
  EXPECT_EQ(a.Send(pa, DPID_ALLPLAYERS, "to all", DPSEND_GUARANTEED), DP_OK);
  std::vector<uint8_t> big(kMaxMessageSize + 1, 7);
  // The limit itself is allowed and one byte more is not. The refused message must leave nothing
  // behind, so the queue later holds just the full-sized one.
  EXPECT_EQ(host->Send(h, pa, 0, big.data(), kMaxMessageSize + 1), DPERR_SENDTOOBIG);
  EXPECT_EQ(host->Send(h, pa, 0, big.data(), kMaxMessageSize), DP_OK);
  // The sender must be a player of the calling machine; naming somebody else's player is refused
  // like an unknown one.
  EXPECT_EQ(host.Send(pa, h, "not mine"), DPERR_INVALIDPLAYER);
  EXPECT_EQ(host.Send(h, 4242, "nobody"), DPERR_INVALIDPLAYER);

  // A buffer too small answers the size needed and keeps the message.
  DPID from = 0;
  DPID to = 0;
  uint32_t size = 0;
  EXPECT_EQ(a->Receive(&from, &to, DPRECEIVE_ALL, nullptr, &size), DP_OK);  // the empty one
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(from, h);
  EXPECT_EQ(to, pa);
  char two[2] = {};
  size = 2;
  EXPECT_EQ(a->Receive(&from, &to, DPRECEIVE_ALL, two, &size), DPERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, 3u);
  char three[3] = {};
  // Peeking copies the message but leaves it queued, so the plain receive after it gets the same
  // three bytes.
  EXPECT_EQ(a->Receive(&from, &to, DPRECEIVE_ALL | DPRECEIVE_PEEK, three, &size), DP_OK);
  EXPECT_EQ(a->Receive(&from, &to, DPRECEIVE_ALL, three, &size), DP_OK);
  EXPECT_EQ(std::string(three, 3), "abc");
  Received last;
  ASSERT_TRUE(a.Take(&last));
  EXPECT_EQ(last.bytes.size(), kMaxMessageSize);
  EXPECT_FALSE(a.Take(&last));
  size = 8;
  EXPECT_EQ(a->Receive(&from, &to, DPRECEIVE_ALL, three, &size), DPERR_NOMESSAGES);

  for (Machine* m : {&host, &b}) {
    // One message each shows that the broadcast reached the host and b once and that the host's
    // messages to a went nowhere else.
    std::vector<Received> got = m->TakeAll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, pa);
    EXPECT_EQ(Text(got[0]), "to all");
  }
  EXPECT_EQ(pb, b.PlayerIds().back());
}

TEST_F(NetHub, ReceivingFromOnePlayerLeavesTheOthersWaiting) {
  Machine host(hub_, 0, DPSPGUID_IPX);
  Machine a(hub_, 1, DPSPGUID_IPX);
  Machine b(hub_, 2, DPSPGUID_IPX);
  ASSERT_EQ(host.Host("poll", 4), DP_OK);
  DPID h = host.Player("host");
  a.JoinFirst();
  b.JoinFirst();
  DPID pa = a.Player("a");
  DPID pb = b.Player("b");
  ASSERT_EQ(a.Send(pa, h, "a1"), DP_OK);
  ASSERT_EQ(b.Send(pb, h, "b1"), DP_OK);
  ASSERT_EQ(a.Send(pa, h, "a2"), DP_OK);

  Received r;
  // The queue is creation of a, creation of b, a1, b1, a2. Filtering on pb reaches past three
  // entries to b1 without taking them.
  ASSERT_TRUE(host.Take(&r, DPRECEIVE_FROMPLAYER, pb));
  EXPECT_EQ(Text(r), "b1");
  EXPECT_FALSE(host.Take(&r, DPRECEIVE_FROMPLAYER, pb));
  // The system sender can be filtered on like a player, and the oldest record, the one about a,
  // comes first.
  ASSERT_TRUE(host.Take(&r, DPRECEIVE_FROMPLAYER, DPID_SYSMSG));
  EXPECT_EQ(r.Type(), DPSYS_CREATEPLAYERORGROUP);
  EXPECT_EQ(r.About(), pa);
  // What is left comes in arrival order.
  std::vector<std::string> rest;
  for (const Received& m : host.TakeAll()) rest.push_back(m.from == 0 ? "sys" : Text(m));
  EXPECT_EQ(rest, (std::vector<std::string>{"sys", "a1", "a2"}));
}

// Sends `count` numbered unguaranteed messages from a to h, moving the clock on after each,
// and returns the numbers in the order they arrive.
std::vector<uint32_t> NumberedRun(const HubFaults& faults, uint32_t count, HubCounters* counters,
                                  const GUID& provider = DPSPGUID_IPX, uint32_t flags = 0) {
  // A fresh hub for each run starts the random sequence from the seed again, so two runs with
  // equal arguments can be compared.
  Hub hub;
  hub.Install();
  hub.AddRoot();
  hub.SetFaults(faults);
  Machine host(hub, 0, provider);
  Machine guest(hub, 1, provider);
  EXPECT_EQ(host.Host("faults", 2), DP_OK);
  DPID h = host.Player("h");
  guest.JoinFirst();
  DPID g = guest.Player("g");
  // Takes the announcement of the guest's player, so that drain meets nothing but four-byte
  // numbers. The hub still counted it, which explains the one message of difference in the checks
  // on the counters.
  host.TakeAll();
  std::vector<uint32_t> order;
  auto drain = [&] {
    Received r;
    while (host.Take(&r)) {
      uint32_t n = 0;
      EXPECT_EQ(r.bytes.size(), 4u);
      std::memcpy(&n, r.bytes.data(), 4);
      order.push_back(n);
    }
  };
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(guest->Send(g, h, flags, &i, 4), DP_OK);
    // One millisecond between sends lets a delayed message overlap later ones, so keeping the
    // order is really put to the test.
    hub.Advance(1);
    drain();
  }
  // Goes past the longest possible delay, so nothing is still held back when the numbers are
  // compared with the counters.
  hub.Advance(faults.maxDelayMs + 1);
  drain();
  *counters = hub.Counters();
  return order;
}

TEST(NetHubFaults, LossDuplicationAndDelayRepeatWithTheSeedAndNeverReorder) {
  HubFaults faults;
  faults.loss = 0.3;
  faults.duplicate = 0.1;
  faults.delay = 0.2;
  faults.maxDelayMs = 40;
  faults.seed = 7;
  HubCounters counters;
  std::vector<uint32_t> first = NumberedRun(faults, 4000, &counters);
  // Never an older number after a newer one; duplicates only right behind their original.
  for (size_t i = 1; i < first.size(); ++i) ASSERT_LE(first[i - 1], first[i]) << i;
  EXPECT_EQ(counters.sent, 4000u + 1u);  // and the host's announcement of the guest's player
  EXPECT_EQ(first.size(), counters.delivered - 1);
  EXPECT_EQ(counters.delivered, counters.sent - counters.lost + counters.duplicated);
  EXPECT_NEAR(static_cast<double>(counters.lost) / 4000.0, 0.3, 0.03);
  // A duplicate is made only of a message that was not lost: 0.7 survive and 0.1 of those double,
  // giving 0.07, or about 280 of 4000.
  EXPECT_NEAR(static_cast<double>(counters.duplicated) / 4000.0, 0.1 * 0.7, 0.02);
  EXPECT_GT(counters.delayed, 0u);

  HubCounters again;
  EXPECT_EQ(NumberedRun(faults, 4000, &again), first);
  faults.seed = 8;
  EXPECT_NE(NumberedRun(faults, 4000, &again), first);

  // Guaranteed sends, and every send on a guaranteed provider, meet no fault.
  std::vector<uint32_t> all(500);
  for (uint32_t i = 0; i < 500; ++i) all[i] = i;
  // With the same fault rates every number arrives once and in order when the send asks for a
  // guarantee, and below when the provider gives it.
  EXPECT_EQ(NumberedRun(faults, 500, &again, DPSPGUID_IPX, DPSEND_GUARANTEED), all);
  EXPECT_EQ(NumberedRun(faults, 500, &again, DPSPGUID_TCPIP), all);
  EXPECT_EQ(again.lost + again.duplicated + again.delayed, 0u);
}

TEST_F(NetHub, ChosenMessagesAreLostDoubledOrHeldBack) {
  Machine host(hub_, 0, DPSPGUID_IPX);
  Machine guest(hub_, 1, DPSPGUID_IPX);
  ASSERT_EQ(host.Host("fates", 2), DP_OK);
  DPID h = host.Player("h");
  guest.JoinFirst();
  DPID g = guest.Player("g");
  host.TakeAll();
  // Fates queue up for one direction between two roots and are used in order by its unguaranteed
  // messages. From 1 to 0, "lost" vanishes, "twice" doubles and "late" waits 30 ms; "behind" has
  // no fate left. The fourth line concerns the opposite direction.
  hub_.ScheduleFate(1, 0, HubFate::kLose);
  hub_.ScheduleFate(1, 0, HubFate::kDuplicate);
  hub_.ScheduleFate(1, 0, HubFate::kDelay, 30);
  hub_.ScheduleFate(0, 1, HubFate::kLose);
  for (const char* word : {"lost", "twice", "late", "behind"}) {
    ASSERT_EQ(guest.Send(g, h, word), DP_OK);
  }
  ASSERT_EQ(guest.Send(g, h, "sure", DPSEND_GUARANTEED), DP_OK);  // guaranteed: no fate
  auto words = [](const std::vector<Received>& got) {
    std::vector<std::string> out;
    for (const Received& r : got) out.push_back(Text(r));
    return out;
  };
  EXPECT_EQ(words(host.TakeAll()), (std::vector<std::string>{"twice", "twice"}));
  hub_.Advance(29);
  EXPECT_TRUE(host.TakeAll().empty());
  hub_.Advance(1);
  // Neither "behind" nor the guaranteed "sure" had a delay of its own. Both waited because
  // messages between two machines must not overtake one another.
  EXPECT_EQ(words(host.TakeAll()), (std::vector<std::string>{"late", "behind", "sure"}));
  ASSERT_EQ(host.Send(h, g, "back"), DP_OK);
  ASSERT_EQ(host.Send(h, g, "again"), DP_OK);
  EXPECT_EQ(words(guest.TakeAll()), (std::vector<std::string>{"again"}));

  // Any record can be queued as a system message, even one too short for its type.
  const uint8_t shortRecord[3] = {0x03, 0, 0};
  hub_.InjectSystemMessage(1, shortRecord, 3);
  Received injected;
  ASSERT_TRUE(guest.Take(&injected, DPRECEIVE_FROMPLAYER, DPID_SYSMSG));
  EXPECT_EQ(injected.bytes, std::vector<uint8_t>(shortRecord, shortRecord + 3));
  EXPECT_EQ(injected.to, DPID_ALLPLAYERS);

  // A renamed session is found under its new name.
  EXPECT_TRUE(hub_.RenameSession("fates", "renamed"));
  EXPECT_FALSE(hub_.RenameSession("nothing", "x"));
  Machine searcher(hub_, 2, DPSPGUID_IPX);
  Search search = searcher.Find();
  ASSERT_EQ(search.sessions.size(), 1u);
  EXPECT_EQ(search.sessions[0].name, "renamed");
}

class NetHubLoss : public NetHub {
 protected:
  // Joins in a fixed order, so that h_ is below pa_ and pa_ below pb_; the hand-over test depends
  // on a having the lowest identifier left. The queues are emptied so that later counts see only
  // what the loss brings.
  void Start(uint32_t sessionFlags = 0x44) {
    ASSERT_EQ(host_.Host("loss", 4, sessionFlags), DP_OK);
    h_ = host_.Player("host");
    a_.JoinFirst();
    pa_ = a_.Player("a");
    b_.JoinFirst();
    pb_ = b_.Player("b");
    host_.TakeAll();
    a_.TakeAll();
    b_.TakeAll();
  }
  // Constructed in this order after the base has installed the hub and added its roots, and
  // destroyed before the hub goes.
  Machine host_{hub_, 0, DPSPGUID_IPX};
  Machine a_{hub_, 1, DPSPGUID_IPX};
  Machine b_{hub_, 2, DPSPGUID_IPX};
  DPID h_ = 0, pa_ = 0, pb_ = 0;
};

TEST_F(NetHubLoss, ALostPlayersDestructionFollowsItsLastDataAndSendsToItFail) {
  Start();
  HubFaults slow;
  // A rate of 1.0 holds back each unguaranteed message, so both are still under way when their
  // sender crashes.
  slow.delay = 1.0;
  slow.maxDelayMs = 30;
  hub_.SetFaults(slow);
  ASSERT_EQ(b_.Send(pb_, h_, "one"), DP_OK);
  ASSERT_EQ(b_.Send(pb_, h_, "two"), DP_OK);
  hub_.Crash(2);
  // Senders learn of the loss at once, even though the host has not yet been handed the
  // destruction record.
  EXPECT_EQ(host_.Send(h_, pb_, "late", DPSEND_GUARANTEED), DPERR_PLAYERLOST);
  EXPECT_EQ(b_.Send(pb_, h_, "dead"), DPERR_SESSIONLOST);
  // Until its destruction is taken, the lost player is still listed.
  EXPECT_EQ(host_.PlayerIds(), (std::vector<DPID>{h_, pa_, pb_}));
  // One millisecond past the longest delay. The record must come behind both messages, so the host
  // hears everything the player said before its end.
  hub_.Advance(31);
  std::vector<Received> got = host_.TakeAll();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(Text(got[0]), "one");
  EXPECT_EQ(Text(got[1]), "two");
  EXPECT_EQ(got[2].Type(), DPSYS_DESTROYPLAYERORGROUP);
  EXPECT_EQ(got[2].About(), pb_);
  EXPECT_EQ(host_.PlayerIds(), (std::vector<DPID>{h_, pa_}));
  // The other machine still lists it: it has not taken its message yet.
  EXPECT_EQ(a_.PlayerIds(), (std::vector<DPID>{h_, pa_, pb_}));
  EXPECT_EQ(a_.Send(pa_, pb_, "x"), DPERR_PLAYERLOST);
  // A broadcast passes over the lost player instead of failing, unlike the direct send above it.
  EXPECT_EQ(a_.Send(pa_, DPID_ALLPLAYERS, "y"), DP_OK);
}

TEST_F(NetHubLoss, TheLowestRemainingPlayerTakesOverFromALostHost) {
  Start();
  hub_.Crash(0);
  std::vector<Received> atA = a_.TakeAll();
  // Machine a gets two records: the host's player is gone, then a is the new host. Machine b
  // learns only of the loss, since its own part does not change.
  ASSERT_EQ(atA.size(), 2u);
  EXPECT_EQ(atA[0].Type(), DPSYS_DESTROYPLAYERORGROUP);
  EXPECT_EQ(atA[0].About(), h_);
  EXPECT_EQ(atA[1].Type(), DPSYS_HOST);
  EXPECT_EQ(atA[1].bytes.size(), kSysShortRecordSize);
  std::vector<Received> atB = b_.TakeAll();
  ASSERT_EQ(atB.size(), 1u);
  EXPECT_EQ(atB[0].Type(), DPSYS_DESTROYPLAYERORGROUP);
  // The session lives on: the survivors talk, and new players still rise.
  ASSERT_EQ(b_.Send(pb_, pa_, "still here", DPSEND_GUARANTEED), DP_OK);
  Received r;
  ASSERT_TRUE(a_.Take(&r));
  EXPECT_EQ(Text(r), "still here");
  // Identifiers keep rising after the hand-over, so the new host continues the count instead of
  // starting again.
  EXPECT_GT(b_.Player("b2"), pb_);
  Machine searcher(hub_, 3, DPSPGUID_IPX);
  EXPECT_EQ(searcher.Find().sessions.size(), 1u);
}

TEST_F(NetHubLoss, WithoutHandOverTheSessionIsLostForAll) {
  Start(DPSESSION_KEEPALIVE);
  // An orderly close has the same effect as a crash here: with no hand-over in the session flags,
  // the survivors lose the session as well as the player.
  ASSERT_EQ(host_->Close(), DP_OK);
  for (Machine* m : {&a_, &b_}) {
    std::vector<Received> got = m->TakeAll();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Type(), DPSYS_DESTROYPLAYERORGROUP);
    EXPECT_EQ(got[1].Type(), DPSYS_SESSIONLOST);
    EXPECT_EQ(m->Send(m == &a_ ? pa_ : pb_, h_, "x"), DPERR_SESSIONLOST);
  }
  Machine searcher(hub_, 3, DPSPGUID_IPX);
  EXPECT_TRUE(searcher.Find().sessions.empty());
}

TEST_F(NetHubLoss, ASilentMachineIsLostAfterTheSetTime) {
  Start();
  hub_.SetLostAfterMs(2000);
  hub_.Silence(1);
  // Silence is not noticed at once: sends to the machine still succeed until the set time has
  // passed.
  EXPECT_EQ(host_.Send(h_, pa_, "into the void"), DP_OK);
  hub_.Advance(1999);
  EXPECT_TRUE(host_.TakeAll().empty());
  EXPECT_EQ(host_.Send(h_, pa_, "x"), DP_OK);
  // The clock stood at 1999 of 2000 ms with nothing reported; this last millisecond must bring the
  // loss.
  hub_.Advance(1);
  std::vector<Received> got = host_.TakeAll();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Type(), DPSYS_DESTROYPLAYERORGROUP);
  EXPECT_EQ(got[0].About(), pa_);
  EXPECT_EQ(host_.Send(h_, pa_, "x"), DPERR_PLAYERLOST);
  // The silent machine heard nothing and then lost its session.
  std::vector<Received> own = a_.TakeAll();
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].Type(), DPSYS_SESSIONLOST);
  EXPECT_EQ(a_.Send(pa_, h_, "x"), DPERR_SESSIONLOST);
}

TEST_F(NetHub, AMillionPlayerSessionIsBoundedAndSoIsItsRoster) {
  Machine host(hub_, 0, DPSPGUID_TCPIP);
  ASSERT_EQ(host.Host("crowd", 1000000), DP_OK);
  DPCAPS caps{};
  caps.size = sizeof caps;
  ASSERT_EQ(host->GetCaps(&caps, 0), DP_OK);
  // The request for a million places is cut to the transport's own limit when the session is
  // created, and caps, search and roster must agree on that figure.
  EXPECT_EQ(caps.maxPlayers, kMaxSessionPlayers);
  uint32_t made = 0;
  // The bound ends the loop even if creation is never refused; normally the break below does so at
  // the session's limit.
  for (uint32_t i = 0; i < 1000000; ++i) {
    DPID id = 0;
    DPNAME name{sizeof(DPNAME), 0, nullptr, "p"};
    HRESULT hr = host->CreatePlayer(&id, &name, nullptr, nullptr, 0, 0);
    if (hr == DPERR_CANTADDPLAYER) break;
    ASSERT_EQ(hr, DP_OK);
    ++made;
  }
  EXPECT_EQ(made, kMaxSessionPlayers);
  Machine searcher(hub_, 1, DPSPGUID_TCPIP);
  Search search = searcher.Find();
  ASSERT_EQ(search.sessions.size(), 1u);
  EXPECT_EQ(search.sessions[0].maxPlayers, kMaxSessionPlayers);
  size_t listed = searcher.Players(&search.sessions[0].instance, DPENUMPLAYERS_SESSION)
                      .players.size();
  EXPECT_EQ(listed, kMaxSessionPlayers);
}

// --- tasks ---------------------------------------------------------------------------------

TEST_F(NetHub, TasksWaitForEachOtherOnTheVirtualClock) {
  // Both tasks use log and hosted through references and without a lock, so the test relies on the
  // hub letting them run in turns. Both variables outlive Run.
  std::vector<std::string> log;
  bool hosted = false;
  // The guest starts first and waits for the host.
  hub_.Spawn(1, [&] {
    while (!hosted) hub_.Wait(50);
    // Inside a task the current root is the one given to Spawn, so the object belongs to the
    // task's own machine.
    Machine guest(hub_, hub_.CurrentRoot(), DPSPGUID_IPX);
    guest.JoinFirst();
    DPID g = guest.Player("g");
    std::vector<DPID> ids = guest.PlayerIds();
    Received r;
    // The host was the first to make a player, so ids[0] is where the words go. Each one waits for
    // its echo before the next is sent.
    for (const char* word : {"one", "two"}) {
      ASSERT_EQ(guest.Send(g, ids[0], word), DP_OK);
      while (!guest.Take(&r)) guest->WaitForMessage(0);
      log.push_back("guest got " + Text(r) + " at " + std::to_string(hub_.Now()));
    }
    // The last echo came at 50, so waiting the full 100 ms puts the final message at 150, as the
    // log expects.
    hub_.Wait(100);  // nothing comes: the full time passes
    ASSERT_EQ(guest.Send(g, ids[0], "bye"), DP_OK);
  });
  hub_.Spawn(0, [&] {
    Machine host(hub_, hub_.CurrentRoot(), DPSPGUID_IPX);
    ASSERT_EQ(host.Host("tasks", 2), DP_OK);
    DPID h = host.Player("h");
    hosted = true;
    Received r;
    // Echo what comes until the guest says bye.
    for (;;) {
      if (!host.Take(&r)) {
        host->WaitForMessage(1000);
        continue;
      }
      // The guest's arrival is announced by a system record, which must not be echoed as if it
      // were a message.
      if (r.from == DPID_SYSMSG) continue;
      log.push_back("host got " + Text(r) + " at " + std::to_string(hub_.Now()));
      if (Text(r) == "bye") break;
      ASSERT_EQ(host.Send(h, r.from, "re:" + Text(r)), DP_OK);
    }
  });
  // Run answers true when the tasks have ended within the limit, counted in virtual milliseconds.
  // Sends take none of that time, so the first four log entries share the time 50.
  ASSERT_TRUE(hub_.Run(10000));
  EXPECT_EQ(log, (std::vector<std::string>{"host got one at 50", "guest got re:one at 50",
                                           "host got two at 50", "guest got re:two at 50",
                                           "host got bye at 150"}));
}

// A task waiting for one sender is not woken, again and again, by another sender's message
// that it leaves waiting: only what arrives after its last empty receive ends a wait early.
TEST_F(NetHub, AWaitForOneSenderDoesNotSpinOnAnothersMessage) {
  DPID h = 0, pa = 0, pb = 0;
  Machine host(hub_, 0, DPSPGUID_IPX);
  Machine a(hub_, 1, DPSPGUID_IPX);
  Machine b(hub_, 2, DPSPGUID_IPX);
  ASSERT_EQ(host.Host("one", 4), DP_OK);
  h = host.Player("h");
  a.JoinFirst();
  pa = a.Player("a");
  b.JoinFirst();
  pb = b.Player("b");
  // Queued before the tasks start and left there by the filter, so a wait that looked merely at
  // whether the queue is empty would return at once each time.
  ASSERT_EQ(a.Send(pa, h, "ignored"), DP_OK);
  int passes = 0;
  uint32_t gotAt = 0;
  hub_.Spawn(0, [&] {
    Received r;
    while (!host.Take(&r, DPRECEIVE_FROMPLAYER, pb)) {
      // Counts the receives that find nothing: at 0, 100 and 200 ms. The one at 250 succeeds and
      // ends the loop, so a spinning wait would show up as a larger number.
      ++passes;
      host->WaitForMessage(100);
    }
    gotAt = hub_.Now();
    EXPECT_EQ(Text(r), "wanted");
  });
  hub_.Spawn(2, [&] {
    hub_.Wait(250);
    ASSERT_EQ(b.Send(pb, h, "wanted"), DP_OK);
  });
  ASSERT_TRUE(hub_.Run(1000));
  EXPECT_EQ(gotAt, 250u);
  EXPECT_EQ(passes, 3);  // woken at 100, 200 and by the message at 250
  Received left;
  ASSERT_TRUE(host.Take(&left, DPRECEIVE_FROMPLAYER, pa));
  EXPECT_EQ(Text(left), "ignored");
}

TEST_F(NetHub, ARunThatWaitsForEverStopsAtItsLimitAndTaskFailuresSurface) {
  hub_.Spawn(0, [&] {
    Machine lonely(hub_, hub_.CurrentRoot(), DPSPGUID_IPX);
    ASSERT_EQ(lonely.Host("alone", 2), DP_OK);
    Received r;
    while (!lonely.Take(&r)) lonely->WaitForMessage(0);  // 1 ms per pass
  });
  uint32_t start = hub_.Now();
  // The task cannot finish, since nobody writes to it, so Run gives up at the limit and answers
  // false while the task is still waiting.
  EXPECT_FALSE(hub_.Run(250));
  EXPECT_GE(hub_.Now() - start, 249u);
  EXPECT_LE(hub_.Now() - start, 250u);
  // A new hub runs a task that throws; the one left waiting in it, even one that swallows
  // its unwinding and waits again, is let go when the hub goes.
  int swallowed = 0;
  {
    Hub other;
    // swallowed is declared outside the block because the task still counts while other is being
    // destroyed, and the check comes after that.
    other.Spawn(0, [&] {
      for (;;) {
        try {
          other.Wait(1000);
        } catch (...) {
          ++swallowed;
        }
      }
    });
    other.Spawn(0, [] { throw std::runtime_error("from the task"); });
    // An exception that leaves a task comes out of Run in the caller, with its type kept, instead
    // of ending the process.
    EXPECT_THROW(other.Run(10), std::runtime_error);
  }
  // A count above 0 shows that the waiting task was reached by an exception and that the hub could
  // still be destroyed around it.
  EXPECT_GT(swallowed, 0);
}

// Two machines ping-pong numbered messages over a lossy, duplicating, delaying provider, the
// pinger resending after 20 ms until the matching answer comes. The trace of who received what
// when is the same on every run with the same seed.
std::vector<std::string> LossyPingPong(uint64_t seed) {
  Hub hub;
  hub.Install();
  hub.AddRoot();
  HubFaults faults;
  faults.loss = 0.3;
  faults.duplicate = 0.1;
  faults.delay = 0.3;
  faults.maxDelayMs = 15;
  faults.seed = seed;
  hub.SetFaults(faults);
  std::vector<std::string> trace;
  bool hosted = false;
  bool finished = false;
  hub.Spawn(0, [&] {
    Machine host(hub, 0, DPSPGUID_IPX);
    ASSERT_EQ(host.Host("ping", 2), DP_OK);
    DPID h = host.Player("h");
    hosted = true;
    Received r;
    // finished is set by the other task and sends no message, so the wait below has a limit of 50
    // ms to let the loop look at it again.
    while (!finished) {
      if (!host.Take(&r)) {
        host->WaitForMessage(50);
        continue;
      }
      if (r.from == DPID_SYSMSG) continue;
      trace.push_back("h" + std::to_string(hub.Now()) + ":" + Text(r));
      // Echoes the bytes unchanged, duplicates included, so the guest can hear the same answer
      // more than once.
      ASSERT_EQ(host->Send(h, r.from, 0, r.bytes.data(), static_cast<uint32_t>(r.bytes.size())),
                DP_OK);
    }
  });
  hub.Spawn(1, [&] {
    while (!hosted) hub.Wait(1);
    Machine guest(hub, 1, DPSPGUID_IPX);
    guest.JoinFirst();
    DPID g = guest.Player("g");
    DPID h = guest.PlayerIds().front();
    Received r;
    for (int n = 0; n < 200; ++n) {
      std::string word = std::to_string(n);
      // Each pass sends the word again. The inner loop listens for 20 ms after that send, and if
      // the word or its echo was lost, the outer loop resends.
      for (bool answered = false; !answered;) {
        ASSERT_EQ(guest.Send(g, h, word), DP_OK);
        uint32_t sent = hub.Now();
        while (!answered && hub.Now() - sent < 20) {
          if (guest.Take(&r)) {
            trace.push_back("g" + std::to_string(hub.Now()) + ":" + Text(r));
            // A late or doubled echo of an earlier number is traced but does not count as the
            // answer; otherwise the guest would move on before the host had seen this word.
            answered = Text(r) == word;
          } else {
            // Waits for the rest of the 20 ms: sent at 100 and now at 107 leaves 13. The loop
            // condition keeps the difference below 20, so the unsigned subtraction cannot wrap or
            // give 0.
            guest->WaitForMessage(20 - (hub.Now() - sent));
          }
        }
      }
    }
    finished = true;
  });
  EXPECT_TRUE(hub.Run(600000));
  EXPECT_GT(hub.Counters().lost, 0u);
  EXPECT_GT(hub.Counters().duplicated, 0u);
  EXPECT_GT(hub.Counters().delayed, 0u);
  return trace;
}

TEST(NetHubTasks, ALossyExchangeRepeatsExactlyWithItsSeed) {
  std::vector<std::string> first = LossyPingPong(11);
  // Each of the 200 words is heard at least once by the host and its echo at least once by the
  // guest, which makes 400 entries before repeats.
  EXPECT_GE(first.size(), 400u);
  EXPECT_EQ(LossyPingPong(11), first);
  EXPECT_NE(LossyPingPong(12), first);
}

TEST(NetHubLifetime, AnObjectOutlivingItsHubAnswersSessionLost) {
  std::unique_ptr<Machine> survivor;
  // Kept for comparing addresses after the hub is gone; it is not followed.
  const plat::dp::Backend* gone = nullptr;
  {
    Hub hub;
    hub.Install();
    gone = &hub;
    survivor = std::make_unique<Machine>(hub, 0, DPSPGUID_TCPIP);
    ASSERT_EQ(survivor->Host("brief", 2), DP_OK);
    DPID id = survivor->Player("p");
    // This message is waiting when the hub is destroyed. The Receive below must answer that the
    // session is lost and not hand it out.
    ASSERT_EQ(survivor->Send(id, id, "to myself"), DP_OK);
    // The hub has root 0 alone, so an unknown root must throw.
    EXPECT_THROW(hub.SetCurrentRoot(5), std::out_of_range);
  }
  EXPECT_NE(plat::dp::ActiveBackend(), gone);  // the destroyed hub put the default back
  DPID from = 0, to = 0;
  uint32_t size = 0;
  EXPECT_EQ((*survivor)->Receive(&from, &to, DPRECEIVE_ALL, nullptr, &size), DPERR_SESSIONLOST);
  EXPECT_EQ(survivor->Send(1, 1, "x"), DPERR_SESSIONLOST);
  (*survivor)->WaitForMessage(10);
  // Closing still succeeds without a hub, and the reset after it must be able to release the
  // object.
  EXPECT_EQ((*survivor)->Close(), DP_OK);
  survivor.reset();
}

// Four machines, each sending 10,000 messages to each of the three others, one at a time
// to each, the next only when the receiver has answered the last (as a stop-and-wait sender
// does), while answering what the others send.
TEST(NetHubLoad, FourMachinesExchangeTenThousandMessagesEachWayQuickly) {
  constexpr uint32_t kCount = 10000;
  constexpr int kRoots = 4;
  Hub hub;
  hub.Install();
  for (int i = 1; i < kRoots; ++i) hub.AddRoot();
  bool hosted = false;
  // Serves two meetings in turn: it reaches kRoots when the players are all made, and twice that
  // when the machines have all finished.
  int joined = 0;
  uint64_t checked = 0;
  // Processor time, not the hub's clock, because the test measures what the hub itself costs.
  std::clock_t cpuStart = std::clock();
  for (int root = 0; root < kRoots; ++root) {
    // root is captured by value because the loop has moved on by the time Run starts the tasks.
    // The shared counters go by reference and outlive Run.
    hub.Spawn(root, [&, root] {
      Machine m(hub, root, DPSPGUID_IPX);
      if (root == 0) {
        ASSERT_EQ(m.Host("load", kRoots), DP_OK);
        hosted = true;
      } else {
        while (!hosted) hub.Wait(10);
        m.JoinFirst();
      }
      DPID me = m.Player("p");
      // Rosters are read after the players all exist; a machine going ahead sooner would miss some
      // and not exchange messages with them.
      ++joined;
      while (joined < kRoots) hub.Wait(10);
      std::vector<DPID> ids = m.PlayerIds();
      // next is the number to send to a player and expected the one due from it. Both start at 0,
      // which operator[] gives a new entry.
      std::map<DPID, uint32_t> next, expected;
      std::map<DPID, bool> answered;
      // True means that nothing is outstanding, so the first message to each player can go at
      // once.
      for (DPID id : ids) answered[id] = true;
      // A machine is finished when it has sent its 10,000 to each other player, has had the last
      // one answered, and has received as many from each. Stopping after its own sends would leave
      // the others without answers.
      auto done = [&] {
        for (DPID id : ids) {
          if (id != me && (next[id] < kCount || !answered[id] || expected[id] < kCount)) {
            return false;
          }
        }
        return true;
      };
      std::vector<uint8_t> buffer(16);
      while (!done()) {
        for (DPID id : ids) {
          if (id == me || !answered[id] || next[id] >= kCount) continue;
          // Byte 0 tells the kinds apart, 0 for a numbered message and 1 for an answer; bytes 1 to
          // 4 carry the number, copied with memcpy because they are not aligned.
          uint8_t packet[5] = {0};
          std::memcpy(packet + 1, &next[id], 4);
          ASSERT_EQ(m->Send(me, id, DPSEND_GUARANTEED, packet, 5), DP_OK);
          ++next[id];
          // Blocks further sends to this player until its answer arrives, which keeps one message
          // outstanding in each direction.
          answered[id] = false;
        }
        bool any = false;
        // Empties the queue before the next round of sends, so the answers that came together
        // release their players together.
        for (;;) {
          DPID from = 0, to = 0;
          uint32_t size = static_cast<uint32_t>(buffer.size());
          HRESULT hr = m->Receive(&from, &to, DPRECEIVE_ALL, buffer.data(), &size);
          if (hr == DPERR_NOMESSAGES) break;
          ASSERT_EQ(hr, DP_OK);
          any = true;
          if (from == DPID_SYSMSG) continue;
          if (buffer[0] == 1) {
            answered[from] = true;
            continue;
          }
          uint32_t n = 0;
          std::memcpy(&n, buffer.data() + 1, 4);
          // Each sender's numbers must arrive without gap, repeat or change of order, or the
          // exchange stops here.
          ASSERT_EQ(n, expected[from]) << "from " << from;
          ++expected[from];
          ++checked;
          uint8_t answer = 1;
          ASSERT_EQ(m->Send(me, from, DPSEND_GUARANTEED, &answer, 1), DP_OK);
        }
        // Waits only after a round that received nothing; otherwise fresh answers may allow more
        // sends right away. The 5 ms are virtual time.
        if (!any) m->WaitForMessage(5);
      }
      // Let the others finish before this machine leaves.
      ++joined;
      while (joined < 2 * kRoots) hub.Wait(10);
    });
  }
  ASSERT_TRUE(hub.Run(600000));
  double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  // Four machines with three partners each and 10,000 messages per pair and direction make
  // 120,000; answers are not counted.
  EXPECT_EQ(checked, uint64_t{kCount} * kRoots * (kRoots - 1));
  std::printf("[ hub load ] %llu messages and as many answers in %.3f s of processor time\n",
              static_cast<unsigned long long>(checked), cpu);
#if !defined(KESTRANE_SANITIZED) && defined(NDEBUG)
  // The time limit applies to builds with NDEBUG and without sanitizers, because the slower kinds
  // could exceed it without the hub being at fault.
  EXPECT_LT(cpu, 1.0);
#endif
}

}  // namespace net_hub_test
