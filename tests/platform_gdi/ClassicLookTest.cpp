/*
 * Checks the classic window look drawn by DrawEdge, DrawFrameControl and DrawState. Expected
 * colours come from the system colour table at run time, turned into the canvas's pixel order, so
 * the tests fix which role each pixel plays and not its shade. Edges and boxes are probed at
 * chosen pixels, while marks and text are judged by counting pixels of one colour.
 */
#include "GdiFixture.h"

namespace {

using Look = GdiCanvas;

// A COLORREF keeps red in its low byte, but canvas pixels keep blue there, so the channels are
// swapped before comparing.
uint32_t Sys(int index) {
  COLORREF c = GetSysColor(index);
  return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

TEST_F(Look, DrawEdgeColoursAndCorners) {
  struct Case {
    const char* name;
    UINT edge, flags;
    int outerTopLeft, innerTopLeft, outerBottomRight, innerBottomRight;
  } cases[] = {
      {"raised", EDGE_RAISED, BF_RECT, COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW},
      {"raised soft", EDGE_RAISED, BF_RECT | BF_SOFT, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_3DDKSHADOW,
       COLOR_BTNSHADOW},
      {"sunken", EDGE_SUNKEN, BF_RECT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT},
      {"etched", EDGE_ETCHED, BF_RECT, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
  };
  for (const Case& c : cases) {
    Clear(0x123456);
    RECT rc{0, 0, 10, 8};
    // BF_MIDDLE fills the inside and BF_ADJUST shrinks rc by the two-pixel edge, so left goes from
    // 0 to 2 and bottom from 8 to 6.
    ASSERT_TRUE(DrawEdge(dc, &rc, c.edge, c.flags | BF_ADJUST | BF_MIDDLE)) << c.name;
    EXPECT_EQ(At(0, 0), Sys(c.outerTopLeft)) << c.name;
    EXPECT_EQ(At(1, 1), Sys(c.innerTopLeft)) << c.name;
    EXPECT_EQ(At(9, 7), Sys(c.outerBottomRight)) << c.name;
    EXPECT_EQ(At(8, 6), Sys(c.innerBottomRight)) << c.name;
    // The far corners belong to the bottom-right colour.
    EXPECT_EQ(At(9, 0), Sys(c.outerBottomRight)) << c.name;
    EXPECT_EQ(At(0, 7), Sys(c.outerBottomRight)) << c.name;
    EXPECT_EQ(At(4, 4), Sys(COLOR_BTNFACE)) << c.name;
    EXPECT_EQ(At(10, 4), 0x123456u) << c.name;
    EXPECT_EQ(rc.left, 2) << c.name;
    EXPECT_EQ(rc.bottom, 6) << c.name;
  }
  // Only the sides asked for are drawn.
  Clear(0x123456);
  RECT rc{0, 0, 10, 8};
  DrawEdge(dc, &rc, EDGE_SUNKEN, BF_BOTTOM);
  EXPECT_EQ(At(0, 0), 0x123456u);
  EXPECT_EQ(At(0, 7), Sys(COLOR_BTNHIGHLIGHT));
}

TEST_F(Look, CheckBoxShowsItsMark) {
  // Looks at x and y 4 to 12, leaving out the two-pixel border of the 13-pixel box.
  auto blackInside = [&]() {
    int n = 0;
    for (int y = 4; y < 13; ++y)
      for (int x = 4; x < 13; ++x) n += At(x, y) == 0;
    return n;
  };
  RECT rc{2, 2, 15, 15};
  DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONCHECK);
  EXPECT_EQ(blackInside(), 0);
  EXPECT_EQ(At(8, 8), Sys(COLOR_WINDOW));
  DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  EXPECT_GT(blackInside(), 10);
  // No black may remain from the mark drawn before, so the call must repaint the inside as well.
  DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE);
  EXPECT_EQ(blackInside(), 0);
  EXPECT_EQ(At(4, 4), Sys(COLOR_BTNFACE));  // an inactive box is grey inside
}

TEST_F(Look, DisabledStateIsEmbossed) {
  // Without antialiasing the glyph pixels have the exact system colours that Count looks for.
  HFONT f = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, f);
  Clear(Sys(COLOR_BTNFACE));
  const char* text = "Disabled";
  DrawState(dc, nullptr, nullptr, LPARAM(text), 0, 2, 2, 0, 0, DST_TEXT | DSS_DISABLED);
  EXPECT_GT(Count(Sys(COLOR_BTNSHADOW)), 20);
  EXPECT_GT(Count(Sys(COLOR_BTNHIGHLIGHT)), 20);
  EXPECT_EQ(Count(0), 0);
  Clear(Sys(COLOR_BTNFACE));
  DrawState(dc, nullptr, nullptr, LPARAM(text), 0, 2, 2, 0, 0, DST_TEXT | DSS_NORMAL);
  EXPECT_GT(Count(0), 20);
  SelectObject(dc, old);
  DeleteObject(f);
}

}  // namespace
