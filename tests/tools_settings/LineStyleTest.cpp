// The line-style combo's drawing, the pen dialog of a display colour and the levels page of a
// line study.
#include <cstring>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "SettingsTestUtil.h"
#include "formula/values/ColorItem.h"
#include "tools/settings/LineStyleDialogs.h"
#include "tools/settings/res/SettingsIds.h"

namespace {

class LineStyleTest : public SettingsTest {};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Draws one item of a combo of the mode at (10, 10), 120 x 16, onto the owner's client area.
void DrawOne(HWND owner, CLineStyleCombo& combo, const LineStyleComboItem& item, UINT action, UINT state) {
  HDC dc = GetDC(owner);
  RECT rcClear{0, 0, 200, 60};
  FillRect(dc, &rcClear, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_COMBOBOX;
  dis.itemID = 0;
  dis.itemAction = action;
  dis.itemState = state;
  dis.hDC = dc;
  dis.rcItem = {10, 10, 130, 26};
  dis.itemData = reinterpret_cast<ULONG_PTR>(&item);
  combo.DrawItem(&dis);
  ReleaseDC(owner, dc);
}

TEST_F(LineStyleTest, ComboItemsDrawTheirSampleTextAndSelectionFrame) {
  ModalScript owner({});
  CLineStyleCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(300, 10, 400, 200),
                           CWnd::FromHandle(owner.hwnd()), 1));
  const HWND h = owner.hwnd();
  LineStyleComboItem item;

  // A width-3 bar, centred: rows 16-18 of the 10-26 item are black, 15 and 19 are not.
  combo.SetMode(CLineStyleCombo::MODE_WIDTH);
  item.value = 3;
  DrawOne(h, combo, item, ODA_DRAWENTIRE, 0);
  EXPECT_EQ(kBlack, PixelOf(h, 60, 16));
  EXPECT_EQ(kBlack, PixelOf(h, 60, 18));
  EXPECT_EQ(kWhite, PixelOf(h, 60, 15));
  EXPECT_EQ(kWhite, PixelOf(h, 60, 19));
  EXPECT_EQ(kBlack, PixelOf(h, 11, 18));    // from left + 1 ...
  EXPECT_EQ(kBlack, PixelOf(h, 127, 18));   // ... over the item width - 2
  EXPECT_EQ(kWhite, PixelOf(h, 10, 12));    // an unselected item has a white frame

  // A colour swatch inside the sample, one pixel in.
  combo.SetMode(CLineStyleCombo::MODE_COLOUR);
  item.value = RGB(0, 0, 255);
  DrawOne(h, combo, item, ODA_DRAWENTIRE, 0);
  EXPECT_EQ(RGB(0, 0, 255), PixelOf(h, 60, 18));
  EXPECT_EQ(RGB(0, 0, 255), PixelOf(h, 12, 12));
  EXPECT_EQ(kWhite, PixelOf(h, 11, 11));

  // A dotted line at mid height: black and white pixels alternate along it.
  combo.SetMode(CLineStyleCombo::MODE_STYLE);
  item.value = PS_DOT;
  DrawOne(h, combo, item, ODA_DRAWENTIRE, 0);
  int black = 0, white = 0;
  for (int x = 20; x < 100; ++x) (PixelOf(h, x, 18) == kBlack ? black : white)++;
  EXPECT_GT(black, 10);
  EXPECT_GT(white, 10);
  EXPECT_EQ(kWhite, PixelOf(h, 60, 15));

  // With a text the sample is a square (item height - 2) and the text starts one item height in.
  combo.SetMode(CLineStyleCombo::MODE_COLOUR);
  item.value = RGB(255, 0, 0);
  std::strcpy(item.text, "\xBA\xEC\xC9\xAB");  // 红色
  DrawOne(h, combo, item, ODA_DRAWENTIRE, 0);
  EXPECT_EQ(RGB(255, 0, 0), PixelOf(h, 15, 18));
  EXPECT_EQ(kWhite, PixelOf(h, 30, 18));  // past the square, before the text
  int inked = 0;
  for (int x = 26; x < 128; ++x)
    for (int y = 11; y < 25; ++y) inked += PixelOf(h, x, y) == kBlack;
  EXPECT_GT(inked, 5);

  // The selected item is framed in its colour; losing the selection frames it white again.
  DrawOne(h, combo, item, ODA_SELECT, ODS_SELECTED);
  EXPECT_EQ(CLineStyleCombo::kSelectionFrame, PixelOf(h, 10, 10));
  EXPECT_EQ(CLineStyleCombo::kSelectionFrame, PixelOf(h, 129, 25));
  DrawOne(h, combo, item, ODA_SELECT, 0);
  EXPECT_EQ(kWhite, PixelOf(h, 10, 10));
  combo.DestroyWindow();
}

TEST_F(LineStyleTest, PenDialogSelectsTheItemsPenAndKeepsAWidthItDoesNotList) {
  struct Case {
    int width, style;
    int pickWidth;  // the width index chosen before OK, -1 none
    int wantWidth, wantStyle;
  } cases[] = {
      {0, PS_DASH, -1, 0, PS_DASH},     // width 0 selects nothing and stays 0
      {3, PS_DOT, -1, 3, PS_DOT},       // listed values are selected and kept
      {2, PS_SOLID, 4, 5, PS_SOLID},    // a chosen width is stored
  };
  for (const Case& c : cases) {
    ColorItem item(5, RGB(1, 2, 3), "line", c.style, c.width);
    ModalScript owner({[&](HWND dialog) {
      auto* pDialog = static_cast<CDlgSetLineStyle*>(CWnd::FromHandlePermanent(dialog));
      ASSERT_NE(nullptr, pDialog);
      EXPECT_EQ(c.width >= 1 && c.width <= 7 ? c.width - 1 : -1, pDialog->m_WidthCombo.GetCurSel());
      EXPECT_EQ(7, pDialog->m_WidthCombo.GetCount());
      DWORD style = 99;
      EXPECT_TRUE(pDialog->m_StyleCombo.GetSelectedValue(style));
      EXPECT_EQ(DWORD(c.style), style);
      if (c.pickWidth >= 0) pDialog->m_WidthCombo.SetCurSel(c.pickWidth);
      ClickButton(dialog, IDOK);
    }});
    CDlgSetLineStyle dialog(&item, CWnd::FromHandle(owner.hwnd()));
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(c.wantWidth, item.penWidth) << c.width;
    EXPECT_EQ(c.wantStyle, item.penStyle) << c.width;
  }
}

TEST_F(LineStyleTest, PagesHandOverTheirPenAndTheLevelsAboveZero) {
  CLineStylePage stylePage;
  stylePage.SetStyle({PS_DASH, 3, 77, RGB(0, 0, 255)});
  stylePage.m_bExtensionEnabled = 0;
  CLineStatPage statPage;
  statPage.m_Levels[1] = 0.25;
  BOOL applied = TRUE;
  ModalScript owner({[&](HWND) {
                       // The page's pen is selected; the extension is off.
                       EXPECT_EQ(2, stylePage.m_WidthCombo.GetCurSel());
                       EXPECT_EQ(1, stylePage.m_ColourCombo.GetCurSel());  // 蓝色
                       EXPECT_FALSE(stylePage.GetDlgItem(IDC_LINE_EXTEND_LEFT)->IsWindowEnabled());
                       stylePage.m_ColourCombo.SetCurSel(5);  // 红色
                       EXPECT_TRUE(stylePage.OnApply());
                       EXPECT_EQ(RGB(255, 0, 0), stylePage.GetStyle().colour);
                       EXPECT_EQ(77, stylePage.GetStyle().reserved);
                       stylePage.m_StyleCombo.SetCurSel(-1);
                       applied = stylePage.OnApply();  // refused without a style
                       stylePage.m_StyleCombo.SetCurSel(0);
                     },
                     [&](HWND dialog) {
                       auto* pSheet = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(dialog));
                       pSheet->SetActivePage(1);
                     },
                     [&](HWND) {
                       EXPECT_EQ(BST_CHECKED, statPage.IsDlgButtonChecked(IDC_LEVEL_CHECK_FIRST + 1));
                       EXPECT_FALSE(statPage.GetDlgItem(IDC_LEVEL_EDIT_FIRST)->IsWindowEnabled());
                       statPage.SetDlgItemText(IDC_LEVEL_EDIT_FIRST, "0.5");
                       statPage.SetDlgItemText(IDC_LEVEL_EDIT_FIRST + 1, "0");
                       statPage.SetDlgItemText(IDC_LEVEL_EDIT_FIRST + 2, "1.5");
                       statPage.SetDlgItemText(IDC_LEVEL_EDIT_FIRST + 3, "-3");
                       statPage.SetDlgItemText(IDC_LEVEL_EDIT_FIRST + 4, "abc");
                       statPage.OnApply();
                     },
                     [](HWND dialog) { ClickButton(dialog, IDCANCEL); }});
  CPropertySheet sheet("props", CWnd::FromHandle(owner.hwnd()));
  sheet.AddPage(&stylePage);
  sheet.AddPage(&statPage);
  sheet.DoModal();
  EXPECT_FALSE(applied);
  EXPECT_EQ(-0.0 + 0, statPage.m_Levels[3]);  // a negative level is stored as 0
  double levels[12] = {};
  ASSERT_EQ(2, statPage.GetActiveLevels(levels, 12));
  EXPECT_EQ(0.5, levels[0]);
  EXPECT_EQ(1.5, levels[1]);
}

}  // namespace
