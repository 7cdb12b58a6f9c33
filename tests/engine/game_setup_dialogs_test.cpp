// The setup's Win32-style dialogs on the dialog host and the null display: the game-style dialog
// ends with the button pressed and shows its picture; the planet-size dialog's radio buttons
// choose the planet size and redraw the picture.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>

#include "engine/game/game_setup.h"
#include "engine/world/planet_choice.h"
#include "platform/dialogs.h"
#include "platform/program_resources.h"
#include "platform/windows.h"
#include "support/null_backend_harness.h"

namespace game_setup_dialogs_test {

class SetupDialogs : public NullBackendTest {};

// The dialog being run, caught as it starts.
plat::HWND shown = 0;
int pictureDraws = 0;
plat::DLGPROC watched = nullptr;

plat::INT_PTR Watch(plat::HWND d, uint32_t m, plat::WPARAM wp, plat::LPARAM lp) {
  if (m == plat::WM_INITDIALOG) shown = d;
  if (m == plat::WM_DRAWITEM) ++pictureDraws;
  return watched(d, m, wp, lp);
}

// Clicks the middle of control `id` of the running dialog.
void ClickControl(int id) {
  const plat::HWND control = plat::GetDlgItem(shown, id);
  ASSERT_NE(control, 0) << "control " << id;
  RECT r;
  ASSERT_TRUE(plat::GetWindowRect(control, &r));
  plat::null::Click(plat::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

plat::INT_PTR RunDialog(int templateId, plat::DLGPROC proc, std::deque<std::function<void()>> steps) {
  shown = 0;
  watched = proc;
  pumpScript = std::move(steps);
  plat::SetEventPump(ScriptPump);
  const plat::INT_PTR answer = plat::DialogBoxParamA(0, plat::MAKEINTRESOURCEA(templateId), 0, Watch, 0);
  pumpScript.clear();
  return answer;
}

TEST_F(SetupDialogs, TheGameStyleDialogAnswersByItsButtons) {
  for (int button : {10, 11, 12, 2}) {
    SCOPED_TRACE(button);
    pictureDraws = 0;
    RECT where{};
    const plat::INT_PTR answer = RunDialog(kGameStyleDialog, GameStyleDialog,
                                     {[] {}, [&where] { plat::GetWindowRect(shown, &where); },
                                      [button] { ClickControl(button); }});
    EXPECT_EQ(answer, button);
    EXPECT_GT(pictureDraws, 0) << "the picture item is drawn";
    // Centred across, a third of the free height down.
    EXPECT_EQ(where.left, (640 - (where.right - where.left)) / 2);
    EXPECT_EQ(where.top, (480 - (where.bottom - where.top)) / 3);
  }
  // Escape cancels.
  EXPECT_EQ(RunDialog(kGameStyleDialog, GameStyleDialog, {[] {}, [] { plat::null::KeyPress(plat::VK_ESCAPE); }}),
            plat::IDCANCEL);
}

TEST_F(SetupDialogs, TheGameStylePictureIsTheIconStandIn) {
  // The picture item of the dialog, painted: more than one colour inside its rectangle.
  std::set<uint32_t> colours;
  RunDialog(kGameStyleDialog, GameStyleDialog,
      {[] {}, [] {},
       [&colours] {
         RECT r;
         plat::GetWindowRect(plat::GetDlgItem(shown, 7), &r);
         for (int y = r.top; y < r.bottom; y += 2)
           for (int x = r.left; x < r.right; x += 2) colours.insert(plat::FramebufferPixelRGB(x, y));
       },
       [] { ClickControl(2); }});
  EXPECT_GT(colours.size(), 3u);
}

TEST_F(SetupDialogs, ThePlanetSizeRadiosChooseTheSize) {
  for (int radio = 21; radio <= 25; ++radio) {
    SCOPED_TRACE(radio);
    optionWorldSize = radio == 22 ? WT_SMALL : WT_MEDIUM;
    int drawsBefore = 0;
    const plat::INT_PTR answer =
        RunDialog(kPlanetSizeDialog, PlanetSizeDialog,
            {[] {}, [&drawsBefore] { drawsBefore = pictureDraws; }, [radio] { ClickControl(radio); }, [] {},
             [radio, &drawsBefore] {
               EXPECT_EQ(optionWorldSize, radio - 21);
               EXPECT_GT(pictureDraws, drawsBefore) << "the picture is redrawn";
               EXPECT_EQ(plat::IsDlgButtonChecked(shown, radio), plat::BST_CHECKED);
             },
             [] { ClickControl(plat::IDOK); }});
    EXPECT_EQ(answer, plat::IDOK);
    EXPECT_EQ(optionWorldSize, radio - 21);
  }
  // The dialog opens on the current size; Cancel ends it.
  optionWorldSize = WT_LARGE;
  bool checked = false;
  EXPECT_EQ(RunDialog(kPlanetSizeDialog, PlanetSizeDialog,
                {[] {}, [&checked] { checked = plat::IsDlgButtonChecked(shown, 23) == plat::BST_CHECKED; },
                 [] { ClickControl(plat::IDCANCEL); }}),
            plat::IDCANCEL);
  EXPECT_TRUE(checked);
}

}  // namespace game_setup_dialogs_test
