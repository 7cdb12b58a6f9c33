// network.ini: the [Network] keys, their defaults and bounds, the address list and the faults.
#include "platform/net/network_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace net_hub_settings_test {

using plat::dp::NetworkAddress;
using plat::dp::NetworkFaults;
using plat::dp::NetworkSettings;

// Writes an ini text to a temporary folder and reads the settings back, so the tests cover the
// path from file to struct. The settings are returned by value and do not need the folder, which
// is gone when ReadFrom returns. Outcomes are compared with a default-constructed NetworkSettings,
// since a bad value must leave the default in place. ParseAddressList and ParseFaults are also
// called directly: the first drops bad entries and keeps the rest, the second refuses the whole
// text for one bad item.
NetworkSettings ReadFrom(const std::string& text) {
  TempFolder folder;
  WriteWholeFile(folder / "network.ini", text);
  return plat::dp::ReadNetworkSettings((folder / "network.ini").c_str());
}

TEST(NetHubSettings, ReadsEveryKeyAndKeepsDefaultsForWhatIsMissingOrWrong) {
  NetworkSettings defaults;
  EXPECT_EQ(defaults.basePort, plat::dp::kDefaultBasePort);
  EXPECT_EQ(defaults.addresses, (std::vector<NetworkAddress>{{"127.0.0.1", 0}}));
  EXPECT_EQ(defaults.resendMs, 100u);
  EXPECT_EQ(defaults.keepAliveMs, 500u);
  EXPECT_EQ(defaults.lostAfterMs, 5000u);
  EXPECT_FALSE(defaults.faults.Any());

  // Port=1 under [Other] must not count, and [network] must match although its case differs.
  // Addresses part at commas or blanks; brackets keep the colons of ::1 from being taken for a
  // port. Port 0 marks an address written without one.
  NetworkSettings full = ReadFrom(
      "[Other]\nPort=1\n"
      "[network]\n"
      "Port = 40000\n"
      "Addresses=10.1.2.3, game.example:40002 [::1]:40001\n"
      "ResendMs=0\n"
      "KeepAliveMs=250\n"
      "LostAfterMs=1500\n"
      "Faults=loss=0.1, dup=0.05, seed=7\n");
  EXPECT_EQ(full.basePort, 40000);
  EXPECT_EQ(full.addresses, (std::vector<NetworkAddress>{
                                {"10.1.2.3", 0}, {"game.example", 40002}, {"::1", 40001}}));
  EXPECT_EQ(full.resendMs, 0u);
  EXPECT_EQ(full.keepAliveMs, 250u);
  EXPECT_EQ(full.lostAfterMs, 1500u);
  EXPECT_DOUBLE_EQ(full.faults.loss, 0.1);
  EXPECT_DOUBLE_EQ(full.faults.duplicate, 0.05);
  EXPECT_EQ(full.faults.seed, 7u);

  // Values that do not read, or lie outside their range, leave the default.
  for (const char* line :
       {"Port=0", "Port=65535", "Port=-5", "Port=4x", "Port=", "ResendMs=60001",
        "KeepAliveMs=9", "KeepAliveMs=big", "LostAfterMs=99", "LostAfterMs=4294967296",
        "Addresses=host:, :80, [::1, x/y", "Faults=loss=1.5", "Faults=dup=0.1,color=red",
        "Faults=seed", "Addresses=" }) {
    // Each line is read alone, and the fields it does not name are compared as well, so a bad
    // value must not disturb its neighbours.
    NetworkSettings read = ReadFrom(std::string("[Network]\n") + line + "\n");
    EXPECT_EQ(read.basePort, defaults.basePort) << line;
    EXPECT_EQ(read.resendMs, defaults.resendMs) << line;
    EXPECT_EQ(read.keepAliveMs, defaults.keepAliveMs) << line;
    EXPECT_EQ(read.lostAfterMs, defaults.lostAfterMs) << line;
    EXPECT_FALSE(read.faults.Any()) << line;
    EXPECT_EQ(read.addresses, defaults.addresses) << line;
  }
  // The highest base port leaves room for all the ports a host tries.
  EXPECT_EQ(ReadFrom("[Network]\nPort=65528\n").basePort, 65528);
}

TEST(NetHubSettings, AddressListsAreBoundedAndSkipWhatDoesNotRead) {
  using plat::dp::ParseAddressList;
  std::string longest(plat::dp::kMaxHostLength, 'h');
  std::string tooLong(plat::dp::kMaxHostLength + 1, 'h');
  EXPECT_EQ(ParseAddressList(longest + "," + tooLong + ",ok"),
            (std::vector<NetworkAddress>{{longest, 0}, {"ok", 0}}));
  // Ports run from 1 to 65535 here, so a:0 and b:65536 drop out. Without brackets, several colons
  // mean the whole text is the host, as in fe80::1%eth0.
  EXPECT_EQ(ParseAddressList("a:0, b:65536, c:65535, d:1x, [e]x, [f]:, g/h, fe80::1%eth0"),
            (std::vector<NetworkAddress>{{"c", 65535}, {"fe80::1%eth0", 0}}));
  EXPECT_TRUE(ParseAddressList(" , ,, ").empty());
  std::string many;
  for (int i = 0; i < 40; ++i) many += "host" + std::to_string(i) + ",";
  std::vector<NetworkAddress> kept = ParseAddressList(many);
  ASSERT_EQ(kept.size(), plat::dp::kMaxSearchAddresses);
  // Names count from 0, so host15 is the sixteenth: the first entries are kept and the later ones
  // dropped.
  EXPECT_EQ(kept.back().host, "host15");
  // A value longer than the reader takes is cut, never overrun.
  std::string huge = "[Network]\nAddresses=" + std::string(100000, 'x') + ",b\n";
  // The cut leaves one run of x longer than a host may be and loses b, so nothing reads and the
  // default address stands.
  EXPECT_EQ(ReadFrom(huge).addresses, (std::vector<NetworkAddress>{{"127.0.0.1", 0}}));
}

TEST(NetHubSettings, FaultsReadAsAWholeOrNotAtAll) {
  struct Case {
    const char* text;
    bool ok;
    double loss;
    double duplicate;
    uint64_t seed;
  };
  // Rows without a seed expect 1 although the loop presets 12345, so success replaces the earlier
  // seed too. 18446744073709551616 is 2 to the 64th, one more than uint64_t holds.
  const Case cases[] = {
      {"loss=0.1,dup=0.05,seed=7", true, 0.1, 0.05, 7},
      {" seed = 9 , loss=1 ", true, 1.0, 0.0, 9},
      {"dup=0", true, 0.0, 0.0, 1},
      {"", true, 0.0, 0.0, 1},
      {"loss=0.1,,dup=0.2", true, 0.1, 0.2, 1},
      {"loss=-0.1", false, 0, 0, 0},
      {"loss=nan", false, 0, 0, 0},
      {"loss=0.1x", false, 0, 0, 0},
      {"dup=", false, 0, 0, 0},
      {"seed=-1", false, 0, 0, 0},
      {"seed=18446744073709551616", false, 0, 0, 0},
      {"delay=0.5", false, 0, 0, 0},
      {"loss", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    NetworkFaults faults;
    faults.seed = 12345;  // untouched on failure
    EXPECT_EQ(plat::dp::ParseFaults(c.text, &faults), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(faults.loss, c.loss) << c.text;
      EXPECT_DOUBLE_EQ(faults.duplicate, c.duplicate) << c.text;
      EXPECT_EQ(faults.seed, c.seed) << c.text;
    } else {
      EXPECT_EQ(faults.seed, 12345u) << c.text;
    }
  }
}

TEST(NetHubSettings, TheFileIsTakenFromTheCurrentFolder) {
  TempFolder folder;
  WriteWholeFile(folder / "network.ini", "[Network]\nPort=31000\n");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  NetworkSettings read = plat::dp::ReadNetworkSettings();
  // The current folder belongs to the whole process, so it goes back before the check and before
  // the temporary folder is removed.
  std::filesystem::current_path(before);
  EXPECT_EQ(read.basePort, 31000);
}

}  // namespace net_hub_settings_test
