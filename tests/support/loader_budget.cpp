/*
 * Gives sprite loader tests a byte limit and a made-up sprite file. LoaderBudget installs an
 * allocation gate and records each answer it gives. TestSpriteFile builds frame tables in memory,
 * points the critter table at them and lays out their pixels at the offsets those tables name, so
 * AddType comes before Bytes or WriteInto.
 */
#include "support/loader_budget.h"

#include "presentation/sprite_loader.h"

LoaderBudget::LoaderBudget(int64_t bytes) : bytes_(bytes) {
  SetSpriteAllocGate([this](const char* name, long size) {
    // Bytes already held count too: with a limit of 100 and 60 held, a request for 40 passes and
    // one for 41 is refused.
    const bool granted = SpriteLoaderBytesHeld() + size <= bytes_;
    requests_.push_back(Request{name, size, granted});
    return granted;
  });
}

LoaderBudget::~LoaderBudget() { SetSpriteAllocGate(nullptr); }

std::vector<LoaderBudget::Request> LoaderBudget::Granted() const {
  std::vector<Request> out;
  for (const Request& r : requests_)
    if (r.granted) out.push_back(r);
  return out;
}

#include <fstream>
#include <map>

#include "presentation/dialog_drawing.h"
#include "presentation/sprite_tables.h"

namespace {
constexpr int kLeadBytes = 16;
}  // namespace

struct TestSpriteFile::Impl {
  std::map<int, std::vector<objcel>> frames;
  std::map<int, std::vector<std::vector<uint8_t>>> pixels;
  int32_t end = kLeadBytes;
};

TestSpriteFile::TestSpriteFile() : impl_(new Impl) {}

TestSpriteFile::~TestSpriteFile() {
  // A row is reset only while it still points at this object's table, so a table set later from
  // elsewhere stays.
  for (auto& [row, cels] : impl_->frames)
    if (row >= 0 && row < kNumCritters && critters[row].baseObjcel == cels.data()) SetCritterFrames(row, nullptr);
  delete impl_;
}

void TestSpriteFile::AddType(int row, const std::vector<std::pair<int, int>>& sizes) {
  std::vector<objcel>& cels = impl_->frames[row];
  std::vector<std::vector<uint8_t>>& px = impl_->pixels[row];
  cels.clear();
  px.clear();
  for (size_t f = 0; f < sizes.size(); ++f) {
    const auto [w, h] = sizes[f];
    objcel c{};
    c.xOff = static_cast<int16_t>(-w / 2);
    c.yOff = static_cast<int16_t>(-h);
    c.w = static_cast<int16_t>(w);
    c.h = static_cast<int16_t>(h);
    // Frames follow one another from byte 16; adding a row again uses fresh offsets past the old
    // ones.
    c.offset = impl_->end;
    const int n = w > 0 && h > 0 ? w * h : 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    // For rows from 0 up the values run from 1 to 254, so 0 and 255 do not occur: row 2, frame 1
    // starts at 1 + 27 = 28.
    for (int i = 0; i < n; ++i)
      bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(1 + (row * 7 + static_cast<int>(f) * 13 + i) % 254);
    impl_->end += n;
    cels.push_back(c);
    px.push_back(std::move(bytes));
  }
  // A zeroed entry closes the table. Its address is handed over only after this, because adding
  // entries can move the vector.
  cels.push_back(objcel{});
  SetCritterFrames(row, cels.data());
}

void TestSpriteFile::SetPixels(int row, int frame, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t>& px = impl_->pixels.at(row).at(static_cast<size_t>(frame));
  // Extra bytes are ignored, and a short list leaves the remaining pixels as they were.
  for (size_t i = 0; i < px.size() && i < bytes.size(); ++i) px[i] = bytes[i];
}

const std::vector<uint8_t>& TestSpriteFile::FileBytes(int row, int frame) const {
  return impl_->pixels.at(row).at(static_cast<size_t>(frame));
}

objcel* TestSpriteFile::Frames(int row) { return impl_->frames.at(row).data(); }

int64_t TestSpriteFile::TypeBytes(int row) const {
  int64_t n = 0;
  for (const auto& px : impl_->pixels.at(row)) n += static_cast<int64_t>(px.size());
  return n;
}

std::string TestSpriteFile::Bytes() const {
  std::string out(static_cast<size_t>(impl_->end), '\0');
  for (const auto& [row, cels] : impl_->frames) {
    const auto& px = impl_->pixels.at(row);
    for (size_t f = 0; f < px.size(); ++f)
      for (size_t i = 0; i < px[f].size(); ++i)
        out[static_cast<size_t>(cels[f].offset) + i] = static_cast<char>(px[f][i]);
  }
  return out;
}

bool TestSpriteFile::WriteInto(const std::string& folder) const {
  std::ofstream out(folder + "/" + kSpriteFileName, std::ios::binary | std::ios::trunc);
  const std::string bytes = Bytes();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
