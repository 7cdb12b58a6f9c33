// Item art that is a movie picture: started looping as the item asks, decoded at (0, 0) of its
// own port and placed where the item lies, following the item when it moves, stepped by the
// menu's polls and copied into the menu where the item stands.
#include <gtest/gtest.h>

#include "gamelib/gfx/pictures.h"
#include "gamelib/movie/movies.h"
#include "gamelib/movie/smacker_movies.h"
#include "tools/movie_writer.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class MovieArt : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Start(16);
    InitGLPict(0);
    ASSERT_EQ(InitGLMovie(), 1);
    ASSERT_EQ(SMK_InitGLMovie(), 1);
    MovieRecipe r;
    r.frames = 6;
    r.background = 1;
    r.palette[1] = 0x182878;
    r.palette[3] = 0xF06E28;
    r.shapes = {MovieShape{3, 4, 6, 10, 10, 7, 3}};
    Bytes movie, pict;
    std::string why;
    ASSERT_TRUE(BuildMovie(r, &movie, &why)) << why;
    BuildPictureResource(PICT_MOVIE, movie, &pict);
    LibraryContents c;
    AddLibraryResource(&c, PICT_TYPE_CODE, LibraryResource{FourCharCode("MOV1"), "movie", pict});
    OpenContents(c);
  }
  void TearDown() override {
    for (MPHandle h : menus_) {
      LockMPHandle(h, 0);
      DisposeSMenu(h);  // the picture and its movie go with the menu
    }
    menus_.clear();
    ShutdownGLMovie();
    UiTest::TearDown();
  }
  static GLMovie* MovieOf(SMenuItem* item) {
    KVPict* pict = GetSMenuItemMovie(item);
    return pict != nullptr ? static_cast<GLMovie*>(pict->fileData) : nullptr;
  }
  static const tagSMKMovieMedia* Media(GLMovie* m) { return static_cast<const tagSMKMovieMedia*>(m->pData); }
};

TEST_F(MovieArt, AMovieIsPlayedPlacedPolledAndDrawnWithItsItem) {
  SMenu* menu = Load(
      "menu rect 100 100 300 200 font TFNT palette MPAL\n"
      "picture animate 1 style 4 art MOV1 rect 20 30 -1 -1 id 1\n");
  ASSERT_NE(menu, nullptr);
  SMenuItem* item = Item(menu, 1);
  GLMovie* movie = MovieOf(item);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(item->width, 64);
  EXPECT_EQ(item->height, 48);
  EXPECT_EQ(movie->state, PLAYING);
  EXPECT_TRUE(movie->flags & GLMOVIE_FLAG_OWN_ORIGIN);
  EXPECT_TRUE(movie->flags & GLMOVIE_FLAG_LOOP);
  EXPECT_EQ(Media(movie)->xPos, 120);
  EXPECT_EQ(Media(movie)->yPos, 130);
  const RECT to{40, 50, 0, 0};
  Send(menu, 1, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&to));
  EXPECT_EQ(Media(movie)->xPos, 140);
  EXPECT_EQ(Media(movie)->yPos, 150);

  const uint32_t first = static_cast<const Smack*>(Media(movie)->pSMK)->FrameNum;
  for (int i = 0; i < 20; ++i) {
    input->Wait(34);
    Poll(menu);
  }
  EXPECT_NE(static_cast<const Smack*>(Media(movie)->pSMK)->FrameNum, first);
  EXPECT_EQ(movie->state, PLAYING);  // looping

  // The picture's port is copied into the menu at the item.
  Send(menu, 1, SMM_INVALIDATE);
  Update(menu);
  const Offport* picture = static_cast<const Offport*>(item->itemArt);
  uint16_t corner;
  std::memcpy(&corner, picture->base + 40 * picture->rowBytes + 2 * 60, 2);
  EXPECT_EQ(Pixel(140 + 60, 150 + 40), corner);
  // Stopped animating: the movie plays on without looping.
  SetSMenuItemAnimation(item, 0);
  EXPECT_FALSE(movie->flags & GLMOVIE_FLAG_LOOP);
}

}  // namespace
}  // namespace ui_test
