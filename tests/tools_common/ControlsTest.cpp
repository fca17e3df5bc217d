// The grid's in-place edit, the check-box tree, the feedback record and dialog, and the
// K-line buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "CommonTestUtil.h"
#include "chartlib/data/DataProvider.h"
#include "core/tables/KLineRecord.h"
#include "tools/common/Advance.h"
#include "controls/lists/CheckTreeCtrl.h"
#include "tools/common/ColorListCtrl.h"
#include "tools/common/KPFloatWnd.h"
#include "controls/periphery/InPlaceEdit.h"
#include "tools/common/res/CommonIds.h"

namespace {

// A parent that records the end-edit records and the tree's click notifications.
class CRecordingParent : public CWnd {
 public:
  CRecordingParent() {
    CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400), nullptr, 0);
  }
  // The window has to go while this class is still whole: ~CWnd runs after the recorded members
  // are gone, too late for notifications sent during destruction.
  ~CRecordingParent() override { DestroyWindow(); }
  // A copy of the notification's contents, because the record it points to is only known to be
  // valid during the call.
  struct End {
    UINT id;
    int code, row, column;
    UINT mask;
    CString text;
    UINT key;
  };
  std::vector<End> ends;
  int clicks = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      // The header's code is unsigned while the end-edit code is negative, hence the cast.
      if (int(hdr->code) == CInPlaceEdit::kEndEditCode) {
        const auto* info = reinterpret_cast<const GV_DISPINFO*>(lParam);
        ends.push_back({UINT(hdr->idFrom), int(hdr->code), info->row, info->column, info->mask ? *info->mask : 0,
                        info->text, info->endKey});
      }
    }
    // The message still goes the normal way, which is how the tree's clicks get to OnNotify below.
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // A notification the control handled itself through reflection does not arrive here.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    if (CWnd::OnNotify(wParam, lParam, pResult)) return TRUE;
    if (reinterpret_cast<const NMHDR*>(lParam)->code == UINT(NM_CLICK)) ++clicks;
    return FALSE;
  }
};

// Row 4 and column 2 come back in the end record. No test deletes the edit; once it has ended,
// they look only at a saved window handle or the parent's records.
CInPlaceEdit* StartEdit(CWnd& parent, LPCSTR text, UINT first) {
  return new CInPlaceEdit(&parent, CRect(10, 10, 80, 30), 0, CInPlaceEdit::kEditId, 4, 2, text, first);
}

CString TextOf(CWnd* w) {
  CString s;
  w->GetWindowText(s);
  return s;
}

// A typed character replaces the text, Backspace removes its last character and Space selects all
// of it. The value 1, used for a click, and Enter leave the text with the caret at its end.
TEST(InPlaceEdit, StartsByTheKeyThatOpenedIt) {
  struct Case {
    UINT first;
    const char* text;
    int selStart, selEnd;
  } cases[] = {
      {'7', "7", 1, 1}, {1, "old", 3, 3}, {VK_RETURN, "old", 3, 3}, {VK_BACK, "ol", 2, 2}, {VK_SPACE, "old", 0, 3},
  };
  for (const Case& c : cases) {
    CRecordingParent parent;
    CInPlaceEdit* edit = StartEdit(parent, "old", c.first);
    ASSERT_TRUE(::IsWindow(edit->m_hWnd)) << c.first;
    EXPECT_EQ(TextOf(edit), CString(c.text)) << c.first;
    int start = -1, end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(start, c.selStart) << c.first;
    EXPECT_EQ(end, c.selEnd) << c.first;
    EXPECT_EQ(::GetFocus(), edit->m_hWnd) << c.first;
    parent.SetFocus();
    PumpUntilIdle();
    EXPECT_EQ(parent.ends.size(), 1u) << c.first << ": losing the focus ends the edit";
  }
}

TEST(InPlaceEdit, ArrowsMoveInAClickedEditAndEndATypedOne) {
  CRecordingParent parent;
  CInPlaceEdit* clicked = StartEdit(parent, "old", 1);
  // The handle is kept apart so that the window can still be asked for after the edit has ended.
  HWND hClicked = clicked->m_hWnd;
  clicked->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
  PumpUntilIdle();
  ASSERT_TRUE(::IsWindow(hClicked));
  int start = -1, end = -1;
  clicked->GetSel(start, end);
  EXPECT_EQ(start, 2) << "the caret moved inside the text";
  EXPECT_TRUE(parent.ends.empty());
  // Enter takes effect when the key is released, whereas the arrows and Escape are sent here as
  // key presses.
  clicked->SendMessage(WM_KEYUP, VK_RETURN, 0);
  PumpUntilIdle();
  EXPECT_FALSE(::IsWindow(hClicked)) << "Enter ends it and it goes";
  ASSERT_EQ(parent.ends.size(), 1u);
  EXPECT_EQ(parent.ends[0].key, UINT(VK_RETURN));

  CInPlaceEdit* typed = StartEdit(parent, "old", '5');
  // The edit was opened by typing, so an arrow ends it and is reported as the end key, which lets
  // a grid move on.
  typed->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  PumpUntilIdle();
  ASSERT_EQ(parent.ends.size(), 2u);
  const CRecordingParent::End& e = parent.ends[1];
  EXPECT_EQ(e.id, CInPlaceEdit::kEditId);
  EXPECT_EQ(e.code, -106);
  EXPECT_EQ(e.row, 4);
  EXPECT_EQ(e.column, 2);
  EXPECT_EQ(e.mask, 5u);
  EXPECT_EQ(e.text, CString("5"));
  EXPECT_EQ(e.key, UINT(VK_DOWN));
}

TEST(InPlaceEdit, EscapeReportsTheStartText) {
  CRecordingParent parent;
  CInPlaceEdit* edit = StartEdit(parent, "old", 'x');
  // The start text has now been replaced twice, by x and by this, and Escape must still report the
  // first one.
  edit->SetWindowText("changed");
  edit->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  PumpUntilIdle();
  ASSERT_EQ(parent.ends.size(), 1u);
  EXPECT_EQ(parent.ends[0].text, CString("old"));
  EXPECT_EQ(parent.ends[0].key, UINT(VK_ESCAPE));
}

// A tree of two roots: A with A1 (A1a, A1b) and A2, and B.
struct TreeFixture {
  // Declared before the tree so that it is destroyed after it; the child window goes before its
  // parent.
  CRecordingParent parent;
  CCheckTreeCtrl tree;
  HTREEITEM a, a1, a1a, a1b, a2, b;
  TreeFixture() {
    tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES,
                CRect(0, 0, 300, 280), &parent, 1589);
    a = tree.InsertItem("A");
    a1 = tree.InsertItem("A1", a);
    a1a = tree.InsertItem("A1a", a1);
    a1b = tree.InsertItem("A1b", a1);
    a2 = tree.InsertItem("A2", a);
    b = tree.InsertItem("B");
    // Both branches are opened because a hidden item has no row rectangle to click in.
    tree.Expand(a, TVE_EXPAND);
    tree.Expand(a1, TVE_EXPAND);
  }
  std::vector<BOOL> States() {
    return {tree.GetCheck(a), tree.GetCheck(a1), tree.GetCheck(a1a), tree.GetCheck(a1b), tree.GetCheck(a2),
            tree.GetCheck(b)};
  }
  // A point of the item's row with the given hit flag.
  CPoint PointWith(HTREEITEM item, UINT flag) {
    CRect row;
    tree.GetItemRect(item, &row, FALSE);
    // Walking along the middle of the row finds the box or label by hit test, independent of
    // indent and image sizes.
    for (int x = row.left; x < row.right; ++x) {
      UINT hit = 0;
      if (tree.HitTest(CPoint(x, row.CenterPoint().y), &hit) == item && (hit & flag)) return {x, row.CenterPoint().y};
    }
    ADD_FAILURE() << "no point with flag " << flag;
    // The failure is only recorded, so the caller goes on with the point 0,0.
    return {};
  }
  void Press(CPoint p) {
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    PumpUntilIdle();
  }
};

TEST(CheckTree, BoxesTickWholeSubtrees) {
  TreeFixture t;
  const std::vector<BOOL> none(6, FALSE);
  t.Press(t.PointWith(t.a, TVHT_ONITEMSTATEICON));
  EXPECT_EQ(t.States(), (std::vector<BOOL>{TRUE, TRUE, TRUE, TRUE, TRUE, FALSE})) << "every depth";
  EXPECT_EQ(t.parent.clicks, 0) << "a click on a box stays in the tree";
  t.Press(t.PointWith(t.a, TVHT_ONITEMSTATEICON));
  EXPECT_EQ(t.States(), none);

  // Ticks spread downwards only: A1 and A stay empty above a ticked leaf.
  t.Press(t.PointWith(t.a1b, TVHT_ONITEMSTATEICON));
  EXPECT_EQ(t.States(), (std::vector<BOOL>{FALSE, FALSE, FALSE, TRUE, FALSE, FALSE})) << "a leaf alone";

  t.Press(t.PointWith(t.a2, TVHT_ONITEMLABEL));
  EXPECT_EQ(t.States(), (std::vector<BOOL>{FALSE, FALSE, FALSE, TRUE, FALSE, FALSE})) << "a label changes no box";
  EXPECT_EQ(t.parent.clicks, 1) << "and reaches the parent";

  t.tree.SelectItem(t.a1);
  // A1 is empty while A1b is still ticked from before; Space ticks A1 with everything below it and
  // leaves A2 alone.
  t.tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(t.States(), (std::vector<BOOL>{FALSE, TRUE, TRUE, TRUE, FALSE, FALSE})) << "Space on the selection";
}

// The 16 characters and their NUL make 17 bytes, which take three blocks of 8. With the head of 20
// bytes that is 20 + 24 = 44; bytes 36 to 43 are the NUL and the padding.
TEST(Feedback, RecordCountsTheNulAndWholeBlocks) {
  const std::vector<BYTE> record = BuildFeedbackRecord("0123456789abcdef");
  ASSERT_EQ(record.size(), 44u);
  WORD type = 0;
  INT32 length = 0;
  SHORT blocks = 0;
  std::memcpy(&type, record.data(), 2);
  std::memcpy(&length, record.data() + 4, 4);
  std::memcpy(&blocks, record.data() + 16, 2);
  EXPECT_EQ(type, 0x0C14);
  EXPECT_EQ(length, 17);
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 20)), "0123456789abcdef");
  for (size_t i = 36; i < 44; ++i) EXPECT_EQ(record[i], 0) << i;
  EXPECT_TRUE(BuildFeedbackRecord("").empty());
}

class CSendingProvider : public CDataProvider {
 public:
  CRecordingParent frame;
  // The bytes are copied because the test reads them after the dialog has closed.
  std::vector<std::vector<BYTE>> sent;
  CWnd* GetProviderWindow() override { return &frame; }
  void SendRequest(const void* p, int n, int flags, int kind) override {
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(kind, 1);
    sent.emplace_back(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
  }
};

TEST(Feedback, DialogSendsTheKindTheTimeAndTheText) {
  // The dialog is not handed this object, so it has to exist before the dialog runs.
  CSendingProvider provider;
  CString afterSend;
  ScriptedOwner owner({[&](HWND dialog) {
    Press(dialog, IDOK);  // nothing typed: nothing sent
    Tick(dialog, IDC_ADVANCE_BUG);
    SetDlgItemText(dialog, IDC_ADVANCE_TEXT, "crash");
    Press(dialog, IDOK);
    afterSend = ItemText(dialog, IDC_ADVANCE_TEXT);
    Press(dialog, IDCANCEL);
  }});
  CAdvance dialog(CWnd::FromHandle(owner.hwnd()));
  dialog.m_strHeader = "HEAD";
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(provider.sent.size(), 1u);
  const std::string text(reinterpret_cast<const char*>(provider.sent[0].data() + 20));
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // beginning: header, then the chosen kind.
  EXPECT_EQ(text.rfind("HEAD\r\n" + Gbk("报告BUG") + "\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\ncrash\r\n\r\n\r\n\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find('/'), std::string::npos) << "the local time";
  EXPECT_TRUE(afterSend.IsEmpty()) << "the edit is cleared for more";
}

// Counts of zero or less give 0 and leave the buffer empty; a count that is already allocated
// reuses the array.
TEST(KLineBuffer, AllocAndFree) {
  KLineBuffer buffer;
  for (int n : {0, -5}) {
    EXPECT_EQ(buffer.Alloc(n), 0) << n;
    EXPECT_EQ(buffer.m_pData, nullptr);
    EXPECT_EQ(buffer.m_nCount, 0);
  }
  ASSERT_EQ(buffer.Alloc(3), 1);
  KLineRecord* first = buffer.m_pData;
  // The last record is marked to show that a repeated Alloc clears the array to its end.
  first[2].m_dwTime = 20240101;
  ASSERT_EQ(buffer.Alloc(3), 1);
  EXPECT_EQ(buffer.m_pData, first) << "the same count keeps the array";
  EXPECT_EQ(buffer.m_pData[2].m_dwTime, 0u) << "and clears it";
  buffer.Free();
  EXPECT_EQ(buffer.m_pData, nullptr);
  EXPECT_EQ(buffer.m_nCount, 0);
  // A second Free is allowed, since the first left a null pointer and a zero count.
  buffer.Free();
  EXPECT_EQ(buffer.m_nCount, 0);
}

TEST(ColorList, TakesTheListColourAndItsHeaderIsReplacedAndGiven) {
  // The colour is shared state that the list takes over when it is created, so it is set before
  // Create and put back to white at the end for other tests.
  ListBackgroundColor() = RGB(10, 20, 30);
  CRecordingParent parent;
  auto* list = new CColorListCtrl;
  ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &parent, 7));
  EXPECT_EQ(list->GetBkColor(), RGB(10, 20, 30));
  EXPECT_TRUE(list->GetExtendedStyle() & LVS_EX_FULLROWSELECT);
  EXPECT_TRUE(list->GetExtendedStyle() & LVS_EX_HEADERDRAGDROP);
  ASSERT_TRUE(list->SubclassHeader(3));
  ASSERT_NE(list->GetReplacedHeader(), nullptr);
  EXPECT_EQ(list->GetReplacedHeader()->m_nKind, 3);
  EXPECT_FALSE(list->SubclassHeader(4)) << "one replacement";
  // Destroying the window does not delete the list object: it is still asked for its header and
  // then deleted by hand.
  list->DestroyWindow();
  EXPECT_EQ(list->GetReplacedHeader(), nullptr) << "given back and deleted with the list";
  delete list;
  ListBackgroundColor() = RGB(255, 255, 255);
}

TEST(FloatFade, FadesInHoldsAndFadesOutAwayFromTheCursor) {
  FloatFade fade;
  int ticks = 0;
  while (fade.nAlpha < 255) {
    ASSERT_TRUE(fade.Step(FALSE));
    ++ticks;
  }
  // 25 steps of 10 reach 250, and the last one is shortened to 5 so that the value stops exactly
  // at 255.
  EXPECT_EQ(ticks, 26) << "by 10 to 250, then by 5";
  for (int i = 0; i < 20; ++i) fade.Step(FALSE);
  EXPECT_TRUE(fade.bFadingIn) << "holding: 20 ticks of 5 reach 100";
  // The twenty-first tick brings the hold count to 105, past the limit of 100. The value itself
  // stays at 255 and only falls from the next tick on.
  fade.Step(FALSE);
  EXPECT_FALSE(fade.bFadingIn) << "past 100 the fade-in ends";
  EXPECT_EQ(fade.nAlpha, 255);
  EXPECT_TRUE(fade.Step(FALSE));
  EXPECT_EQ(fade.nAlpha, 245);
  EXPECT_TRUE(fade.Step(TRUE));
  EXPECT_EQ(fade.nAlpha, 255) << "opaque under the cursor";
  ticks = 0;
  while (fade.Step(FALSE)) ++ticks;
  // From 255, 25 steps of 10 leave 5 and still return TRUE. The next one goes to zero or below and
  // returns FALSE, so it is not counted.
  EXPECT_EQ(ticks, 25);
  EXPECT_LE(fade.nAlpha, 0);
}

}  // namespace
