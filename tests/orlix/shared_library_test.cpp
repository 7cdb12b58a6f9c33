// The shared library as the program loads it: it shows exactly the interface's 24 names, its
// functions work through the loader, and it keeps its own copy of the platform's state, so a
// transport installed in the program is not the library's.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orlix/orlix.h"
#include "platform/processes.h"
#include "platform/shared_libraries.h"
#include "tests/orlix/scripted_transport.h"
#include "tools/run_program.h"

namespace shared_library_test {

const std::set<std::string> kInterface = {
    "Orlix_Initialize",
    "Orlix_Cleanup",
    "Orlix_GetVersion",
    "Orlix_FindServices",
    "OrlixService_GetName",
    "OrlixService_GetType",
    "OrlixService_ConnectToIPAddress",
    "OrlixService_FindSessions",
    "OrlixService_CreateSession",
    "OrlixSession_GetName",
    "OrlixSession_FindPlayers",
    "OrlixSession_Join",
    "OrlixSession_CreatePlayer",
    "OrlixPlayer_GetName",
    "OrlixPlayer_SetName",
    "OrlixPlayer_BroadcastMessageGuaranteed",
    "OrlixPlayer_BroadcastMessageDatagram",
    "OrlixPlayer_SendMessageGuaranteed",
    "OrlixPlayer_SendMessageDatagram",
    "OrlixPlayer_GetMessage",
    "OrlixPlayer_SetData",
    "OrlixPlayer_GetData",
    "OrlixMessage_GetInfo",
    "OrlixMessage_GetBuffer",
};

TEST(OrlixSharedLibrary, ItDefinesTheTwentyFourNamesAndNoOther) {
  const std::string nm = plat::FindProgramOnPath("nm");
  ASSERT_FALSE(nm.empty()) << "nm is not installed";
  const ProgramRun run = RunProgram({nm, "-D", "--defined-only", ORLIX_SHARED_LIBRARY});
  ASSERT_TRUE(run.exited) << run.output;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> defined;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    // "<address> <type> <name>"; the name is the last field.
    const size_t space = line.find_last_of(' ');
    if (space != std::string::npos) defined.insert(line.substr(space + 1));
  }
  EXPECT_EQ(defined, kInterface) << run.output;
}

TEST(OrlixSharedLibrary, ItWorksThroughTheLoaderWithItsOwnPlatform) {
  void* library = plat::OpenSharedLibrary(ORLIX_SHARED_LIBRARY);
  ASSERT_NE(library, nullptr) << plat::SharedLibraryError();
  using Version = int32_t (*)(uint32_t);
  using Initialize = int32_t (*)(uint32_t*, const uint8_t*);
  using Cleanup = int32_t (*)(uint32_t);
  using FindServices = int32_t (*)(uint32_t, const uint32_t**);
  using GetName = int32_t (*)(uint32_t, char*, int32_t);
  auto version = reinterpret_cast<Version>(plat::SharedLibrarySymbol(library, "Orlix_GetVersion"));
  auto initialize =
      reinterpret_cast<Initialize>(plat::SharedLibrarySymbol(library, "Orlix_Initialize"));
  auto cleanup = reinterpret_cast<Cleanup>(plat::SharedLibrarySymbol(library, "Orlix_Cleanup"));
  auto findServices =
      reinterpret_cast<FindServices>(plat::SharedLibrarySymbol(library, "Orlix_FindServices"));
  auto getName =
      reinterpret_cast<GetName>(plat::SharedLibrarySymbol(library, "OrlixService_GetName"));
  ASSERT_TRUE(version && initialize && cleanup && findServices && getName);
  EXPECT_EQ(version(0), 1);

  // A transport installed here is this program's; the library's platform never sees it.
  scripted_transport::Script script;
  script.providers = {{scripted_transport::dp::DPSPGUID_TCPIP, "Installed by the test"}};
  scripted_transport::ScriptedBackend backend(script);
  const uint8_t app[16] = {7};
  uint32_t root = 0;
  ASSERT_EQ(initialize(&root, app), 0);
  // The library's own platform offers the socket backend's two providers, in their order.
  const uint32_t* services = nullptr;
  const int32_t found = findServices(root, &services);
  std::vector<std::string> names;
  for (int32_t i = 0; i < found; ++i) {
    char name[64];
    ASSERT_GE(getName(services[i], name, sizeof name), 0);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"TCP/IP Internet Connection",
                                             "IPX LAN Connection (UDP)"}));
  EXPECT_EQ(script.objectsMade, 0);
  EXPECT_EQ(cleanup(root), 0);
  EXPECT_EQ(cleanup(root), -117);
}

// The program's copy: with no transport installed, the default one is the socket backend.
TEST(OrlixSharedLibrary, WithoutAnInstalledTransportTheSocketProvidersAreFound) {
  ASSERT_EQ(plat::dp::ActiveBackend(), plat::dp::SocketBackend());
  const uint8_t app[16] = {8};
  OrlixHandle root = 0;
  ASSERT_EQ(Orlix_Initialize(&root, app), 0);
  const OrlixHandle* services = nullptr;
  ASSERT_EQ(Orlix_FindServices(root, &services), 2);
  EXPECT_EQ(OrlixService_GetType(services[0]), 2);
  EXPECT_EQ(OrlixService_GetType(services[1]), 1);
  EXPECT_EQ(Orlix_Cleanup(root), 0);
}

}  // namespace shared_library_test
