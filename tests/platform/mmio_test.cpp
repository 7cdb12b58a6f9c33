// RIFF walking through the multimedia file calls: chunks found past others and their pad bytes,
// searches and reads that stay inside their parent and the file however the sizes lie, memory
// files, and the timer capabilities.
#include <gtest/gtest.h>

#include <string>

#include "platform/mmio.h"
#include "platform/timers.h"
#include "support/temp_folder.h"

namespace mmio_test {

std::string Le32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}
std::string Chunk(const std::string& id, const std::string& body, uint32_t claimed) {
  std::string out = id + Le32(claimed) + body;
  if (body.size() % 2 == 1) out += '\0';
  return out;
}
std::string Chunk(const std::string& id, const std::string& body) {
  return Chunk(id, body, static_cast<uint32_t>(body.size()));
}

plat::HMMIO OpenMemory(std::string& bytes) {
  plat::MMIOINFO info{};
  info.fccIOProc = plat::FOURCC_MEM;
  info.pchBuffer = bytes.data();
  info.cchBuffer = static_cast<int32_t>(bytes.size());
  return plat::mmioOpen(nullptr, &info, plat::MMIO_READ);
}

// A WAVE form with an odd-sized chunk (padded) and a LIST before the data; the walk finds each
// from a file on disk, reads only what the file holds, and ascends past the pad byte.
TEST(Mmio, WalksAWaveFormFromAFile) {
  const std::string body = "WAVE" + Chunk("junk", "abc") + Chunk("fmt ", std::string(16, 'f')) +
                           Chunk("LIST", "INFO" + Chunk("INAM", "x")) + Chunk("data", "0123456789");
  const std::string file = Chunk("RIFF", body);
  TempFolder dir;
  WriteWholeFile(dir / "v.wav", file);
  plat::HMMIO h = plat::mmioOpen((dir / "v.wav").c_str(), nullptr, plat::MMIO_READ | plat::MMIO_ALLOCBUF);
  ASSERT_NE(h, nullptr);
  plat::MMCKINFO riff{};
  riff.fccType = plat::mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(plat::mmioDescend(h, &riff, nullptr, plat::MMIO_FINDRIFF), 0u);
  EXPECT_EQ(riff.dwDataOffset, 8u);
  EXPECT_EQ(riff.cksize, body.size());
  plat::MMCKINFO ck{};
  ck.ckid = plat::mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(plat::mmioDescend(h, &ck, &riff, plat::MMIO_FINDCHUNK), 0u);
  EXPECT_EQ(ck.cksize, 10u);
  char got[16] = {};
  EXPECT_EQ(plat::mmioRead(h, got, 16), 10);  // the file ends first
  EXPECT_EQ(std::string(got, 10), "0123456789");
  // Back to the start of the form: the odd "junk" chunk is skipped with its pad byte.
  ASSERT_EQ(plat::mmioSeek(h, 12, plat::MMIO_SEEK_SET), 12);
  ck.ckid = plat::mmioFOURCC('f', 'm', 't', ' ');
  ASSERT_EQ(plat::mmioDescend(h, &ck, &riff, plat::MMIO_FINDCHUNK), 0u);
  EXPECT_EQ(ck.dwDataOffset, 12u + 8 + 4 + 8);
  ASSERT_EQ(plat::mmioAscend(h, &ck, 0), 0u);
  plat::MMCKINFO list{};
  list.fccType = plat::mmioFOURCC('I', 'N', 'F', 'O');
  ASSERT_EQ(plat::mmioDescend(h, &list, &riff, plat::MMIO_FINDLIST), 0u);
  plat::MMCKINFO name{};
  ASSERT_EQ(plat::mmioDescend(h, &name, &list, 0), 0u);
  EXPECT_EQ(name.ckid, plat::mmioFOURCC('I', 'N', 'A', 'M'));
  EXPECT_EQ(name.cksize, 1u);
  ASSERT_EQ(plat::mmioAscend(h, &name, 0), 0u);
  // Nothing else inside the list.
  EXPECT_EQ(plat::mmioDescend(h, &name, &list, 0), plat::MMIOERR_CHUNKNOTFOUND);
  EXPECT_EQ(plat::mmioClose(h, 0), 0u);
}

// Sizes that lie: a chunk claiming more than its parent or the file does not carry the search
// beyond them, and a RIFF of another form is not the one asked for.
TEST(Mmio, SearchesStayInsideTheirParentAndTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string fmt = Chunk("fmt ", std::string(16, 'f'));
  const Case cases[] = {
      {"a chunk claiming 4 GiB hides the data after it",
       Chunk("RIFF", "WAVE" + Chunk("junk", "ab", 0xFFFFFFF0u) + Chunk("data", "zz"))},
      {"the data lies past the RIFF's end", Chunk("RIFF", "WAVE" + fmt, 4 + 24) + Chunk("data", "zz")},
      {"another form", Chunk("RIFF", "AVI " + Chunk("data", "zz"))},
      {"a header cut short", std::string("RIFF\x10\0\0\0WAVEdat", 15)},
      {"nothing at all", std::string()},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    plat::HMMIO h = OpenMemory(c.bytes);
    ASSERT_NE(h, nullptr);
    plat::MMCKINFO riff{};
    riff.fccType = plat::mmioFOURCC('W', 'A', 'V', 'E');
    if (plat::mmioDescend(h, &riff, nullptr, plat::MMIO_FINDRIFF) == 0) {
      plat::MMCKINFO data{};
      data.ckid = plat::mmioFOURCC('d', 'a', 't', 'a');
      EXPECT_EQ(plat::mmioDescend(h, &data, &riff, plat::MMIO_FINDCHUNK), plat::MMIOERR_CHUNKNOTFOUND);
    }
    plat::mmioClose(h, 0);
  }
}

TEST(Mmio, OpenFailuresAndSeeks) {
  plat::MMIOINFO info{};
  EXPECT_EQ(plat::mmioOpen("/no/such/file.wav", &info, plat::MMIO_READ), nullptr);
  EXPECT_EQ(info.wErrorRet, plat::MMIOERR_FILENOTFOUND);
  EXPECT_EQ(plat::mmioOpen(nullptr, &info, plat::MMIO_READ), nullptr);  // no memory block named
  std::string bytes = "0123";
  EXPECT_EQ(plat::mmioOpen(nullptr, &info, plat::MMIO_WRITE), nullptr);
  plat::HMMIO h = OpenMemory(bytes);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(plat::mmioSeek(h, 0, plat::MMIO_SEEK_END), 4);
  EXPECT_EQ(plat::mmioSeek(h, 1, plat::MMIO_SEEK_CUR), -1);
  EXPECT_EQ(plat::mmioSeek(h, -5, plat::MMIO_SEEK_END), -1);
  EXPECT_EQ(plat::mmioSeek(h, 2, plat::MMIO_SEEK_SET), 2);
  char out[4];
  EXPECT_EQ(plat::mmioRead(h, out, 4), 2);
  EXPECT_EQ(plat::mmioRead(h, out, 4), 0);
  plat::mmioClose(h, 0);
}

TEST(Mmio, TimerCapabilities) {
  plat::TIMECAPS caps{};
  ASSERT_EQ(plat::timeGetDevCaps(&caps, sizeof(caps)), plat::TIMERR_NOERROR);
  EXPECT_GE(caps.wPeriodMin, 1u);
  EXPECT_LE(caps.wPeriodMin, 66u);  // a film's frame period is within reach
  EXPECT_GE(caps.wPeriodMax, 1000u);
  EXPECT_EQ(plat::timeGetDevCaps(nullptr, sizeof(caps)), plat::TIMERR_NOCANDO);
  EXPECT_EQ(plat::timeGetDevCaps(&caps, 4), plat::TIMERR_NOCANDO);
}

}  // namespace mmio_test
