// Shared by the sound tests: the null backend on the virtual clock, the library manager and
// the sound manager started as the game starts them, WAVE images made by hand, and what the
// output takes as the clock moves.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gamelib/core/error_log.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/sound/sound_manager.h"
#include "platform/null/null_audio.h"
#include "platform/path_translation.h"
#include "support/null_backend_harness.h"
#include "support/temp_folder.h"
#include "tools/little_endian_writer.h"
#include "tools/resource_library_writer.h"
#include "tools/wave_writer.h"

using Bytes = std::vector<uint8_t>;

inline plat::WAVEFORMATEX PcmFormat(uint32_t rate, uint16_t bits, uint16_t channels) {
  const auto align = static_cast<uint16_t>(bits * channels / 8);
  return plat::WAVEFORMATEX{plat::WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// One RIFF chunk; size stands in for the real size when set.
struct Chunk {
  std::string id;
  Bytes data;
  int64_t size = -1;
};

// "RIFF", size, "WAVE", then the chunks, each padded to an even length.
inline Bytes Riff(const std::vector<Chunk>& chunks, const char* form = "WAVE") {
  Bytes body;
  PutFixedText(body, form, 4);
  for (const Chunk& c : chunks) {
    PutFixedText(body, c.id, 4);
    PutU32(body, static_cast<uint32_t>(c.size >= 0 ? c.size : static_cast<int64_t>(c.data.size())));
    body.insert(body.end(), c.data.begin(), c.data.end());
    if (c.data.size() & 1) body.push_back(0);
  }
  Bytes out;
  PutFixedText(out, "RIFF", 4);
  PutU32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes FmtChunkData(uint32_t rate, uint16_t bits, uint16_t channels, bool withExtraSize = false) {
  Bytes f;
  PutU16(f, 1);
  PutU16(f, channels);
  PutU32(f, rate);
  PutU32(f, rate * channels * bits / 8);
  PutU16(f, static_cast<uint32_t>(channels * bits / 8));
  PutU16(f, bits);
  if (withExtraSize) PutU16(f, 0);
  return f;
}

// Recognisable sample bytes: never a run of zeros.
inline Bytes Pattern(size_t n, int seed = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(1 + (i * (7 + seed) + i / 251) % 250);
  return b;
}

// What a buffer holds now, read through a lock of its whole ring.
inline Bytes BufferBytes(GLSndBuffer* p) {
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  if (p == nullptr || p->pDSB->Lock(0, p->size, &p1, &n1, &p2, &n2, 0) != plat::DS_OK) return {};
  Bytes out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
  p->pDSB->Unlock(p1, 0, p2, 0);
  return out;
}

class SoundTest : public NullBackendTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
    const plat::WAVEFORMATEX preferred = PcmFormat(22050, 16, 2);
    ASSERT_EQ(InitGLSnd(1, &preferred), 1);
  }
  void TearDown() override {
    plat::null::StopSoundCapture();
    ShutdownGLSnd();
    ShutdownKvLibProcessing();
    GLErrLogLevel = 0;
    plat::SetProgramFolder("");
    NullBackendTest::TearDown();
  }

  // A library of 'WAVE' resources with ids 1, 2, ... in the order given.
  MPHandle OpenWaves(const std::vector<Bytes>& waves, const std::string& file = "sounds.cam") {
    LibraryContents contents;
    LibraryType t{FourCharCode("WAVE"), 0, {}};
    for (size_t i = 0; i < waves.size(); ++i)
    {
      std::string name = std::to_string(i + 1);
      name.insert(name.begin(), 'w');
      t.resources.push_back(LibraryResource{static_cast<uint32_t>(i + 1), name, waves[i]});
    }
    contents.types.push_back(t);
    const std::string path = dir / file;
    EXPECT_TRUE(WriteResourceLibrary(path, contents, kLibraryVersion1_1));
    return AddKvLibDesciptor(path.c_str());
  }

  KVLibDataEntry* Entry(MPHandle lib, uint32_t id) {
    return GetKvLibDataEntryEx(lib, GLSND_WAVE_TYPE, static_cast<intptr_t>(id), KVLIB_ID_VALUE, nullptr);
  }

  // Steps the clock in ticks of 10 ms and returns what the output took meanwhile.
  std::vector<int16_t> Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) Step(10);
    return plat::null::TakeSoundCapture();
  }

  TempFolder dir;
};
