/*
 * Checks the fixed 90-byte wire image of a command capsule and the typed views laid over its
 * payload. A test fills a view, writes it into a capsule built by Header, encodes that to bytes
 * and either compares the bytes with literals or decodes and reads them back. The header takes
 * offsets 0 to 21 and the payload 22 to 89, which is where the bare 22s in the tests come from.
 * The literal images pin the format itself; the round trips alone would still pass if writer and
 * reader moved a field together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "support/production_fixture.h"

namespace {

// A byte image written as hex pairs; spaces are ignored.
std::vector<uint8_t> Hex(const std::string& text) {
  // Digits are paired after the spaces are dropped, so the grouping in a literal is free: "5a0 0"
  // and "5a 00" give the same two bytes. A pair that does not start with a number makes std::stoul
  // throw.
  std::vector<uint8_t> bytes;
  std::string digits;
  for (char c : text) {
    if (c == ' ') continue;
    digits += c;
    if (digits.size() == 2) {
      bytes.push_back(static_cast<uint8_t>(std::stoul(digits, nullptr, 16)));
      digits.clear();
    }
  }
  // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
  // value. The unpaired digit is left out of the result.
  EXPECT_TRUE(digits.empty()) << "odd number of hex digits";
  return bytes;
}

// Turns an image into a vector so that it can be compared with what Hex returns.
std::vector<uint8_t> Bytes(const CapsuleImage& image) {
  return std::vector<uint8_t>(image.begin(), image.end());
}

// The header every command carries, as the sending machine fills it.
_capsule Header(uint8_t gameNum, uint8_t origin, int code) {
  // The braces zero every field not set below, which is why the literals show zeros for the net
  // origin, sequence number, check and complement.
  _capsule cap{};
  cap.capGameNum = gameNum;
  cap.capOrigin = origin;
  cap.capDestination = CAP_DEST_ALL;
  cap.capType = static_cast<uint8_t>(code);
  cap.capLength = kCapsuleSize;
  return cap;
}

// No character repeats, so a shifted copy can't match. The first 59 end at 'W' (0x57), the last
// text byte of the golden image; 'X' is the first one cut.
const char kSeventyChars[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-+*/=()[]";

C_GAMESTART SampleGameStart() {
  // Fields not set here stay zero. The values are chosen to show up in the image: the seed
  // 0x89ABCDEF goes out as ef cd ab 89, and the -1 of an empty race slot as ff.
  C_GAMESTART start{};
  start.dSeed = 0x89ABCDEFu;
  start.dATimerClock = 30;
  start.dLPlayerClock = 60;
  start.dPlayerNum = 1;
  const int8_t races[7] = {0, 3, -1, -1, -1, -1, -1};
  const int8_t controllers[7] = {1, 1, 0, 0, 0, 0, 0};
  std::memcpy(start.dRace, races, sizeof(races));
  std::memcpy(start.dController, controllers, sizeof(controllers));
  start.dNumPlayers = 2;
  start.dCitiesToWin = 5;
  start.dComputerSkill = 2;
  start.dUseEvents = 1;
  start.dATimer = 1;
  start.dGameVictoryType = 1;
  start.dNumShrinesToWin = 2;
  start.dNumTurnsToWin = 3;
  WORLD world{};
  world.randSeed1 = 0x01020304;
  // A negative value shows that the sign survives: -2 goes out as fe ff ff ff and must be read
  // back as -2.
  world.randSeed2 = -2;
  world.numTerritories = 60;
  world.w = 40;
  world.h = 30;
  world.color = 4;
  const int8_t terrain[6] = {40, 20, 15, 10, 10, 5};
  std::memcpy(world.percentTerrain, terrain, sizeof(terrain));
  world.terSize = 2;
  start.dWorld = world;
  return start;
}

// How a command leaves a machine, byte for byte, zero padding included: a generic command from
// the master, a text and a coded block from a slave, and the game start for the first slave.
TEST(CapsuleImage, GoldenImages) {
  struct Case {
    const char* name;
    std::function<_capsule()> build;
    std::string image;
  };
  // Eight zero bytes. The generic command's six words fill 12 of the 68 payload bytes, so seven of
  // these (56 bytes) complete its image.
  const std::string zeros8 = "0000000000000000";
  const Case cases[] = {
      {"generic command built on the master",
       [] {
         _capsule cap = Header(3, CAP_ORIGIN_MASTER, 19);
         // Words go out low byte first, 0x1234 as 34 12. 0xFFFF and 0x8001 have the top bit set
         // and must pass unchanged.
         WriteGeneric(cap, C_GENERIC{2, 0x1234, 5, 0xFFFF, 0x8001, 0});
         return cap;
       },
       "03 ff fe 00 00000000 13 00 00000000 5a000000 0000 0000"
       "0200 3412 0500 ffff 0180 0000" +
           zeros8 + zeros8 + zeros8 + zeros8 + zeros8 + zeros8 + zeros8},
      {"text from a slave, cut to 59 characters",
       [] {
         _capsule cap = Header(1, 0, 15);
         C_TEXTDATA text{3, 0x41, {}};
         CopyCapsuleText(text, kSeventyChars);
         WriteTextData(cap, text);
         return cap;
       },
       "01 00 fe 00 00000000 0f 00 00000000 5a000000 0000 0000"
       "0300 4100"
       "303132333435363738396162636465666768696a"
       "6b6c6d6e6f707172737475767778797a41424344"
       "45464748494a4b4c4d4e4f5051525354555657"
       "00 00000000"},
      {"coded block from a slave",
       [] {
         _capsule cap = Header(2, 0, 58);
         C_ALLDATA block{1, {}};
         for (int i = 0; i < 64; ++i) block.buf[i] = static_cast<uint8_t>(i);
         WriteAllData(cap, block);
         return cap;
       },
       "02 00 fe 00 00000000 3a 00 00000000 5a000000 0000 0000"
       "0100"
       "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
       "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f"
       "0000"},
      {"game start for the first slave",
       [] {
         _capsule cap = Header(1, CAP_ORIGIN_MASTER, 12);
         // Replaces the destination that Header set, so the third byte is 00 here and fe in the
         // other images.
         cap.capDestination = 0;
         WriteGameStart(cap, SampleGameStart());
         return cap;
       },
       "01 ff 00 00 00000000 0c 00 00000000 5a000000 0000 0000"
       "efcdab89 0000 1e00 3c00 01 0003ffffffffff 01010000000000"
       "02 05 02 01 00 00 01 00 00 00 01 02 03 00 00"
       "04030201 feffffff 3c00 28 1e 04 28140f0a0a05 02"
       "00000000000000 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> expected = Hex(c.image);
    // Catches a miscounted literal before it is reported as a wrong encoding.
    ASSERT_EQ(expected.size(), kCapsuleSize);
    const _capsule cap = c.build();
    EXPECT_EQ(Bytes(EncodeCapsule(cap)), expected);

    // Read back, the image gives the same capsule.
    _capsule back{};
    ASSERT_TRUE(DecodeCapsule(expected, &back));
    EXPECT_EQ(Bytes(EncodeCapsule(back)), expected);
    // Compares the structs themselves, since a field that encoding ignored would not show in the
    // two images. Both capsules start zeroed, so no stray bytes can differ.
    EXPECT_EQ(std::memcmp(&back, &cap, sizeof(cap)), 0);
  }
}

// The sizes include both neighbours of 90 and two capsules run together (180), which must not be
// taken as one.
TEST(CapsuleImage, OnlyNinetyByteMessagesAreCapsules) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{89},
                                 std::size_t{91}, std::size_t{180}}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> message(size, 0x5A);
    _capsule cap = Header(7, 7, 7);
    const CapsuleImage before = EncodeCapsule(cap);
    EXPECT_FALSE(DecodeCapsule(message, &cap));
    EXPECT_EQ(EncodeCapsule(cap), before);  // left as it was
  }
  // A message of the right size is still refused when there is nowhere to put the result.
  const std::vector<uint8_t> capsule(kCapsuleSize, 0);
  EXPECT_FALSE(DecodeCapsule(capsule, nullptr));
}

// Every header field is read from its own offset; the two padding bytes read as zero and go out
// as zero, whatever the sender put there.
TEST(CapsuleImage, HeaderFieldsAndPadding) {
  std::vector<uint8_t> image(kCapsuleSize);
  // Each byte names its own offset: the four from offset 4 are A4 A5 A6 A7, read as 0xA7A6A5A4.
  // The last is 0xA0 + 89 = 0xF9, so no value wraps round and repeats.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(0xA0 + i);
  _capsule cap{};
  // Decoding succeeds although the length field then holds 0xB1B0AFAE: the 90 that counts is the
  // size of the message, not this field.
  ASSERT_TRUE(DecodeCapsule(image, &cap));
  const _capsule c = cap;
  EXPECT_EQ(ByValue(c.capGameNum), 0xA0);
  EXPECT_EQ(ByValue(c.capOrigin), 0xA1);
  EXPECT_EQ(ByValue(c.capDestination), 0xA2);
  EXPECT_EQ(ByValue(c.capPad3), 0);
  EXPECT_EQ(ByValue(c.capNetOrigin), 0xA7A6A5A4u);
  EXPECT_EQ(ByValue(c.capType), 0xA8);
  EXPECT_EQ(ByValue(c.capPad9), 0);
  EXPECT_EQ(ByValue(c.capSequenceNum), 0xADACABAAu);
  EXPECT_EQ(ByValue(c.capLength), 0xB1B0AFAEu);
  EXPECT_EQ(ByValue(c.capCheck), 0xB3B2);
  EXPECT_EQ(ByValue(c.capCompl), 0xB5B4);
  const C_GENERIC words = ReadGeneric(cap);
  EXPECT_EQ(ByValue(words.dPlayerNum), 0xB7B6);
  // The sixth word lies at 22 + 10 = 32, so its bytes are C0 and C1.
  EXPECT_EQ(ByValue(words.dData4), 0xC1C0);

  std::vector<uint8_t> expected = image;
  expected[3] = 0;
  expected[9] = 0;
  EXPECT_EQ(Bytes(EncodeCapsule(cap)), expected);
}

// Each view, filled with a different byte in every position, survives the trip through the
// wire image; the payload beyond the view stays zero.
template <typename View>
void ExpectRoundTrip(void (*write)(_capsule&, const View&), View (*read)(const _capsule&),
                     const std::function<void(View&)>& clearUnsent) {
  View view;
  uint8_t pattern[sizeof(View)];
  // 37 is odd, so the values repeat only after 256 positions, far more than a payload holds. None
  // is zero within that range either, so a dropped byte can't pass for a sent one.
  for (std::size_t i = 0; i < sizeof(View); ++i) pattern[i] = static_cast<uint8_t>(i * 37 + 11);
  std::memcpy(&view, pattern, sizeof(View));
  // Bytes that the format does not carry come back as zero, so they must be zero here too or the
  // final memcmp would fail.
  clearUnsent(view);

  _capsule cap = Header(1, CAP_ORIGIN_MASTER, 20);
  write(cap, view);
  const CapsuleImage image = EncodeCapsule(cap);
  // For the game start, whose 68 bytes fill the payload, this begins at 90 and checks nothing.
  for (std::size_t i = 22 + sizeof(View); i < kCapsuleSize; ++i) {
    EXPECT_EQ(image[i], 0) << "payload byte " << i << " beyond the view";
  }
  _capsule back{};
  ASSERT_TRUE(DecodeCapsule(image, &back));
  const View got = read(back);
  EXPECT_EQ(std::memcmp(&got, &view, sizeof(View)), 0);
}

TEST(CapsuleViews, EveryViewRoundTrips) {
  {
    SCOPED_TRACE("C_GENERIC");
    ExpectRoundTrip<C_GENERIC>(&WriteGeneric, &ReadGeneric, [](C_GENERIC&) {});
  }
  {
    SCOPED_TRACE("C_TEXTDATA");
    // Reading forces the last text byte to zero, so the pattern's value there could not come back.
    ExpectRoundTrip<C_TEXTDATA>(&WriteTextData, &ReadTextData,
                                [](C_TEXTDATA& v) { v.text[59] = '\0'; });
  }
  {
    SCOPED_TRACE("C_ALLDATA");
    ExpectRoundTrip<C_ALLDATA>(&WriteAllData, &ReadAllData, [](C_ALLDATA&) {});
  }
  {
    SCOPED_TRACE("C_GAMESTART");
    ExpectRoundTrip<C_GAMESTART>(&WriteGameStart, &ReadGameStart, [](C_GAMESTART& v) {
      v.reserved33 = 0;
      v.pad39 = 0;
      v.pad67 = 0;
    });
  }
  {
    SCOPED_TRACE("C_STATECHECK");
    ExpectRoundTrip<C_STATECHECK>(&WriteStateCheck, &ReadStateCheck, [](C_STATECHECK&) {});
  }
}

// The game start's reserved and padding bytes go out as zero and read as zero.
TEST(CapsuleViews, GameStartReservedBytesAreZero) {
  C_GAMESTART start = SampleGameStart();
  start.reserved33 = 0x77;
  start.pad39 = 0x78;
  start.pad67 = 0x79;
  _capsule cap = Header(1, CAP_ORIGIN_MASTER, 12);
  WriteGameStart(cap, start);
  const CapsuleImage image = EncodeCapsule(cap);
  EXPECT_EQ(image[22 + 33], 0);
  EXPECT_EQ(image[22 + 39], 0);
  EXPECT_EQ(image[22 + 67], 0);

  std::vector<uint8_t> received(image.begin(), image.end());
  // The sender's zeros are overwritten in the received bytes, so the zeros read below must come
  // from ReadGameStart. Offset 22 + 67 = 89 is the capsule's last byte.
  received[22 + 33] = 0x55;
  received[22 + 67] = 0x56;
  _capsule back{};
  ASSERT_TRUE(DecodeCapsule(received, &back));
  const C_GAMESTART got = ReadGameStart(back);
  EXPECT_EQ(ByValue(got.reserved33), 0);
  EXPECT_EQ(ByValue(got.pad67), 0);
  EXPECT_EQ(ByValue(got.dLoadGame), 0);
  const WORLD world = got.dWorld;
  EXPECT_EQ(ByValue(world.numTerritories), 60);
  EXPECT_EQ(ByValue(world.randSeed2), -2);
}

// The state check: the slave's seat and the turn where a generic command has them, its checksums
// from payload offset 4 (capsule offsets 26 to 53).
TEST(CapsuleViews, StateCheckListFollowsTheGenericWords) {
  C_STATECHECK check{};
  check.dPlayerNum = 2;
  check.dItem = 9;
  check.crcList = tagGameCRCList{0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u,
                                 0x55555555u, 0x66666666u, 0xDEADBEEFu};
  _capsule cap = Header(1, 0, 68);
  cap.capDestination = CAP_DEST_MASTER;
  WriteStateCheck(cap, check);

  const CapsuleImage image = EncodeCapsule(cap);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 22, image.begin() + 30),
            Hex("0200 0900 11111111"));
  // The seventh checksum starts at 26 + 6 * 4 = 50.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 50, image.begin() + 54), Hex("efbeadde"));
  // Reading the same payload as a generic command must find the seat and the turn, as both views
  // begin with these two words.
  const C_GENERIC words = ReadGeneric(cap);
  EXPECT_EQ(ByValue(words.dPlayerNum), 2);
  EXPECT_EQ(ByValue(words.dItem), 9);
  const C_STATECHECK got = ReadStateCheck(cap);
  const tagGameCRCList list = got.crcList;
  EXPECT_EQ(ByValue(list.PlayersCRC), 0x22222222u);
  EXPECT_EQ(ByValue(list.RandomCRC), 0xDEADBEEFu);
}

TEST(CapsuleViews, TextIsCutAndAlwaysTerminated) {
  struct Case {
    const char* name;
    const char* text;
    std::string arrives;
  };
  // Must outlive the loop below, because one case keeps a pointer into it.
  const std::string fiftyNine(kSeventyChars, 59);
  const Case cases[] = {
      {"no text", nullptr, ""},
      {"empty", "", ""},
      {"short", "gg", "gg"},
      {"59 characters fit", fiftyNine.c_str(), fiftyNine},
      {"70 characters arrive as 59", kSeventyChars, fiftyNine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C_TEXTDATA view{};
    // With this filler a copy that only added a terminator would fail: for "gg" every byte from 28
    // to 89 must be zero.
    std::memset(view.text, 'x', sizeof(view.text));  // leftovers of an earlier text
    CopyCapsuleText(view, c.text);
    _capsule cap = Header(1, 0, 76);
    WriteTextData(cap, view);
    const CapsuleImage image = EncodeCapsule(cap);
    // Offset 85 is the last of the 60 text bytes (26 + 59), kept for the terminator even when the
    // text is too long.
    EXPECT_EQ(image[85], 0);
    for (std::size_t i = 26 + c.arrives.size(); i < kCapsuleSize; ++i) {
      EXPECT_EQ(image[i], 0) << "byte " << i;
    }
    const C_TEXTDATA got = ReadTextData(cap);
    EXPECT_EQ(std::string(got.text), c.arrives);
  }

  // A received text without its terminator is cut at its last byte all the same.
  std::vector<uint8_t> hostile(kCapsuleSize, 'A');
  _capsule cap{};
  ASSERT_TRUE(DecodeCapsule(hostile, &cap));
  const C_TEXTDATA got = ReadTextData(cap);
  EXPECT_EQ(std::string(got.text), std::string(59, 'A'));
}

}  // namespace
