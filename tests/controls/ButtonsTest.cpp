// The shaded push button and the bitmap button: looks by state, the pushed look following
// the mouse, clicks, and the bitmap button's hover tracking, frames and images.
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "controls/buttons/QevButton.h"
#include "controls/buttons/QevShadeButton.h"
#include "controls/res/resource.h"
#include "core/base/GlobalGdi.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// The ID that Clicks() looks for; the other button gets 78, so its commands are not counted.
constexpr int kId = 77;

class ShadeButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Make());
    other = MakeChild("Button", "other", BS_PUSHBUTTON, 200, 10, 60, 24, host.m_hWnd, 78);
    HWND b = MakeChild("Button", "OK", BS_PUSHBUTTON, 20, 20, 80, 30, host.m_hWnd, kId);
    ASSERT_TRUE(button.SubclassButton(b));
    // Cursor and focus are both put elsewhere first, so each test starts from the plain look,
    // neither hovered nor focused.
    MoveTo(host.m_hWnd, 250, 150);  // the cursor starts off the button
    ::SetFocus(other);
    PumpUntilIdle();
  }
  void TearDown() override {
    // Destroying the host destroys the child windows while the button member still exists, so
    // their last messages reach a live object.
    host.DestroyWindow();
    ResetAll();
  }
  // Five pixels in from the corner is past the frame, so this reads the fill; Frame() reads the
  // corner itself.
  COLORREF Face() { return PixelOf(button.m_hWnd, 5, 5); }
  COLORREF Frame() { return PixelOf(button.m_hWnd, 0, 0); }
  int Clicks() {
    int n = 0;
    // The low word of a WM_COMMAND wParam is the control ID. The high word, the notification code,
    // is not looked at, so any notification from the button counts as a click.
    for (const MSG& m : commands)
      if (LOWORD(m.wParam) == kId) ++n;
    return n;
  }

  class CCommandHost : public CHostWnd {
   public:
    // Null until a test points it at commands, so whatever arrives during SetUp is not logged.
    std::vector<MSG>* log = nullptr;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
      if (log) log->push_back(MSG{nullptr, WM_COMMAND, wParam, lParam, 0, {}});
      return CHostWnd::OnCommand(wParam, lParam);
    }
  };
  CCommandHost host;
  CQevShadeButton button;
  HWND other = nullptr;
  std::vector<MSG> commands;
};

TEST_F(ShadeButtonTest, SubclassingMakesItOwnerDrawnWithABlackFrame) {
  EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
  EXPECT_EQ(Face(), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Frame(), RGB(0, 0, 0));
}

TEST_F(ShadeButtonTest, FaceColourByHoverAndFocus) {
  struct Case {
    const char* name;
    bool hover, focus;
    int colour;
  } cases[] = {
      {"plain", false, false, COLOR_BTNFACE},
      {"hovered", true, false, COLOR_WINDOW},
      {"focused", false, true, COLOR_INFOBK},
      {"hovered and focused", true, true, COLOR_INFOBK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::SetFocus(c.focus ? button.m_hWnd : other);
    if (c.hover) MoveTo(button.m_hWnd, 40, 15);
    else MoveTo(host.m_hWnd, 250, 150);
    PumpUntilIdle();
    // Hovering is still tracked when the focus decides the colour: in the last row m_bTracking is
    // TRUE although the face shows COLOR_INFOBK and not COLOR_WINDOW.
    EXPECT_EQ(button.m_bTracking, c.hover ? TRUE : FALSE);
    EXPECT_EQ(Face(), GetSysColor(c.colour));
    EXPECT_EQ(Frame(), RGB(0, 0, 0));
  }
  ::SetFocus(button.m_hWnd);
  MoveTo(host.m_hWnd, 250, 150);
  QSaveWindowImage(host.m_hWnd, OutputPath("controls-shade-focused.png").c_str());
}

TEST_F(ShadeButtonTest, PushedLookFollowsTheMouseAndReleaseOutsideGivesNoClick) {
  host.log = &commands;
  MouseDown(button.m_hWnd, 40, 15);
  // Two states are kept apart: m_bPressed marks a press in progress, while the BST_PUSHED bit is
  // the look, which drops and returns as the cursor leaves and re-enters before the release.
  EXPECT_TRUE(button.m_bPressed);
  EXPECT_TRUE(button.GetState() & BST_PUSHED);
  QSaveWindowImage(host.m_hWnd, OutputPath("controls-shade-pushed.png").c_str());
  MoveTo(host.m_hWnd, 250, 150);  // off the button
  EXPECT_FALSE(button.GetState() & BST_PUSHED);
  MoveTo(button.m_hWnd, 30, 10);  // back on it
  EXPECT_TRUE(button.GetState() & BST_PUSHED);
  MoveTo(host.m_hWnd, 250, 150);
  // The release happens over the host, yet it has to end the button's press; the button gets it
  // because it holds the mouse capture while pressed.
  MouseUp(host.m_hWnd, 250, 150);
  EXPECT_FALSE(button.m_bPressed);
  EXPECT_EQ(Clicks(), 0);
  // A click that ends on the button is one click.
  ClickAt(button.m_hWnd, 40, 15);
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(ShadeButtonTest, ProgramMadePressClicksAtOnce) {
  host.log = &commands;
  // With wParam and lParam both 0 the press counts as made by a program: the command is sent
  // before SendMessage returns, without waiting for the release.
  button.SendMessage(WM_LBUTTONDOWN, 0, 0);
  // An ASSERT, since back() on an empty vector in the next line would be undefined.
  ASSERT_EQ(Clicks(), 1);
  EXPECT_EQ(commands.back().lParam, 0);  // no control handle: a plain command
  button.SendMessage(WM_LBUTTONUP, 0, 0);
  // A press with a point is a user's: no command until released.
  commands.clear();
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(Clicks(), 0);
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

TEST_F(ShadeButtonTest, LosingTheFocusWhileHeldReleasesIt) {
  MouseDown(button.m_hWnd, 40, 15);
  ASSERT_EQ(::GetCapture(), button.m_hWnd);
  ::SetFocus(other);
  PumpUntilIdle();
  EXPECT_FALSE(button.m_bPressed);
  EXPECT_NE(::GetCapture(), button.m_hWnd);
  // Losing the focus ended the button's press, but the injected mouse button is still down and is
  // let go here.
  MouseUp(host.m_hWnd, 250, 150);
}

TEST(ShadeButtonFillFace, NoDeviceContextFails) {
  CQevShadeButton b;
  EXPECT_FALSE(b.FillFace(nullptr, RECT{0, 0, 5, 5}, 0));
}

class QevButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.Make()); }
  void TearDown() override {
    host.DestroyWindow();
    ResetAll();
  }
  CQevButton* Make(int border, const char* text = "", int w = 60, int h = 30) {
    // Handed to owned before Create, so the object is freed whatever happens next. As the size is
    // already 1 for the first button, the control IDs start at 91.
    auto* b = new CQevButton;
    owned.emplace_back(b);
    b->Create(text, WS_CHILD | WS_VISIBLE, CRect(20, 20, 20 + w, 20 + h), &host, 90 + static_cast<int>(owned.size()));
    b->SetBorderStyle(border);
    PumpUntilIdle();
    return b;
  }
  CHostWnd host;
  std::vector<std::unique_ptr<CQevButton>> owned;
};

TEST_F(QevButtonTest, CreationMakesItOwnerDrawnAndNeverDefault) {
  auto* b = new CQevButton;
  owned.emplace_back(b);
  // The type is a single value in the BS_TYPEMASK bits, so BS_OWNERDRAW has to replace
  // BS_DEFPUSHBUTTON; the two cannot be combined.
  ASSERT_TRUE(b->Create("x", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(0, 0, 40, 20), &host, 5));
  EXPECT_EQ(b->GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
}

TEST_F(QevButtonTest, HoverTrackingAndFramesByBorderStyle) {
  const CGlobalGdi& gdi = GetGlobalGdi();
  struct Case {
    const char* name;
    int border;
    bool tracksHover;
    bool frameUnhovered;
  } cases[] = {
      {"standard", CQevButton::BORDER_STANDARD, false, true},
      {"flat", CQevButton::BORDER_FLAT, true, false},
      {"semi-flat", CQevButton::BORDER_SEMIFLAT, true, true},
      {"none", CQevButton::BORDER_NONE, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQevButton* b = Make(c.border);
    MoveTo(host.m_hWnd, 250, 150);
    // The highlight colour in the corner stands for a drawn frame. The cursor is moved off first,
    // because a flat button draws its frame when hovered.
    COLORREF corner = PixelOf(b->m_hWnd, 0, 0);
    EXPECT_EQ(corner == gdi.m_clrBtnHighlight, c.frameUnhovered);
    MoveTo(b->m_hWnd, 10, 10);
    EXPECT_EQ(b->m_bHover, c.tracksHover ? TRUE : FALSE);
    if (c.border == CQevButton::BORDER_FLAT) {
      EXPECT_EQ(PixelOf(b->m_hWnd, 0, 0), gdi.m_clrBtnHighlight);
    }
    MoveTo(host.m_hWnd, 250, 150);
    EXPECT_FALSE(b->m_bHover);
    // A button that kept the capture after the cursor left would go on taking mouse input meant
    // for other windows.
    EXPECT_NE(::GetCapture(), b->m_hWnd);
    // Every row places its button at the same spot, so the old one has to go before the next is
    // made.
    b->DestroyWindow();
  }
}

TEST_F(QevButtonTest, MissingBitmapHidesTheButtonAndAPresentOneSizesTheImage) {
  CQevButton* b = Make(CQevButton::BORDER_FLAT);
  b->SetBitmaps(IDB_DATATIP_CLOSE);
  EXPECT_TRUE(b->IsWindowVisible());
  EXPECT_EQ(b->m_nImageWidth, 14);
  EXPECT_EQ(b->m_nImageHeight, 14);
  EXPECT_TRUE(b->m_bOwnsImages);
  // A failed load must also drop the earlier picture: the handle and the width are cleared and the
  // button is hidden, not left showing the old image.
  b->SetBitmaps(4711);  // no such picture in this module
  EXPECT_FALSE(b->IsWindowVisible());
  EXPECT_EQ(b->m_hBitmap, nullptr);
  EXPECT_EQ(b->m_nImageWidth, 0);
}

TEST_F(QevButtonTest, ImageWithoutTextIsCentred) {
  CQevButton* b = Make(CQevButton::BORDER_NONE, "", 40, 30);
  b->SetBitmaps(IDB_DATATIP_CLOSE);  // a black cross centred in 14x14
  b->Invalidate();
  PumpUntilIdle();
  // The button is 40x30: the image starts at ((40-14)/2, (30-14)/2) = (13, 8); its cross has
  // black at (3, 4) of the picture.
  EXPECT_EQ(PixelOf(b->m_hWnd, 13 + 3, 8 + 4), RGB(0, 0, 0));
  // The same picture pixel measured from the button's corner: black here would mean the image was
  // drawn at (0, 0) and not centred.
  EXPECT_NE(PixelOf(b->m_hWnd, 3, 4), RGB(0, 0, 0));
}

TEST_F(QevButtonTest, SizeToContentAddsMarginsAndKeepsThePlace) {
  CQevButton* b = Make(CQevButton::BORDER_STANDARD, "");
  b->SetBitmaps(IDB_DATATIP_CLOSE);
  SIZE out{};
  SIZE s = b->SizeToContent(&out, FALSE);
  // The image is 14 wide and the margins add 10 in all, so the button becomes 24 wide. FALSE as
  // the second argument applies the size; TRUE, used further down, just calculates it.
  EXPECT_EQ(s.cx, 14 + 10);
  EXPECT_EQ(out.cx, s.cx);
  CRect rc;
  b->GetWindowRect(&rc);
  // GetWindowRect gives screen coordinates; converted to the host's, the left edge can be compared
  // with the 20 used at creation.
  host.ScreenToClient(&rc);
  EXPECT_EQ(rc.left, 20);
  EXPECT_EQ(rc.Width(), s.cx);
  EXPECT_EQ(rc.Height(), s.cy);
  b->SetWindowText("Text");
  SIZE withText = b->SizeToContent(nullptr, TRUE);
  EXPECT_GT(withText.cx, s.cx + 10);
  b->GetWindowRect(&rc);
  EXPECT_EQ(rc.Width(), s.cx);  // no resize asked
}

TEST_F(QevButtonTest, ColoursAreReadThroughThePointer) {
  CQevButton* b = Make(CQevButton::BORDER_NONE, "", 40, 30);
  COLORREF mine = RGB(10, 200, 30);
  // The button keeps the address and not the colour, so the later change to mine shows without a
  // second call.
  b->SetBkColorRef(&mine);
  b->Invalidate();
  PumpUntilIdle();
  EXPECT_EQ(PixelOf(b->m_hWnd, 20, 15), mine);
  mine = RGB(200, 20, 20);
  // Still needed after the assignment: writing to the variable does not tell the button to
  // repaint.
  b->Invalidate();
  PumpUntilIdle();
  EXPECT_EQ(PixelOf(b->m_hWnd, 20, 15), mine);
}

}  // namespace
