// Recipe pictures: an image with one set per picture, each set's frame the tile of that picture,
// drawn as its recipe says, the same bytes every time; and the lines the compiler refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/recipe_pictures.h"
#include "tools/resource_library_writer.h"

namespace recipe_pictures_test {

const LibraryType* TypeIn(const LibraryContents& c, const char* code) {
  for (const LibraryType& t : c.types)
    if (t.type == FourCharCode(code)) return &t;
  return nullptr;
}

constexpr const char* kRecipe =
    "image PICS  # two pictures\n"
    "colours 4\n"
    "colour 1 255 0 0\n"
    "picture 9000 9000 16 12 2 1 disc 3\n"
    "picture 9001 9001 20 20 0 1 none 3\n";

TEST(RecipePictures, EachPictureIsATileOfItsSetDrawnTheSameEveryTime) {
  LibraryContents first, second;
  std::string error;
  ASSERT_TRUE(CompileRecipePictures(kRecipe, &first, &error)) << error;
  ASSERT_TRUE(CompileRecipePictures(kRecipe, &second, &error)) << error;
  const LibraryType* image = TypeIn(first, "IMAG");
  const LibraryType* tiles = TypeIn(first, "TILE");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(tiles, nullptr);
  ASSERT_EQ(image->resources.size(), 1u);
  EXPECT_EQ(image->resources[0].id, FourCharCode("PICS"));
  ASSERT_EQ(tiles->resources.size(), 2u);
  EXPECT_EQ(tiles->resources[0].id, 9000u);
  EXPECT_EQ(tiles->resources[1].id, 9001u);
  // The disc's picture and the plain one differ; the same recipe gives the same bytes.
  EXPECT_NE(tiles->resources[0].bytes, tiles->resources[1].bytes);
  EXPECT_EQ(TypeIn(second, "TILE")->resources[0].bytes, tiles->resources[0].bytes);
  EXPECT_EQ(TypeIn(second, "IMAG")->resources[0].bytes, image->resources[0].bytes);
}

TEST(RecipePictures, LinesThatDoNotReadAreRefusedWithTheirLineNumber) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"image PICS\npicture 9000 9000 16 16 0 1 star 3\n", "line 2: unknown shape star"},
      {"image PICS\ncolours 2\ncolour 2 0 0 0\n", "line 3: colour takes"},
      {"image PICS\npicture 9000 9000 4 16 0 1 disc 3\n", "line 2: picture takes"},
      {"image PICS\npicture 9000 9000 16 16 0 1 disc 300\n", "line 2: picture takes"},
      {"image TOOLONG\n", "line 1: image takes"},
      {"picture 9000 9000 16 16 0 1 disc 3\n", "no image id"},
      {"image PICS\n", "no pictures"},
      {"tile 1\n", "line 1: unknown record tile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LibraryContents contents;
    std::string error;
    EXPECT_FALSE(CompileRecipePictures(c.text, &contents, &error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_TRUE(contents.types.empty());
  }
}

}  // namespace recipe_pictures_test
