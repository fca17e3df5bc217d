// The chart device context on a memory DC: what screen, colour printing and monochrome
// printing draw; and the panel display options.
#include "chartlib/display/ChartDC.h"
#include "ChartTestUtil.h"

using namespace charttest;

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kGrey = RGB(128, 128, 128);

class ChartDCTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateChartDCSubstitutes();
    ASSERT_TRUE(mem_.CreateCompatibleDC(nullptr));
    // A new memory DC holds a one-pixel monochrome bitmap. This one gives the tests 40 by 40
    // pixels and, at 32 bits, lets GetPixel return the exact RGB.
    ASSERT_TRUE(bitmap_.CreateBitmap(40, 40, 1, 32, nullptr));
    old_ = mem_.SelectObject(&bitmap_);
  }
  void TearDown() override {
    // The bitmap has to leave the DC before the two are destroyed, as GDI does not delete a bitmap
    // that is still selected.
    mem_.SelectObject(old_);
    DestroyChartDCSubstitutes();
  }
  // Fills through the plain DC, not through the CChartDC under test, so the backdrop is the same
  // in each output mode.
  void Clear(COLORREF c) {
    CRect all(0, 0, 40, 40);
    mem_.FillSolidRect(&all, c);
  }
  // The colour a pen of `colour` draws with.
  COLORREF PenPixel(CChartDC& dc, COLORREF colour) {
    // Grey is none of the expected colours, so a draw that does nothing fails the comparison.
    Clear(kGrey);
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc.SelectPen(&pen);
    dc.MoveTo(0, 5);
    dc.LineTo(30, 5);
    dc.SelectObject(old);
    // LineTo leaves out its end point: the line covers x 0 to 29 at y 5, and (10, 5) lies on it.
    return mem_.GetPixel(10, 5);
  }
  COLORREF BrushPixel(CChartDC& dc, COLORREF colour) {
    Clear(kGrey);
    CBrush brush(colour);
    CRect r(0, 0, 20, 20);
    dc.FillRect(&r, &brush);
    return mem_.GetPixel(10, 10);
  }
  // Selects the brush and paints with PATCOPY, where BrushPixel hands it to FillRect; the table
  // expects the same colour both ways.
  COLORREF SelectedBrushPixel(CChartDC& dc, COLORREF colour) {
    Clear(kGrey);
    CBrush brush(colour);
    CBrush* old = dc.SelectBrush(&brush);
    dc.PatBlt(0, 0, 20, 20, PATCOPY);
    dc.SelectObject(old);
    return mem_.GetPixel(10, 10);
  }
  COLORREF SolidPixel(CChartDC& dc, COLORREF colour) {
    Clear(kGrey);
    CRect r(0, 0, 20, 20);
    dc.FillSolidRect(&r, colour);
    return mem_.GetPixel(10, 10);
  }
  COLORREF RgnPixel(CChartDC& dc, COLORREF colour) {
    Clear(kGrey);
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, 20, 20);
    CBrush brush(colour);
    dc.FillRgn(&rgn, &brush);
    return mem_.GetPixel(10, 10);
  }

  CDC mem_;
  CBitmap bitmap_;
  CBitmap* old_ = nullptr;
};

TEST_F(ChartDCTest, WhatEachOutputDraws) {
  // Colour printing turns the white pen and white text black and the black fills white, but leaves
  // red and the black text background alone. Monochrome printing makes pens and text black, and
  // fills and the text background white.
  struct Case {
    const char* name;
    BOOL printing;
    int colourMode;
    COLORREF whitePen, redPen, blackBrush, redBrush, blackSolid, redSolid, redRgn, whiteText, redText, blackBack;
  } cases[] = {
      {"screen, black and white", FALSE, 0, kWhite, kRed, kBlack, kRed, kBlack, kRed, kRed, kWhite, kRed, kBlack},
      {"screen, colour", FALSE, 1, kWhite, kRed, kBlack, kRed, kBlack, kRed, kRed, kWhite, kRed, kBlack},
      {"colour printing", TRUE, 1, kBlack, kRed, kWhite, kRed, kWhite, kRed, kRed, kBlack, kRed, kBlack},
      {"monochrome printing", TRUE, 0, kBlack, kBlack, kWhite, kWhite, kWhite, kWhite, kWhite, kBlack, kBlack, kWhite},
  };
  for (const Case& c : cases) {
    // Set before the CChartDC is made, so it holds for the wrapper's whole life.
    mem_.m_bPrinting = c.printing;
    CChartDC dc(&mem_);
    // The two screen rows expect the same colours, so here the mode makes a difference only when
    // printing.
    dc.SetColorMode(c.colourMode);
    EXPECT_EQ(c.whitePen, PenPixel(dc, kWhite)) << c.name;
    EXPECT_EQ(c.redPen, PenPixel(dc, kRed)) << c.name;
    EXPECT_EQ(c.blackBrush, BrushPixel(dc, kBlack)) << c.name;
    EXPECT_EQ(c.blackBrush, SelectedBrushPixel(dc, kBlack)) << c.name;
    EXPECT_EQ(c.redBrush, BrushPixel(dc, kRed)) << c.name;
    EXPECT_EQ(c.redBrush, SelectedBrushPixel(dc, kRed)) << c.name;
    EXPECT_EQ(c.blackSolid, SolidPixel(dc, kBlack)) << c.name;
    EXPECT_EQ(c.redSolid, SolidPixel(dc, kRed)) << c.name;
    EXPECT_EQ(c.redRgn, RgnPixel(dc, kRed)) << c.name;
    dc.SetTextColor(kWhite);
    EXPECT_EQ(c.whiteText, mem_.GetTextColor()) << c.name;
    dc.SetTextColor(kRed);
    EXPECT_EQ(c.redText, mem_.GetTextColor()) << c.name;
    dc.SetBkColor(kBlack);
    EXPECT_EQ(c.blackBack, mem_.GetBkColor()) << c.name;
  }
  mem_.m_bPrinting = FALSE;
}

TEST_F(ChartDCTest, WithoutSubstitutesPensAndBrushesStay) {
  // With substitutes, the last table row turns red into a black pen and a white brush; with none
  // to swap in, red has to come out as red.
  DestroyChartDCSubstitutes();
  mem_.m_bPrinting = TRUE;
  CChartDC dc(&mem_);
  dc.SetColorMode(0);
  EXPECT_EQ(kRed, PenPixel(dc, kRed));
  EXPECT_EQ(kRed, BrushPixel(dc, kRed));
  mem_.m_bPrinting = FALSE;
  CreateChartDCSubstitutes();
  CreateChartDCSubstitutes();  // a second call keeps the first substitutes
}

TEST_F(ChartDCTest, ABorrowedDCOutlivesTheChartDC) {
  {
    CChartDC dc(&mem_);
    EXPECT_FALSE(dc.OwnsDC());
    EXPECT_EQ(mem_.m_hDC, dc.m_hDC);
  }
  EXPECT_EQ(kRed, SolidPixel(*std::make_unique<CChartDC>(&mem_), kRed));  // still usable
  auto owned = std::make_unique<CChartDC>();
  EXPECT_TRUE(owned->OwnsDC());
  EXPECT_EQ(1, owned->GetColorMode());
  ASSERT_TRUE(owned->CreateCompatibleDC(nullptr));
  owned.reset();  // deletes its own DC
}

TEST(DisplayOptionTest, CommandsToggleTheirPanelBits) {
  BYTE* bytes = GetPanelDisplayOptionBytes();
  bytes[0] = bytes[1] = 0;
  // The bits do not follow the command numbers: 40030 takes 0x10 of byte 0, between 40004 and
  // 40005, and 40032 takes 0x02 of byte 1.
  const struct {
    UINT command;
    int byte;
    BYTE bit;
  } cases[] = {{40001, 0, 0x01}, {40002, 0, 0x02}, {40003, 0, 0x04}, {40004, 0, 0x08}, {40030, 0, 0x10},
               {40005, 0, 0x20}, {40006, 0, 0x40}, {40007, 0, 0x80}, {40008, 1, 0x01}, {40032, 1, 0x02},
               {40034, 1, 0x04}, {40031, 1, 0x08}};
  for (const auto& c : cases) {
    EXPECT_EQ(0, GetDisplayOptionState(c.command, nullptr)) << c.command;
    SetDisplayOption(c.command, 3, nullptr);  // bit 0 of the value
    EXPECT_EQ(c.bit, bytes[c.byte]) << c.command;
    EXPECT_EQ(-1, GetDisplayOptionState(c.command, nullptr)) << c.command;
    // 2 is non-zero but has bit 0 clear, so it switches the option off, just as 3 switched it on.
    SetDisplayOption(c.command, 2, nullptr);
    EXPECT_EQ(0, bytes[0] | bytes[1]) << c.command;
  }
  bytes[0] = bytes[1] = 0xFF;
  // These commands have no bit in the two bytes: they report 0 with all bits set, and switching
  // them off must clear nothing.
  for (UINT command : {40009u, 40020u, 40029u, 40033u, 40035u}) {
    EXPECT_EQ(0, GetDisplayOptionState(command, nullptr)) << command;
    SetDisplayOption(command, 0, nullptr);
  }
  EXPECT_EQ(0xFF, bytes[0] & bytes[1]);
  TestView view;
  view.style = 0x800000;
  bytes[0] = bytes[1] = 0;
  // The bit of 40001 is clear, so the 1 comes from the view's style and differs from both 0 (off)
  // and -1 (on).
  EXPECT_EQ(1, GetDisplayOptionState(40001, &view));
}

}  // namespace
