/*
 * Turns a text drawing into one image set whose frames are recolourings of a single picture.
 * ParseDrawnImage reads the statements into a DrawnImage and checks that they hold together;
 * AddDrawnImage then makes a tile a frame and an image resource that refers to the tiles by id.
 * AddDrawnImage counts on those checks, since it reads the first row without testing that there is
 * one. The statement parsing, pixel lookup and resource building are shared helpers from
 * drawn_text.
 */
#include "tools/drawn_image.h"

#include <sstream>

bool ParseDrawnImage(const std::string& text, DrawnImage* drawing, std::string* error) {
  *drawing = DrawnImage{};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool inPicture = false, sawSet = false, sawTiles = false;
  // Errors found after the loop carry the number of the last line read.
  const auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Inside a picture neither comments nor blank lines are skipped: '#' may be a drawn character,
    // and a blank line counts as a row. A row that reads exactly "end" closes the picture, so it
    // cannot be drawn.
    if (inPicture) {
      if (line == "end") {
        inPicture = false;
        continue;
      }
      std::string why;
      if (!AddDrawnRow(line, drawing->colours, &drawing->rows, &why)) return fail(why);
      continue;
    }
    if (!line.empty() && line[0] == '#') continue;
    const std::vector<std::string> w = DrawnWords(line);
    if (w.empty()) continue;
    int64_t a = 0, b = 0;
    std::string why;
    if (w[0] == "set") {
      if (w.size() != 4 || w[2] != "rate" || !ParseDrawnNumber(w[1], 0, kDrawnMax24, &a) ||
          !ParseDrawnNumber(w[3], 1, 60000, &b))
        return fail("set takes TYPE rate MS");
      drawing->setType = static_cast<uint32_t>(a);
      drawing->rate = static_cast<int32_t>(b);
      sawSet = true;
    } else if (w[0] == "tiles") {
      if (!ParseDrawnTiles(w, &drawing->firstTile, &why)) return fail(why);
      sawTiles = true;
    } else if (w[0] == "origin") {
      if (!ParseDrawnOrigin(w, &drawing->originX, &drawing->originY, &why)) return fail(why);
    } else if (w[0] == "colour") {
      if (!ParseDrawnColour(w, &drawing->colours, &why)) return fail(why);
    } else if (w[0] == "picture") {
      if (!drawing->rows.empty()) return fail("a second picture");
      inPicture = true;
    } else if (w[0] == "frame") {
      std::map<char, char> recolour;
      // The target characters are checked against the colours read so far, so a colour has to be
      // declared above the frames that use it.
      if (!ParseDrawnRecolour(w, drawing->colours, &recolour, &why)) return fail(why);
      drawing->frames.push_back(std::move(recolour));
    } else {
      return fail("unknown statement " + w[0]);
    }
  }
  if (inPicture) return fail("the picture has no end");
  if (!sawSet || !sawTiles) return fail("a drawing needs set and tiles");
  // Zero-width rows pass AddDrawnRow when the first row is blank, hence the test of the first
  // row's length.
  if (drawing->rows.empty() || drawing->rows[0].empty()) return fail("no picture");
  if (drawing->frames.empty()) return fail("no frame");
  // Tests the last id in use: tiles 100 with 3 frames ends at 102. The frame count is known to be
  // at least 1 here, so the subtraction does not wrap.
  if (drawing->firstTile + drawing->frames.size() - 1 > kDrawnMax24) return fail("tile ids beyond 2^24");
  return true;
}

std::vector<uint16_t> DrawnFramePixels(const DrawnImage& drawing, size_t frame) {
  // at() throws std::out_of_range for a frame index past the end.
  return DrawnPixels(drawing.colours, drawing.rows, drawing.frames.at(frame));
}

bool AddDrawnImage(const DrawnImage& drawing, uint32_t id, const std::string& name, LibraryContents* contents,
                   std::string* error) {
  std::vector<PaletteColor> palette(256);
  PutDrawnColours(drawing.colours, &palette);

  ImageFrameListSpec list;
  list.parts = 1;
  list.frames = static_cast<uint16_t>(drawing.frames.size());
  const int32_t width = static_cast<int32_t>(drawing.rows[0].size());
  const int32_t height = static_cast<int32_t>(drawing.rows.size());
  for (size_t f = 0; f < drawing.frames.size(); ++f) {
    TileImage image;
    image.width = width;
    image.height = height;
    image.pixels = DrawnFramePixels(drawing, f);
    const uint32_t tileId = drawing.firstTile + static_cast<uint32_t>(f);
    // Tile names are the first 11 characters of the image's name and the frame number:
    // "lighthouse_lamp" gives "lighthouse_.0". If a later frame fails, the tiles already added
    // stay in contents.
    if (!AddDrawnTile(image, drawing.originX, drawing.originY, palette, tileId,
                      name.substr(0, 11) + "." + std::to_string(f), contents)) {
      *error = "frame " + std::to_string(f) + " makes no tile";
      return false;
    }
    list.frameList.push_back(ImageFrameSpec{0, 0, tileId});
  }
  ImageSetSpec set;
  set.setType = drawing.setType;
  set.animBaseRate = drawing.rate;
  set.lists.push_back(list);
  ImageSpec image;
  image.id = id;
  image.sets.push_back(set);
  // The image resource is added after its tiles, so a failed tile leaves no image behind that
  // refers to it.
  return AddDrawnImageResource(image, id, name, contents, error);
}

bool AddDrawnImageFile(const std::string& path, uint32_t id, const std::string& name, LibraryContents* contents,
                       std::string* message) {
  return AddDrawnTextFile(
      path,
      [&](const std::string& text, std::string* why) {
        DrawnImage drawing;
        // The && keeps a drawing that failed to parse, which may be half filled, from reaching
        // AddDrawnImage.
        return ParseDrawnImage(text, &drawing, why) && AddDrawnImage(drawing, id, name, contents, why);
      },
      message);
}
