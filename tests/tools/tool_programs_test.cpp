// The built tools, run as a user would run them, on inputs that are not what they expect.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/sanitizer_build.h"
#include "support/temp_folder.h"
#include "tools/run_program.h"

namespace {

// Each bad input ends the asset tool with a message naming it and a failure code, never with
// an abort or an endless read.
TEST(KassetProgram, BadInputsEndWithAMessageNamingThem) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "folder");
  WriteWholeFile(dir / "locked.bin", "x");
  chmod((dir / "locked.bin").c_str(), 0);
  struct Input {
    std::string path;
    const char* what;
  };
  std::vector<Input> inputs = {
      {dir / "folder", "a folder"},
      {"/proc/self/mem", "a file whose reads fail, for every user"},
      {"/dev/zero", "an endless file"},
      {dir / "missing.bin", "a missing file"},
  };
  // The permission bits bind everyone but the superuser; /proc/self/mem covers an unreadable
  // file then.
  if (geteuid() != 0) inputs.push_back({dir / "locked.bin", "a file without read permission"});
  for (const Input& in : inputs) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{KESTRANE_KASSET_PROGRAM, "library", dir / "out.cam", "DATA/AB01/x=" + in.path},
          std::vector<std::string>{KESTRANE_KASSET_PROGRAM, "library", dir / "out.cam", "--table", "3/t=" + in.path},
          std::vector<std::string>{KESTRANE_KASSET_PROGRAM, "strings", dir / "out.strt", in.path}}) {
      SCOPED_TRACE(std::string(in.what) + ", " + args[2]);
      const ProgramRun run = RunProgram(args);
      EXPECT_TRUE(run.exited) << (run.timedOut ? "still running" : "killed by a signal") << "\n" << run.output;
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_NE(run.output.find("cannot read " + in.path + ": "), std::string::npos) << run.output;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.cam"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.strt"));
}

TEST(PlanetPictureProgram, NumbersOutOfRangeOrNotNumbersGiveTheUsage) {
  TempFolder dir;
  const std::string png = dir / "p.png";
  const std::vector<std::vector<std::string>> bad = {
      {"-z", "abc"}, {"-z", "4"},  {"-z", "-1"},   {"-z", "1x"},          {"-z", ""},
      {"-z", " 1"},  {"-s", "0x"}, {"-s", "-3"},   {"-s", "4294967296"},  {"-s", "12abc"},
      {"-p", "1"},   {"-p", "8"},  {"-c", "19"},   {"-c", "41"},          {"-t", "11"},
      {"-t", "21"},  {"-k", "7"},  {"-k", "-1"},   {"-m", "maps"},        {"-q", "1"},
      {"-z"},
  };
  for (const auto& options : bad) {
    std::vector<std::string> args = {KESTRANE_PLANET_PICTURE_PROGRAM, "-o", png};
    args.insert(args.end(), options.begin(), options.end());
    SCOPED_TRACE(options[0] + " " + (options.size() > 1 ? options[1] : ""));
    const ProgramRun run = RunProgram(args);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output.rfind("usage: planet_picture", 0), 0u) << run.output;
  }
  EXPECT_FALSE(std::filesystem::exists(png));

  // Every option at an edge of its range is taken.
  const ProgramRun good = RunProgram({KESTRANE_PLANET_PICTURE_PROGRAM, "-s", "0xFFFFFFFF", "-z", "0",
                                      "-c", "20", "-t", "12", "-p", "7", "-k", "6", "-m", "map", "-o", png});
  EXPECT_EQ(good.exitCode, 0) << good.output;
  EXPECT_NE(good.output.find("20 by 20 tiles, type 6"), std::string::npos) << good.output;
  EXPECT_TRUE(std::filesystem::exists(png));
}

TEST(BattleTraceProgram, ReplaysEveryBattleOfAPhaseAndRefusesBadOptions) {
  const std::vector<std::vector<std::string>> bad = {
      {"-z", "4"}, {"-p", "1"}, {"-p", "8"}, {"-s", "-1"}, {"-s", "x"}, {"-x", "1"}, {"-s"},
  };
  for (const auto& options : bad) {
    std::vector<std::string> args = {KESTRANE_BATTLE_TRACE_PROGRAM};
    args.insert(args.end(), options.begin(), options.end());
    SCOPED_TRACE(options[0]);
    const ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output.rfind("usage: battle_trace", 0), 0u) << run.output;
  }
  const ProgramRun good =
      RunProgram({KESTRANE_BATTLE_TRACE_PROGRAM, "-s", "2", "-z", "1", "-p", "3"},
                 std::chrono::seconds(120));
  ASSERT_EQ(good.exitCode, 0) << good.output;
  EXPECT_NE(good.output.find("every replay equal"), std::string::npos) << good.output;
  EXPECT_EQ(good.output.find(" 0 battles kept"), std::string::npos) << good.output;
  // Each round is printed for the fight and for the replay, with the same digest.
  EXPECT_NE(good.output.find("round   1 fight "), std::string::npos);
  EXPECT_NE(good.output.find("round   1 replay "), std::string::npos);
}

// A hundred small planets of two to seven seats: every battle's replay follows its fight, and
// attacking planes that reach their retreat damage fly home by their retreat cell instead of
// circling the settlement until they are shot down or the battle ends.
TEST(BattleTraceProgram, OnAHundredPlanetsEveryReplayFollowsItsFightAndPlanesFlyHome) {
  const int planets = SanitizerOr(10, 100);
  int planesHome = 0;
  int planesStayed = 0;
  for (int seed = 1; seed <= planets; ++seed) {
    SCOPED_TRACE(seed);
    const ProgramRun run =
        RunProgram({KESTRANE_BATTLE_TRACE_PROGRAM, "-s", std::to_string(seed), "-z", "0", "-p",
                    std::to_string(2 + seed % 6), "-q"},
                   std::chrono::seconds(120));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.output.find("every replay equal"), std::string::npos) << run.output;
    const size_t at = run.output.find("retreat damage: ");
    ASSERT_NE(at, std::string::npos) << run.output;
    int home = -1;
    int stayed = -1;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at, "retreat damage: %d flew home, %d stayed", &home,
                          &stayed),
              2)
        << run.output;
    planesHome += home;
    planesStayed += stayed;
  }
  // A battle may end while a plane is on its way out; planes that circle the centre instead
  // stay in almost every case (four flew home and seventeen stayed when they did).
  EXPECT_GT(planesHome, 0);
  EXPECT_GE(planesHome, 4 * planesStayed);
}

}  // namespace
