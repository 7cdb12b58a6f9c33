/*
 * Turns a text sheet into one image of many sets, with a tile for every frame list.
 * ParseDrawnSheet is a line reader with two states, inside a picture and outside, that appends to
 * the last list of the last set, so the order of statements decides where a picture belongs.
 * AddDrawnSheet walks the sets and lists in that same order, numbering tiles on from the first id.
 * It depends on the parser having refused empty pictures and sets without lists.
 */
#include "tools/drawn_sheet.h"

#include <set>
#include <sstream>

bool ParseDrawnSheet(const std::string& text, DrawnSheet* sheet, std::string* error) {
  *sheet = DrawnSheet{};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool inPicture = false, sawTiles = false;
  // The origin outlives the picture and the set it was given for: it holds until the next origin
  // statement.
  int16_t originX = 0, originY = 0;
  std::set<uint32_t> types;
  const auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inPicture) {
      // The picture statement has already pushed the list these rows go to, so both back() calls
      // are valid here.
      std::vector<std::string>& rows = sheet->sets.back().lists.back().rows;
      if (line == "end") {
        // Checked where the picture closes, since later list statements copy these rows and
        // AddDrawnSheet reads the first one.
        if (rows.empty() || rows[0].empty()) return fail("an empty picture");
        inPicture = false;
        continue;
      }
      std::string why;
      if (!AddDrawnRow(line, sheet->colours, &rows, &why)) return fail(why);
      continue;
    }
    if (!line.empty() && line[0] == '#') continue;
    const std::vector<std::string> w = DrawnWords(line);
    if (w.empty()) continue;
    int64_t a = 0;
    std::string why;
    if (w[0] == "tiles") {
      if (!ParseDrawnTiles(w, &sheet->firstTile, &why)) return fail(why);
      sawTiles = true;
    } else if (w[0] == "colour") {
      if (!ParseDrawnColour(w, &sheet->colours, &why)) return fail(why);
    } else if (w[0] == "set") {
      if (w.size() != 2 || !ParseDrawnNumber(w[1], 0, kDrawnMax24, &a)) return fail("set takes a type below 2^24");
      // A set can be judged only once it is finished, so the previous one is checked when the next
      // begins and the last one after the loop.
      if (!sheet->sets.empty() && sheet->sets.back().lists.empty()) return fail("a set without a frame list");
      // insert reports false in second when the type is already there.
      if (!types.insert(static_cast<uint32_t>(a)).second) return fail("set " + w[1] + " a second time");
      sheet->sets.push_back(DrawnSheetSet{static_cast<uint32_t>(a), {}});
    } else if (w[0] == "origin") {
      if (!ParseDrawnOrigin(w, &originX, &originY, &why)) return fail(why);
    } else if (w[0] == "picture") {
      if (sheet->sets.empty()) return fail("a picture before any set");
      DrawnSheetList list;
      list.originX = originX;
      list.originY = originY;
      sheet->sets.back().lists.push_back(std::move(list));
      inPicture = true;
    } else if (w[0] == "list") {
      if (sheet->sets.empty() || sheet->sets.back().lists.empty()) return fail("a list before a picture of its set");
      // The copy brings the rows and origin of the list before it, so an origin given between a
      // picture and its list statements does not move those lists. The recolouring is cleared so
      // that it starts again from the picture as drawn: after "list a=b", "list c=d" shows a in
      // its own colour.
      DrawnSheetList list = sheet->sets.back().lists.back();
      list.recolour.clear();
      if (!ParseDrawnRecolour(w, sheet->colours, &list.recolour, &why)) return fail(why);
      sheet->sets.back().lists.push_back(std::move(list));
    } else {
      return fail("unknown statement " + w[0]);
    }
  }
  if (inPicture) return fail("the picture has no end");
  if (!sawTiles) return fail("a sheet needs tiles");
  if (sheet->sets.empty()) return fail("no set");
  if (sheet->sets.back().lists.empty()) return fail("a set without a frame list");
  size_t lists = 0;
  for (const DrawnSheetSet& s : sheet->sets) lists += s.lists.size();
  // One id a list across the sets: lists of 3 and 2 from id 500 end at 504. The checks above
  // guarantee at least one list, so the subtraction does not wrap.
  if (sheet->firstTile + lists - 1 > kDrawnMax24) return fail("tile ids beyond 2^24");
  return true;
}

std::vector<uint16_t> DrawnSheetPixels(const DrawnSheet& sheet, const DrawnSheetList& list) {
  return DrawnPixels(sheet.colours, list.rows, list.recolour);
}

bool AddDrawnSheet(const DrawnSheet& sheet, uint32_t id, const std::string& name, LibraryContents* contents,
                   std::string* error) {
  std::vector<PaletteColor> palette(256);
  PutDrawnColours(sheet.colours, &palette);
  ImageSpec image;
  image.id = id;
  // Runs on across sets without restarting, which keeps ids unique within the sheet and in step
  // with the range checked by the parser.
  uint32_t tileId = sheet.firstTile;
  for (const DrawnSheetSet& s : sheet.sets) {
    ImageSetSpec set;
    set.setType = s.type;
    for (const DrawnSheetList& l : s.lists) {
      TileImage tileImage;
      tileImage.width = static_cast<int32_t>(l.rows[0].size());
      tileImage.height = static_cast<int32_t>(l.rows.size());
      tileImage.pixels = DrawnSheetPixels(sheet, l);
      // The suffix counts tiles over the whole sheet, not within a set: the thirteenth tile of
      // "panelbuttons" is "panelb.12". Tiles added before a failure stay in contents.
      if (!AddDrawnTile(tileImage, l.originX, l.originY, palette, tileId,
                        name.substr(0, 6) + "." + std::to_string(tileId - sheet.firstTile), contents)) {
        *error = "set " + std::to_string(s.type) + " makes no tile";
        return false;
      }
      ImageFrameListSpec list;
      list.parts = 1;
      list.frames = 1;
      list.frameList.push_back(ImageFrameSpec{0, 0, tileId});
      set.lists.push_back(list);
      ++tileId;
    }
    image.sets.push_back(std::move(set));
  }
  // Comes last, so the image is added only when its tiles were all made.
  return AddDrawnImageResource(image, id, name, contents, error);
}

bool AddDrawnSheetFile(const std::string& path, uint32_t id, const std::string& name, LibraryContents* contents,
                       std::string* message) {
  return AddDrawnTextFile(
      path,
      [&](const std::string& text, std::string* why) {
        DrawnSheet sheet;
        return ParseDrawnSheet(text, &sheet, why) && AddDrawnSheet(sheet, id, name, contents, why);
      },
      message);
}
