// The XP-look tool bar: placeholders in vertical and horizontal layouts, flat painting.
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "controls/bars/MenuXP.h"
#include "controls/bars/ToolBarXP.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Four coloured 16x16 images: red, green, blue, black.
HIMAGELIST MakeImages() {
  // The mask is needed for the white surround of each image to become transparent.
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 64, 16);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, 64, 16};
  FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  const COLORREF colors[4] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 200), RGB(0, 0, 0)};
  for (int i = 0; i < 4; ++i) {
    // Each square is 12x12 inside its 16x16 cell, leaving a border of 2: image 1 covers x from 18
    // to 29. The pixel checks in the painting test rely on these offsets.
    RECT r{i * 16 + 2, 2, i * 16 + 14, 14};
    HBRUSH b = CreateSolidBrush(colors[i]);
    FillRect(mem, &r, b);
    DeleteObject(b);
  }
  // The bitmap leaves the DC before the image list reads it. The list keeps its own copy, so the
  // bitmap can be deleted afterwards.
  SelectObject(mem, old);
  ImageList_AddMasked(list, bmp, RGB(255, 255, 255));
  DeleteObject(bmp), DeleteDC(mem), ReleaseDC(nullptr, screen);
  return list;
}

// A tool bar with four buttons, a plain separator at index 2 and the placeholder at index 3.
// Changing the order breaks the indices the tests use.
struct Bar {
  CHostWnd host;
  CToolBarXP bar;
  enum { kPlaceholder = 3 };
  Bar() {
    host.Make(100, 100, 400, 120);
    bar.Create(&host, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR);
    // An id of 0 makes a separator. The placeholder starts as an ordinary item with id 150 and is
    // changed below.
    const UINT ids[] = {101, 102, 0, 150, 103, 104};
    bar.SetButtons(ids, 6);
    // For a separator the last argument is its width in pixels, not an image index.
    bar.SetButtonInfo(kPlaceholder, 150, TBBS_SEPARATOR, 80);
    bar.SendMessage(TB_SETIMAGELIST, 0, LPARAM(MakeImages()));
    bar.SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    TBBUTTONINFO tbi{};
    tbi.cbSize = sizeof tbi;
    tbi.dwMask = TBIF_STYLE;
    tbi.fsStyle = BTNS_DROPDOWN;
    // The button is addressed by its command id, and the mask limits the change to the style. With
    // the extended style set above, the button also gets an arrow.
    bar.SendMessage(TB_SETBUTTONINFO, 104, LPARAM(&tbi));
    bar.SetWindowPos(nullptr, 0, 0, 380, 30, SWP_NOZORDER);
    PumpUntilIdle();
  }
  ~Bar() { ResetAll(); }
  // Takes the item's index, not its command id.
  CRect ItemRect(int i) {
    CRect rc;
    bar.SendMessage(TB_GETITEMRECT, WPARAM(i), LPARAM(&rc));
    return rc;
  }
};

TEST(ToolBarXP, PlaceholdersTakeNoRoomInAVerticalBar) {
  Bar b;
  DWORD size = DWORD(b.bar.SendMessage(TB_GETBUTTONSIZE));
  int cx = LOWORD(size), cy = HIWORD(size);
  CRect borders = b.bar.GetBorders();
  int bx = borders.left + borders.right, by = borders.top + borders.bottom;
  // Of the six items, four buttons add cy each, the separator adds 8 and the placeholder 0.
  CSize vert = b.bar.CalcDynamicLayout(-1, LM_VERTDOCK | LM_HORZ);
  EXPECT_EQ(vert, CSize(cx + bx, 4 * cy + 8 + by)) << "buttons and the plain separator only";
  EXPECT_EQ(b.ItemRect(Bar::kPlaceholder).Width(), 80);
  int all = 0;
  // The widths are summed item by item because the separators and the drop-down button need not be
  // cx wide.
  for (int i = 0; i < 6; ++i) all += b.ItemRect(i).Width();
  CSize horz = b.bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
  EXPECT_EQ(horz.cx, all + bx) << "the placeholder keeps its 80 pixels";
  TBBUTTON tb{};
  // Read after both layouts, so a hidden state left behind by either would show.
  b.bar.SendMessage(TB_GETBUTTON, Bar::kPlaceholder, LPARAM(&tb));
  EXPECT_FALSE(tb.fsState & TBSTATE_HIDDEN) << "outside a layout the state is the control's";
  EXPECT_FALSE(b.bar.LoadToolBar(64999)) << "no such bitmap";
}

TEST(ToolBarXP, PaintsHotCheckedAndDisabledButtonsFlat) {
  Bar b;
  b.bar.SendMessage(TB_ENABLEBUTTON, 102, FALSE);
  b.bar.SendMessage(TB_CHECKBUTTON, 103, TRUE);
  // The hot item is given by index, so 0 is button 101, while the two messages above take command
  // ids.
  b.bar.SendMessage(TB_SETHOTITEM, 0, 0);
  b.bar.Invalidate();
  PumpUntilIdle();
  ASSERT_TRUE(QSaveWindowImage(b.host.m_hWnd, OutputPath("toolbar_xp.png").c_str()));
  HWND h = b.bar.m_hWnd;
  COLORREF hilite = GetSysColor(COLOR_HIGHLIGHT);
  CRect hot = b.ItemRect(0), disabled = b.ItemRect(1), checked = b.ItemRect(4), sep = b.ItemRect(2);
  EXPECT_EQ(PixelOf(h, hot.left, hot.top + 5), hilite);
  EXPECT_EQ(PixelOf(h, hot.left + 1, hot.top + 1), AdjustColorHls(hilite, 70, -57));
  // The raised icon starts 2 pixels into the button, and image pixel (8, 8) lies inside the red
  // square.
  EXPECT_EQ(PixelOf(h, hot.left + 2 + 8, hot.top + 2 + 8), RGB(200, 0, 0)) << "the hot icon is lifted";
  // The shadow starts at 4, so its last coloured pixel is at 4 + 13 = 17. There the raised icon is
  // at its own pixel 15, in the transparent border, and leaves the shadow visible.
  EXPECT_EQ(PixelOf(h, hot.left + 4 + 13, hot.top + 4 + 13), AdjustColorHls(hilite, 50, -66)) << "over its shadow";
  // The icon's own green would show here if it were still drawn in colour.
  EXPECT_EQ(PixelOf(h, disabled.left + 3 + 8, disabled.top + 3 + 8),
            AdjustColorHls(GetSysColor(COLOR_BTNFACE), -27, 0)) << "only the grey shadow";
  EXPECT_EQ(PixelOf(h, checked.left + 1, checked.top + 1), AdjustColorHls(hilite, 80, -66));
  // The separator is two lines side by side, in two different shades of the button face.
  EXPECT_EQ(PixelOf(h, sep.CenterPoint().x - 1, sep.CenterPoint().y), AdjustColorHls(GetSysColor(COLOR_BTNFACE), -15, 0));
  EXPECT_EQ(PixelOf(h, sep.CenterPoint().x + 1, sep.CenterPoint().y), AdjustColorHls(GetSysColor(COLOR_BTNFACE), 20, 0));
}

}  // namespace
