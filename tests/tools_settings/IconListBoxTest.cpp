// The settings list: a click on a row's box edits the setting (the colour palette, the switch),
// the plain entries answer Enter, the view lists paint their background while empty, and a
// floating list goes away with its focus.
#include <algorithm>
#include <vector>

#include "SettingsTestUtil.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/display/OptionItem.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/display/PublicFonts.h"
#include "controls/buttons/DropColorPaletteControl.h"
#include "controls/buttons/DropColorPaletteWnd.h"
#include "chartlib/display/DisplayTemplates.h"
#include "tools/settings/IconListBox.h"

namespace {

// The window that holds the list: it reflects the list's notices and records what it is told.
class IconListHost : public CWnd {
 public:
  struct Notice {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Notice> notices;

  BOOL Make() {
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "host", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                    nullptr);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 1001 || message == g_nMsgCommData) notices.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class IconList : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_TRUE(host.Make());
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, CRect(0, 0, 300, 200), &host, 5));
  }
  void TearDown() override {
    list.DestroyWindow();
    host.DestroyWindow();
    SettingsTest::TearDown();
  }
  int Add(BYTE kind, BYTE subType, int id, DWORD value) {
    IconListItem item;
    item.kind = kind;
    item.subType = subType;
    item.id = id;
    item.value = value;
    item.text = " row ";
    return list.SetItemRecord(-1, item);
  }
  // A click as the mouse makes it, at an offset from the row's left edge.
  void ClickRow(int nRow, int dx) {
    CRect rc;
    list.GetItemRect(nRow, &rc);
    CPoint pt(rc.left + dx, rc.CenterPoint().y);
    CPoint screen = pt;
    list.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  }
  COLORREF RowPixel(int nRow, int dx, int dy) {
    list.Invalidate();
    list.UpdateWindow();
    CRect rc;
    list.GetItemRect(nRow, &rc);
    CClientDC dc(&list);
    return dc.GetPixel(rc.left + dx, rc.top + dy);
  }
  // A one-bit on/off option of the catalogue.
  const OptionItem* OneBitSwitch() {
    for (short id = 0; id < 10000; ++id)
      if (const OptionItem* p = data->FindKeyedEntry(id);
          p && p->id == id && p->kind == OptionItem::KIND_FLAG && p->key && !(p->key & (p->key - 1)))
        return p;
    return nullptr;
  }

  IconListHost host;
  CIconListBox list;
};

TEST_F(IconList, TheSwatchDropsThePaletteWithTheLineStyleOnlyForAPennedEntry) {
  ColorItem* pEntry = data->GetColorList()->GetAt(0);
  const ColorItem saved = *pEntry;
  struct Case {
    int penStyle;
    BOOL lineStyle;
  } cases[] = {{-1, FALSE}, {PS_DASH, TRUE}};
  for (const Case& c : cases) {
    pEntry->penStyle = c.penStyle;
    list.DeleteAllItems();
    Add(1, 0, pEntry->id, RGB(1, 1, 1));
    Add(1, 0, pEntry->id, pEntry->colour);
    host.notices.clear();
    ClickRow(0, 150);  // on the label: a selection, no palette
    if (&c == &cases[0]) {
      EXPECT_EQ(nullptr, list.GetColourPopup());
    }
    ASSERT_EQ(1u, host.notices.size());
    EXPECT_EQ(WPARAM(list.GetItemRecord(0)), host.notices[0].wParam) << "the owner hears of the row";
    ClickRow(1, 10);  // on the swatch
    ASSERT_NE(nullptr, list.GetColourPopup()) << c.penStyle;
    ASSERT_NE(nullptr, list.GetColourPopup()->GetPalette());
    EXPECT_EQ(c.lineStyle, list.GetColourPopup()->GetPalette()->IsLineStyleShown()) << c.penStyle;
  }
  // The palette's choice lands in the row and the display colour.
  EXPECT_EQ(1, list.SendMessage(WM_USER + 220, RGB(9, 8, 7), 0));
  EXPECT_EQ(RGB(9, 8, 7), pEntry->colour);
  EXPECT_EQ(RGB(9, 8, 7), COLORREF(list.GetItemRecord(1)->value));
  EXPECT_EQ(RGB(9, 8, 7), RowPixel(1, 30, 4)) << "the swatch shows it";
  EXPECT_EQ(1, list.SendMessage(WM_USER + 221, 0, 0));
  *pEntry = saved;
}

TEST_F(IconList, AColourForAnEntryThatIsNoDisplayColourStaysInItsRow) {
  // A day band's id is its position, not a colour id: the display colour of that id is kept.
  ColorItem* pFirst = data->GetColorList()->GetAt(0);
  const COLORREF before = pFirst->colour;
  list.SetCurSel(Add(CIconListBox::KIND_NO_BOX, 0, pFirst->id, RGB(1, 1, 1)));
  list.SendMessage(WM_USER + 1004, RGB(200, 100, 50), 0);
  EXPECT_EQ(RGB(200, 100, 50), COLORREF(list.GetItemRecord(0)->value));
  EXPECT_EQ(before, pFirst->colour);
}

TEST_F(IconList, ASwitchBoxShowsItsStateAndTwoClicksLeaveTheOptions) {
  const OptionItem* pFlag = OneBitSwitch();
  ASSERT_NE(nullptr, pFlag);
  const DWORD before = data->m_dwOptionFlags[0];
  data->ClearOptionBits(pFlag->key, 0);
  Add(8, CIconListBox::SUB_SWITCH, pFlag->id, 0);
  Add(8, CIconListBox::SUB_SWITCH, pFlag->id, 0);
  // The tick of the checked image runs through (6, 9) of the 16-pixel image; the box is inset by 1.
  EXPECT_EQ(RGB(255, 255, 255), RowPixel(0, 7, 10));
  ClickRow(1, 5);
  EXPECT_TRUE(data->m_dwOptionFlags[0] & pFlag->key);
  EXPECT_EQ(pFlag->key, list.GetItemRecord(1)->value);
  EXPECT_EQ(RGB(0, 0, 0), RowPixel(0, 7, 10)) << "the checked image";
  ClickRow(0, 5);
  EXPECT_FALSE(data->m_dwOptionFlags[0] & pFlag->key);
  EXPECT_EQ(0u, list.GetItemRecord(0)->value);
  ClickRow(1, 150);  // on the label: no change
  EXPECT_FALSE(data->m_dwOptionFlags[0] & pFlag->key);
  data->m_dwOptionFlags[0] = before;
}

TEST_F(IconList, EnterOnAnEntryWithAValueTellsTheOwnerAndADoubleClickIsEnter) {
  Add(CIconListBox::KIND_ENTRY, 0, 0, 0);
  Add(CIconListBox::KIND_ENTRY, 0, 0, 77);
  list.SetCurSel(0);
  host.notices.clear();
  list.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(host.notices.empty()) << "an entry without a value does nothing";
  list.SetCurSel(1);
  host.SendMessage(WM_COMMAND, MAKEWPARAM(5, LBN_DBLCLK), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
  ASSERT_EQ(1u, host.notices.size());
  EXPECT_EQ(g_nMsgCommData, host.notices[0].message);
  EXPECT_EQ(WPARAM(&list), host.notices[0].wParam);
  EXPECT_EQ(77, host.notices[0].lParam);
}

TEST_F(IconList, AnEmptyViewListPaintsTheDisplayBackground) {
  CIconListBox viewList;
  ASSERT_TRUE(viewList.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(0, 0, 80, 60), &host, 10136));
  viewList.Invalidate();
  viewList.UpdateWindow();
  CClientDC dc(&viewList);
  EXPECT_EQ(data->GetColorOf(4, RGB(1, 2, 3)), dc.GetPixel(40, 30));
  viewList.DestroyWindow();
}

// The page's view list measures its rows with the public list font, any other list with its
// own font.
TEST_F(IconList, TheViewListMeasuresItsRowsWithThePublicListFont) {
  CFont* pListFont = GetPublicListFont();
  ASSERT_NE(pListFont, nullptr);
  CFont big;
  ASSERT_TRUE(big.CreateFont(40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
  CIconListBox viewList, other;
  ASSERT_TRUE(viewList.Create(WS_CHILD | LBS_OWNERDRAWFIXED, CRect(0, 0, 80, 60), &host, 10136));
  ASSERT_TRUE(other.Create(WS_CHILD | LBS_OWNERDRAWFIXED, CRect(0, 0, 80, 60), &host, 6));
  viewList.SetFont(&big, FALSE);
  other.SetFont(&big, FALSE);
  MEASUREITEMSTRUCT viewRow{}, otherRow{};
  viewList.MeasureItem(&viewRow);
  other.MeasureItem(&otherRow);
  CClientDC dc(&viewList);
  CFont* pOld = dc.SelectObject(pListFont);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  dc.SelectObject(pOld);
  EXPECT_EQ(viewRow.itemHeight, UINT(std::max<int>(tm.tmHeight + tm.tmExternalLeading, 18)));
  EXPECT_GE(otherRow.itemHeight, 40u);
}

TEST_F(IconList, AFloatingListClosesWithItsFocusAndClearsTheFlag) {
  int nFloating = 0;
  auto* pFloating = new CIconListBox;
  const CRect rc(10, 10, 70, 110);
  ASSERT_TRUE(pFloating->CreatePopupList(&nFloating, WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, &rc, &host));
  EXPECT_EQ(1, nFloating);
  EXPECT_TRUE(pFloating->IsPopupMode());
  EXPECT_TRUE(pFloating->GetStyle() & WS_POPUP);
  EXPECT_FALSE(pFloating->GetStyle() & WS_CHILD);
  EXPECT_EQ(nullptr, ::GetParent(pFloating->GetSafeHwnd()));
  EXPECT_TRUE(pFloating->GetExStyle() & WS_EX_TOPMOST);
  pFloating->AddString("MACD");
  pFloating->SetCurSel(0);
  pFloating->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);  // ignored
  const HWND hFloating = pFloating->GetSafeHwnd();
  ASSERT_TRUE(::IsWindow(hFloating));
  pFloating->SetFocus();
  host.SetFocus();
  EXPECT_FALSE(::IsWindow(hFloating));
  EXPECT_EQ(0, nFloating) << "the object went with its window";

  // The program's floating list: one at a time, at the point, with its rows sorted.
  CStringArray rows;
  rows.Add("KDJ");
  rows.Add("BOLL");
  CIconListBox* pFirst = CIconListBox::ShowFloatingList(CPoint(120, 130), rows, &host);
  ASSERT_NE(nullptr, pFirst);
  const HWND hFirst = pFirst->GetSafeHwnd();
  CRect rcFirst;
  pFirst->GetWindowRect(&rcFirst);
  EXPECT_EQ(CPoint(120, 130), rcFirst.TopLeft());
  ASSERT_EQ(2, pFirst->GetCount());
  CString top;
  pFirst->GetText(0, top);
  EXPECT_EQ(CString("BOLL"), top);
  CIconListBox* pSecond = CIconListBox::ShowFloatingList(CPoint(20, 30), rows, &host);
  ASSERT_NE(nullptr, pSecond);
  EXPECT_FALSE(::IsWindow(hFirst)) << "the open one closed";
  EXPECT_EQ(pSecond, CIconListBox::GetFloatingList());
  pSecond->DestroyWindow();
  EXPECT_EQ(nullptr, CIconListBox::GetFloatingList());
}

}  // namespace
