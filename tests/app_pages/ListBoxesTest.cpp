// The shared list boxes: rows moved by drag and drop and what their owner hears, the index list
// that paints only its background while it is empty, and the tab bar's list of index rows whose
// double click picks the row for the bar's parent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PageTestUtil.h"
#include "core/base/RegisteredMessages.h"
#include "reports/tables/ListBoxes.h"
#include "tools/common/ItemDragListBox.h"
#include "reports/tables/QevCoolTab.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/display/PublicFonts.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Each case builds its list on the program's main window or on a host window of its own, and uses
// these helpers to read the row order and to aim the mouse at a row.
class ListBoxes : public PageProgram {
 protected:
  // Texts from top to bottom. The list needs its strings kept (LBS_HASSTRINGS), since an
  // owner-drawn list without that style answers a text request with the item data.
  std::vector<std::string> Rows(CListBox& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      rows.emplace_back(text);
    }
    return rows;
  }
  // The screen point in the middle of a row.
  static CPoint RowPoint(CListBox& list, int nRow) {
    // LB_GETITEMRECT answers in the list's client coordinates. The centre is turned into a screen
    // point because Dropped takes one; callers that send mouse messages turn it back with
    // ScreenToClient.
    CRect rc;
    list.SendMessage(LB_GETITEMRECT, WPARAM(nRow), reinterpret_cast<LPARAM>(&rc));
    CPoint pt = rc.CenterPoint();
    list.ClientToScreen(&pt);
    return pt;
  }
};

TEST_F(ListBoxes, ADroppedRowMovesUnlessItLandsWhereItIs) {
  CItemDragListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS | LBS_NOTIFY, CRect(10, 10, 200, 200), m_pMain, 101));
  // Each row carries its own letter as item data ('a' is 97), so a row that moved without its data
  // shows up in the check after the drop.
  for (const char* text : {"a", "b", "c", "d"}) list.SetItemData(list.AddString(text), DWORD_PTR(text[0]));
  struct Case {
    int source, target;
    std::vector<std::string> rows;
  } cases[] = {
      {0, 1, {"a", "b", "c", "d"}},  // on the next row: unchanged
      {2, 2, {"a", "b", "c", "d"}},  // on itself
      {0, 3, {"b", "c", "a", "d"}},  // before the row dropped on
      {3, 0, {"d", "b", "c", "a"}},
  };
  // The cases share one list, so each starts from the order the last one left. Dropping row 0 on
  // row 3 takes a out of a b c d and puts it before d, giving b c a d; dropping row 3 on row 0
  // then puts d before b, giving d b c a.
  for (const Case& c : cases) {
    list.Dropped(c.source, RowPoint(list, c.target));
    EXPECT_EQ(c.rows, Rows(list)) << c.source << "->" << c.target;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      EXPECT_EQ(DWORD_PTR(text[0]), list.GetItemData(i));  // the data went with its row
    }
  }
  // The last drop brought d to row 0, and the selection is on that row.
  EXPECT_EQ(0, list.GetCurSel());
}

TEST_F(ListBoxes, AnEmptyIndexListPaintsOnlyItsBackground) {
  CKPListBoxIndex list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(0, 0, 120, 90), m_pMain, 102));
  list.Invalidate(TRUE);
  // Paints at once, so that the pixels read below are already drawn.
  list.UpdateWindow();
  CClientDC dc(&list);
  CPublicData* pData = GetPublicData();
  // Black stands in both when there is no public data and as the default handed to the colour
  // lookup.
  const COLORREF back = pData ? pData->GetColorOf(4, RGB(0, 0, 0)) : RGB(0, 0, 0);
  CRect rc;
  list.GetClientRect(&rc);
  // Two opposite corners and the centre; right and bottom lie just outside the client area, hence
  // the minus one.
  for (CPoint pt : {CPoint(0, 0), rc.CenterPoint(), CPoint(rc.right - 1, rc.bottom - 1)}) EXPECT_EQ(back, dc.GetPixel(pt));

  // The zero fill keeps everything around the text blank. The six digits and their terminator take
  // bytes 11 to 17.
  BYTE record[256] = {};
  std::strcpy(reinterpret_cast<char*>(record) + 11, "600000");
  EXPECT_EQ(0, list.AddRecord(record));
  EXPECT_EQ(1, list.GetRecordCount());
  // Rows and records are counted separately, so both counts must fall to zero.
  list.ClearRecords();
  EXPECT_EQ(0, list.GetCount());
  EXPECT_EQ(0, list.GetRecordCount());
}

// The index list's rows are as high as the public list font asks, whatever font the list has.
TEST_F(ListBoxes, IndexRowsFollowThePublicListFont) {
  CKPListBoxIndex list;
  ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED, CRect(0, 0, 120, 90), m_pMain, 103));
  CFont big;
  ASSERT_TRUE(big.CreateFont(40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
  // A font far from the public one, so that a row height taken from the list's own font would fail
  // the comparison.
  list.SetFont(&big, FALSE);
  CPublicData* pData = GetPublicData();
  ASSERT_NE(pData, nullptr);
  // The catalogue is loaded only if the colour list is still empty, before the public list font is
  // asked for.
  if (pData->GetColorList()->GetSize() == 0) pData->LoadOptionCatalogue();
  ASSERT_NE(GetPublicListFont(), nullptr);
  CClientDC dc(&list);
  CFont* pOld = dc.SelectObject(GetPublicListFont());
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  // The old font goes back in once the metrics are read, so the public font is not left selected
  // in this DC.
  dc.SelectObject(pOld);
  MEASUREITEMSTRUCT row{};
  list.MeasureItem(&row);
  // With a text height of 16 and an external leading of 1, for example, a row is 16 + 4 * 1 = 20
  // high.
  EXPECT_EQ(row.itemHeight, UINT(tm.tmHeight + 4 * tm.tmExternalLeading));
}

// A dialog-like window that holds drag lists and records their notices.
class DragListHost : public CWnd, public CItemDragListOwner {
 public:
  std::vector<std::string> heard;
  void OnDragListLeaving(CItemDragListBox*, int nOldIndex) override { heard.push_back("leave " + std::to_string(nOldIndex)); }
  void OnDragListChosen(CItemDragListBox*, LPCSTR lpszText) override { heard.push_back("chosen '" + std::string(lpszText) + "'"); }
};

TEST_F(ListBoxes, TheOwnerHearsOfALeftRowInMode2AndOfAChoiceInModes1And3) {
  DragListHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  CItemDragListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS | LBS_NOTIFY, CRect(10, 10, 200, 200), &host, 103));
  for (const char* text : {"a", "b", "c"}) list.AddString(text);
  // Sends the given button message to the middle of a row and then the release, so that no press
  // is still open when the next case begins.
  auto press = [&](UINT message, int nRow) {
    CPoint pt = RowPoint(list, nRow);
    list.ScreenToClient(&pt);
    list.SendMessage(message, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  };
  struct Case {
    BYTE mode;
    UINT message;
    int row;
    std::vector<std::string> heard;
  } cases[] = {
      {2, WM_LBUTTONDOWN, 1, {"leave 0"}},  // another row: the selected one is left
      {2, WM_LBUTTONDOWN, 0, {}},           // the selected row itself
      {2, WM_LBUTTONDBLCLK, 0, {}},
      {1, WM_LBUTTONDOWN, 1, {}},
      {1, WM_LBUTTONDBLCLK, 0, {"chosen ''"}},
      {3, WM_LBUTTONDBLCLK, 0, {"chosen ''"}},
  };
  for (const Case& c : cases) {
    // Row 0 is selected before each press, which is why the notice for a press on row 1 in mode 2
    // reads "leave 0".
    list.SetCurSel(0);
    list.SetMode(c.mode);
    // Cleared after the selection and mode are set, so only what the press causes is compared.
    host.heard.clear();
    press(c.message, c.row);
    // The mode is a BYTE and would print as a character without the cast.
    EXPECT_EQ(c.heard, host.heard) << int(c.mode) << " " << c.message << " row " << c.row;
  }
  list.DestroyWindow();
  host.DestroyWindow();
}

// The window that holds a tab bar in list mode: it records the bar's tab-change notices.
class TabListHost : public CWnd {
 public:
  // The wParam of each notice with a copy of the structure its lParam points to.
  std::vector<std::pair<WPARAM, CoolTabNotice>> notices;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The message number is registered at run time, so it is compared here as a variable. The
    // notice is copied during the call, as the pointer need not outlive it, and the message still
    // goes on to the base class.
    if (message == g_nMsgTabChangeActive && lParam) notices.emplace_back(wParam, *reinterpret_cast<CoolTabNotice*>(lParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(ListBoxes, ATabBarInListModeKeepsItsRowsAsIndexRecordsAndADoubleClickPicksOne) {
  TabListHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  CQevCoolTab bar(COOLTAB_LISTBOX);
  ASSERT_TRUE(bar.Create(&host, WS_CHILD | WS_VISIBLE, 104));
  bar.MoveWindow(0, 0, 200, 200);
  ASSERT_TRUE(bar.IsListBoxMode());
  // The cast proves that the bar made an index list, whose record count can then be checked
  // against the bar's items.
  auto* pList = dynamic_cast<CKPListBoxIndex*>(bar.GetListBox());
  ASSERT_NE(nullptr, pList);
  EXPECT_EQ(0, bar.InsertItem(COOLTAB_TEXT | COOLTAB_PARAM, -1, "Info", -1, 0x1001, 0));
  EXPECT_EQ(1, bar.InsertItem(COOLTAB_TEXT | COOLTAB_PARAM, -1, "Formulas", -1, 0x1002, 0));
  EXPECT_EQ(2, pList->GetRecordCount());
  EXPECT_EQ(DWORD_PTR(0x1002), bar.GetItemData(1));
  EXPECT_EQ(CString("Formulas"), bar.GetItemText(1));
  EXPECT_EQ(1, bar.FindItemByData(0x1002));

  // The order in which Windows reports a double click: press, release, then the double click. All
  // of it together must bring exactly one notice, with row 1 in wParam.
  CPoint pt = RowPoint(*pList, 1);
  pList->ScreenToClient(&pt);
  pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  pList->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  pList->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  ASSERT_EQ(1u, host.notices.size());
  EXPECT_EQ(1u, host.notices[0].first);
  EXPECT_EQ(-1, host.notices[0].second.code);
  EXPECT_EQ(&bar, host.notices[0].second.pBar);

  bar.DeleteAllItems();
  EXPECT_EQ(0, bar.GetItemCount());
  EXPECT_EQ(0, pList->GetRecordCount()) << "the records went with the rows";
  // The bar is destroyed before the host, which is its parent and receives its notices.
  bar.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace
