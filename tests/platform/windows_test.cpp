// Windows: creation and destruction messages, geometry of the 640 by 480 screen, window longs,
// focus and activation, painting and the cursor count.
#include <gtest/gtest.h>

#include <vector>

#include "platform/windows.h"
#include "support/null_backend_harness.h"

namespace {

using Windows = NullBackendTest;
using Entry = RecordingWindow::Entry;

// Filters the log, which all recording windows share, down to one window and keeps the order of
// arrival, so a test can compare a window's messages as a sequence.
std::vector<uint32_t> MessagesOf(plat::HWND w) {
  std::vector<uint32_t> out;
  for (const Entry& e : RecordingWindow::Log())
    if (e.hwnd == w) out.push_back(e.message);
  return out;
}

TEST_F(Windows, CreationSizesAndPlacesAtOnceAndTheMainWindowSitsAtTheOrigin) {
  const plat::HWND main = RecordingWindow::Create();
  ASSERT_NE(main, 0);
  const auto msgs = MessagesOf(main);
  // The size has to be asserted first: with fewer than four messages, begin() + 4 below would run
  // past the end of the vector.
  ASSERT_GE(msgs.size(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(msgs.begin(), msgs.begin() + 4),
            (std::vector<uint32_t>{plat::WM_NCCREATE, plat::WM_CREATE, plat::WM_SIZE, plat::WM_MOVE}));
  // These checks do not look at which window an entry belongs to, so they must run before the 100
  // by 50 child is created further down.
  for (const Entry& e : RecordingWindow::Log()) {
    if (e.message == plat::WM_SIZE) {
      EXPECT_EQ(e.lParam, plat::MAKELPARAM(640, 480));
    }
    if (e.message == plat::WM_MOVE) {
      EXPECT_EQ(e.lParam, 0);
    }
  }
  plat::RECT r;
  ASSERT_TRUE(plat::GetWindowRect(main, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 640);
  plat::POINT origin = {0, 0};
  plat::ClientToScreen(main, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  // With no frame and no caption, the client area starts at the window's own corner, which is why
  // the client origin above maps to 0, 0.
  for (int m : {plat::SM_CXFRAME, plat::SM_CYFRAME, plat::SM_CYCAPTION})
    EXPECT_EQ(plat::GetSystemMetrics(m), 0);
  EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CXSCREEN), 640);

  // A child is placed in its parent's client area; its id and extra bytes are its own.
  const plat::HWND child = RecordingWindow::Create(0, plat::WS_CHILD, main, 30, 40, 100, 50);
  plat::SetWindowLongA(child, plat::GWL_ID, 77);
  EXPECT_EQ(plat::GetDlgItem(main, 77), child);
  plat::POINT p = {1, 2};
  plat::ClientToScreen(child, &p);
  // The parent sits at 0, 0, so the child's place is simply added: 30 + 1 = 31 and 40 + 2 = 42.
  EXPECT_EQ(p.x, 31);
  EXPECT_EQ(p.y, 42);
  // Each 4-byte offset holds a whole pointer-sized value.
  const intptr_t big = static_cast<intptr_t>(0x123456789ABCLL);
  // The value needs more than 32 bits, and both offsets are written before either is read. If the
  // slots shared plain bytes, the 5 written at offset 4 would overwrite the upper half of this
  // value.
  plat::SetWindowLongPtrA(child, 0, big);
  plat::SetWindowLongPtrA(child, 4, 5);
  EXPECT_EQ(plat::GetWindowLongPtrA(child, 0), big);
  EXPECT_EQ(plat::GetWindowLongPtrA(child, 4), 5);
  EXPECT_EQ(plat::GetWindowLongPtrA(child, 16), 0);  // past the 16 extra bytes
}

// Returning -1 from WM_CREATE makes the creation fail. Everything else, WM_NCCREATE included, gets
// the default answer, so the creation gets as far as WM_CREATE.
plat::LRESULT RefusingProc(plat::HWND h, uint32_t m, plat::WPARAM w, plat::LPARAM l) {
  if (m == plat::WM_CREATE) return -1;
  return plat::DefWindowProcA(h, m, w, l);
}

TEST_F(Windows, ARefusedCreationLeavesNoWindow) {
  plat::WNDCLASSEXA wc;
  wc.lpfnWndProc = RefusingProc;
  wc.lpszClassName = "Refusing";
  ASSERT_NE(plat::RegisterClassExA(&wc), 0);
  EXPECT_EQ(plat::RegisterClassExA(&wc), 0);  // the name is taken
  // Windows matches class names without regard to case, so the lower-case spelling still names the
  // class above and the 0 stands for the refusal. The 0 on the next line stands for an
  // unregistered name.
  EXPECT_EQ(plat::CreateWindowExA(0, "refusing", "", plat::WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(plat::CreateWindowExA(0, "NoSuchClass", "", plat::WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
}

TEST_F(Windows, DestroyingTellsTheWindowBeforeItsChildrenAndStopsTheirTimers) {
  const plat::HWND main = RecordingWindow::Create();
  const plat::HWND child = RecordingWindow::Create(0, plat::WS_CHILD, main, 0, 0, 10, 10);
  const plat::HWND grandchild = RecordingWindow::Create(0, plat::WS_CHILD, child, 0, 0, 5, 5);
  plat::SetTimer(grandchild, 1, 20, nullptr);
  plat::SetFocus(grandchild);
  // Creation and focus leave messages behind; the queue and the log are both emptied so that what
  // follows comes from the destruction alone.
  Drain();
  RecordingWindow::Log().clear();
  ASSERT_TRUE(plat::DestroyWindow(main));
  std::vector<std::pair<plat::HWND, uint32_t>> order;
  for (const Entry& e : RecordingWindow::Log())
    if (e.message == plat::WM_DESTROY || e.message == plat::WM_NCDESTROY)
      order.emplace_back(e.hwnd, e.message);
  using P = std::pair<plat::HWND, uint32_t>;
  // WM_DESTROY travels down from parent to child while the children still exist; WM_NCDESTROY
  // comes back up, so the main window gets the last message.
  EXPECT_EQ(order, (std::vector<P>{{main, plat::WM_DESTROY}, {child, plat::WM_DESTROY},
                                   {grandchild, plat::WM_DESTROY}, {grandchild, plat::WM_NCDESTROY},
                                   {child, plat::WM_NCDESTROY}, {main, plat::WM_NCDESTROY}}));
  EXPECT_FALSE(plat::IsWindow(grandchild));
  EXPECT_EQ(plat::GetFocus(), 0);
  // A 20 ms timer would have come due several times in 100 ms, so an empty queue shows that it
  // went with its window.
  Step(100);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(Windows, FocusActivationAndClosing) {
  const plat::HWND main = RecordingWindow::Create();
  // The null backend holds the keyboard: the first window shown activates the program.
  const auto first = Drain();
  bool activated = false;
  for (const plat::MSG& m : first)
    if (m.message == plat::WM_ACTIVATEAPP && m.hwnd == main && m.wParam == 1) activated = true;
  EXPECT_TRUE(activated);
  EXPECT_EQ(plat::GetFocus(), main);
  plat::null::Focus(false);
  plat::null::Focus(true);
  std::vector<plat::WPARAM> activations;
  for (const plat::MSG& m : Drain())
    if (m.message == plat::WM_ACTIVATEAPP) activations.push_back(m.wParam);
  EXPECT_EQ(activations, (std::vector<plat::WPARAM>{0, 1}));
  // Closing the program asks the main window; its default answer destroys it.
  plat::null::Close();
  // Drain hands the messages back without dispatching them; the window is destroyed only once the
  // close request reaches its procedure.
  for (const plat::MSG& m : Drain()) plat::DispatchMessage(&m);
  EXPECT_FALSE(plat::IsWindow(main));
}

TEST_F(Windows, PaintingKeepsOneInvalidRectangle) {
  const plat::HWND main = RecordingWindow::Create();
  Drain();
  const plat::RECT a = {10, 10, 20, 20}, b = {100, 5, 110, 15};
  plat::InvalidateRect(main, &a, false);
  plat::InvalidateRect(main, &b, false);
  plat::RECT u;
  // The update rectangle is the bounding box of both areas: left min(10, 100) = 10, top min(10, 5)
  // = 5, right max(20, 110) = 110, bottom max(20, 15) = 20.
  ASSERT_TRUE(plat::GetUpdateRect(main, &u, false));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.top, 5);
  EXPECT_EQ(u.right, 110);
  EXPECT_EQ(u.bottom, 20);
  plat::MSG msg;
  // PM_REMOVE does not use up a WM_PAINT: it keeps coming while the window has an invalid area.
  // The empty peek at the end therefore depends on the dispatch in between.
  ASSERT_TRUE(plat::PeekMessage(&msg, plat::PM_REMOVE));
  EXPECT_EQ(msg.message, plat::WM_PAINT);
  plat::DispatchMessage(&msg);  // the default procedure paints, which validates
  EXPECT_FALSE(plat::PeekMessage(&msg, plat::PM_REMOVE));
}

// ShowCursor returns the count after the change, which runs 0, -1, -2, -1, 0 here. Two hides need
// two shows before the cursor is visible again.
TEST_F(Windows, TheCursorShowsWhileItsCountIsNotNegative) {
  EXPECT_TRUE(plat::null::CursorVisible());
  EXPECT_EQ(plat::ShowCursor(false), -1);
  EXPECT_FALSE(plat::null::CursorVisible());
  EXPECT_EQ(plat::ShowCursor(false), -2);
  EXPECT_EQ(plat::ShowCursor(true), -1);
  EXPECT_FALSE(plat::null::CursorVisible());
  EXPECT_EQ(plat::ShowCursor(true), 0);
  EXPECT_TRUE(plat::null::CursorVisible());
  plat::SetCursorPos(700, -3);  // kept on the screen
  plat::POINT p;
  plat::GetCursorPos(&p);
  // Positions run from 0 to size - 1, so 700 becomes 639 on the 640-pixel width and -3 becomes 0.
  EXPECT_EQ(p.x, 639);
  EXPECT_EQ(p.y, 0);
}

}  // namespace
