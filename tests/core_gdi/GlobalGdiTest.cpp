// The process-wide display resources: colours and slots, the light brush, the interface and
// vertical fonts, and fonts made by style.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/base/GlobalGdi.h"
#include "platform/platform.h"

namespace {

// The colours that a brush paints over an 8 x 8 square of a memory picture.
std::vector<COLORREF> Paint(HBRUSH brush) {
  // A new memory context holds a 1 x 1 monochrome bitmap, so a colour bitmap must be selected
  // before painted colours can be read back.
  HDC hdc = CreateCompatibleDC(nullptr);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 8;
  bmi.bmiHeader.biHeight = -8;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(hdc, bitmap);
  RECT all{0, 0, 8, 8};
  FillRect(hdc, &all, brush);
  std::vector<COLORREF> out;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) out.push_back(GetPixel(hdc, x, y));
  // The bitmap has to leave the context before it is deleted, because GDI does not delete a bitmap
  // that is still selected.
  SelectObject(hdc, old);
  DeleteObject(bitmap);
  DeleteDC(hdc);
  return out;
}

// At 32 bits the brush is one solid mix halfway between the two colours, rounded down: (0xC0 +
// 0xFF) / 2 = 447 / 2 = 223 = 0xDF. At 8 bits it is a checkerboard of both colours, unmixed.
TEST(GlobalGdi, LightBrushByColourDepth) {
  const COLORREF face = RGB(0xC0, 0xC0, 0xC0), highlight = RGB(0xFF, 0xFF, 0xFF);
  HBRUSH solid = CGlobalGdi::MakeLightBrush(32, face, highlight);
  for (COLORREF c : Paint(solid)) EXPECT_EQ(RGB(0xDF, 0xDF, 0xDF), c);
  DeleteObject(solid);

  HBRUSH checker = CGlobalGdi::MakeLightBrush(8, face, highlight);
  auto pixels = Paint(checker);
  DeleteObject(checker);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Neighbours always differ, and both colours are face and highlight.
      COLORREF c = pixels[y * 8 + x];
      EXPECT_TRUE(c == face || c == highlight) << x << "," << y;
      if (x > 0) {
        EXPECT_NE(c, pixels[y * 8 + x - 1]) << x << "," << y;
      }
      if (y > 0) {
        EXPECT_NE(c, pixels[(y - 1) * 8 + x]) << x << "," << y;
      }
    }
  }
}

// The charset decides the face: 134 keeps the menu font's own, while ANSI_CHARSET gets Tahoma in
// its place. The height of the first font and the italics of the second carry over.
TEST(GlobalGdi, InterfaceFontFromTheMenuFont) {
  LOGFONTA chinese{};
  chinese.lfHeight = -12;
  chinese.lfWeight = 400;
  chinese.lfCharSet = 134;
  std::strcpy(chinese.lfFaceName, "\xcb\xce\xcc\xe5");  // 宋体
  LOGFONTA lf = CGlobalGdi::InterfaceLogFont(chinese);
  EXPECT_STREQ("\xcb\xce\xcc\xe5", lf.lfFaceName);
  EXPECT_EQ(DEFAULT_CHARSET, lf.lfCharSet);
  EXPECT_EQ(-12, lf.lfHeight);

  LOGFONTA western = chinese;
  western.lfCharSet = ANSI_CHARSET;
  western.lfItalic = 1;
  std::strcpy(western.lfFaceName, "Segoe UI");
  lf = CGlobalGdi::InterfaceLogFont(western);
  EXPECT_STREQ("Tahoma", lf.lfFaceName);  // installed here
  EXPECT_EQ(1, lf.lfItalic);
}

TEST(GlobalGdi, ColoursSlotsAndFonts) {
  CGlobalGdi gdi;
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), gdi.m_clrBtnFace);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), gdi.m_clrHighlight);
  EXPECT_EQ(gdi.m_clrBtnFace, gdi.m_slots[0].colour);
  for (int i = 0; i < 8; ++i) {
    // Slot 0 starts with the button face; slots 1 to 7 start white.
    if (i > 0) {
      EXPECT_EQ(RGB(255, 255, 255), gdi.m_slots[i].colour) << i;
    }
    EXPECT_EQ(gdi.m_clrBtnText, gdi.m_slots[i].textColour) << i;
    EXPECT_NE(nullptr, gdi.m_slots[i].brush) << i;
  }
  LOGFONTA lf{};
  // One LOGFONTA serves all these fonts, so a failed GetObject must end the test; otherwise the
  // checks would read the font before it.
  ASSERT_TRUE(GetObject(gdi.m_hBoldFont, sizeof lf, &lf));
  EXPECT_EQ(FW_BOLD, lf.lfWeight);
  ASSERT_TRUE(GetObject(gdi.m_hUnderlineFont, sizeof lf, &lf));
  EXPECT_TRUE(lf.lfUnderline);
  ASSERT_TRUE(GetObject(gdi.m_hVerticalFont, sizeof lf, &lf));
  // Escapement counts tenths of a degree anticlockwise: 2700 is 270 degrees, text running
  // downwards, and the caption font's 900 is text running upwards.
  EXPECT_EQ(2700, lf.lfEscapement);
  EXPECT_STREQ("Arial", lf.lfFaceName);
  ASSERT_TRUE(GetObject(gdi.m_hVerticalCaptionFont, sizeof lf, &lf));
  EXPECT_EQ(900, lf.lfEscapement);
  EXPECT_GT(gdi.m_nTextHeight, 2);
  EXPECT_GT(gdi.m_nVerticalTextHeight, 2);
  EXPECT_FALSE(gdi.m_bOldNT);
  EXPECT_EQ(nullptr, gdi.m_pReserved);

  SetSlotBrush(&gdi.m_slots[3].brush, RGB(9, 8, 7));
  LOGBRUSH lb{};
  GetObject(gdi.m_slots[3].brush, sizeof lb, &lb);
  EXPECT_EQ(RGB(9, 8, 7), lb.lbColor);
  SetSlotBrush(nullptr, 0);  // nothing to do
}

TEST(GlobalGdi, FontsByStyle) {
  struct Case {
    const char* face;
    int height, flags;
    const char* expectedFace;
    LONG lfHeight, weight;
    BYTE italic, underline;
  } cases[] = {
      {nullptr, 30, 2, "\xcb\xce\xcc\xe5", -16, FW_NORMAL, 0, 0},
      {"", 30, 8, "\xcb\xce\xcc\xe5", -16, FW_NORMAL, 0, 0},
      {"Arial", 12, 14, "Arial", -12, FW_BOLD, 1, 1},
      {"Arial", 20, 4 | 1, "Arial", -20, FW_NORMAL, 1, 0},
  };
  // A null or empty face overrides the rest: height 30 comes out as -16 and the style flags have
  // no effect. With a face, the height is negated and the flags apply: 14 is 2 + 4 + 8 and gives
  // bold, italic and underline, while 4 | 1 gives italic alone.
  for (const auto& c : cases) {
    HFONT font = CreateFontByStyle(c.face, c.height, c.flags);
    ASSERT_NE(nullptr, font);
    LOGFONTA lf{};
    ASSERT_TRUE(GetObject(font, sizeof lf, &lf));
    EXPECT_STREQ(c.expectedFace, lf.lfFaceName);
    EXPECT_EQ(c.lfHeight, lf.lfHeight);
    EXPECT_EQ(c.weight, lf.lfWeight);
    EXPECT_EQ(c.italic, lf.lfItalic);
    EXPECT_EQ(c.underline, lf.lfUnderline);
    EXPECT_EQ(DEFAULT_CHARSET, lf.lfCharSet);
    DeleteObject(font);
  }
}

}  // namespace
