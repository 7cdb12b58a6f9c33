// sox at test time: makes WAVE files, decodes them to raw samples and measures captures. Tests
// that need it skip with a message when the program is missing.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/wave_writer.h"

inline bool SoxAvailable() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

#define SKIP_WITHOUT_SOX() \
  if (!SoxAvailable()) GTEST_SKIP() << "sox is not installed (cmake/install_deps.sh installs it)"

// Runs sox with the arguments (shell words); its standard error and output together.
inline std::string RunSox(const std::string& args, int* status = nullptr) {
  std::string out;
  if (std::FILE* p = popen(("sox " + args + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    if (status != nullptr) *status = rc;
  }
  return out;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string s = ReadWholeFile(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Interleaved 16-bit stereo written as a WAVE file.
inline void WriteStereo16(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) {
    bytes.push_back(static_cast<uint8_t>(s));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  WriteWholeFile(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const std::vector<uint8_t> wav = BuildWaveFile(rate, 16, 2, bytes);
  WriteWholeFile(path, std::string(reinterpret_cast<const char*>(wav.data()), wav.size()));
}

// "RMS lev dB" of each channel from sox's stats (Left, Right).
inline std::vector<double> RmsLevels(const std::string& wavPath) {
  const std::string out = RunSox(wavPath + " -n stats");
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("RMS lev dB", 0) != 0) continue;
    std::istringstream fields(line.substr(10));
    std::vector<double> v;
    double d;
    while (fields >> d) v.push_back(d);
    if (v.size() == 3) return {v[1], v[2]};  // overall, left, right
    return v;
  }
  ADD_FAILURE() << "no RMS level in sox's stats:\n" << out;
  return {};
}

// sox's rough frequency of the first channel.
inline double RoughFrequency(const std::string& wavPath) {
  const std::string out = RunSox(wavPath + " -n remix 1 stat");
  const size_t at = out.find("Rough   frequency:");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no frequency in sox's stat:\n" << out;
    return 0;
  }
  return std::atof(out.c_str() + at + 18);
}
