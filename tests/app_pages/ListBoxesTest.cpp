// The shared list boxes: rows moved by drag and drop, and the index list that paints only its
// background while it is empty.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PageTestUtil.h"
#include "app/views/ListBoxes.h"
#include "chartlib/display/PublicData.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

class ListBoxes : public PageProgram {
 protected:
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
  for (const Case& c : cases) {
    list.Dropped(c.source, RowPoint(list, c.target));
    EXPECT_EQ(c.rows, Rows(list)) << c.source << "->" << c.target;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      EXPECT_EQ(DWORD_PTR(text[0]), list.GetItemData(i));  // the data went with its row
    }
  }
  EXPECT_EQ(0, list.GetCurSel());
}

TEST_F(ListBoxes, AnEmptyIndexListPaintsOnlyItsBackground) {
  CKPListBoxIndex list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(0, 0, 120, 90), m_pMain, 102));
  list.Invalidate(TRUE);
  list.UpdateWindow();
  CClientDC dc(&list);
  CPublicData* pData = GetPublicData();
  const COLORREF back = pData ? pData->GetColorOf(4, RGB(0, 0, 0)) : RGB(0, 0, 0);
  CRect rc;
  list.GetClientRect(&rc);
  for (CPoint pt : {CPoint(0, 0), rc.CenterPoint(), CPoint(rc.right - 1, rc.bottom - 1)}) EXPECT_EQ(back, dc.GetPixel(pt));

  BYTE record[256] = {};
  std::strcpy(reinterpret_cast<char*>(record) + 11, "600000");
  EXPECT_EQ(0, list.AddRecord(record));
  EXPECT_EQ(1, list.GetRecordCount());
  list.ClearRecords();
  EXPECT_EQ(0, list.GetCount());
  EXPECT_EQ(0, list.GetRecordCount());
}

}  // namespace
