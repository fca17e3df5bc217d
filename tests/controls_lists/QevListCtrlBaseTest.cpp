// The list control base: reports per list kind, check lists, and the shortening of texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CtlTestUtil.h"
#include "chartlib/res/resource.h"
#include "controls/lists/QevListCtrlBase.h"
#include "controls/res/resource.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "core/base/ComponentRecords.h"

namespace {

struct Report {
  HWND to;
  UINT message;
  WPARAM wParam;
  std::string text;  // the string object's text, when the report carries one
  LPARAM lParam;
  POINT point{};  // the cursor position that a drag's report points to
};

// A framework window that records the list's reports (and reflects its notifications).
class CRecorder : public CWnd {
 public:
  std::vector<Report>* log = nullptr;
  bool textReports = true;
  bool recordForwarded = false;  // also keys, characters and right clicks passed on by the list
  std::function<void(const Report&)> onReport;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CQevListCtrlBase::kReportMessage || message == CQevListCtrlBase::DragDataMessage()) {
      Report r{m_hWnd, message, wParam, "", lParam};
      const bool carriesText = message == CQevListCtrlBase::kReportMessage && lParam > 0x10000 && textReports;
      if (carriesText) r.text = static_cast<LPCSTR>(*reinterpret_cast<CString*>(lParam));
      // A drag's moves and drop (wParam 0 and 1) point to the cursor's position, the others to an item.
      if (message == CQevListCtrlBase::DragDataMessage() && wParam <= 1 && lParam)
        r.point = *reinterpret_cast<const POINT*>(lParam);
      else if (message == CQevListCtrlBase::DragDataMessage() && lParam > 0x10000)
        r.text = std::to_string(reinterpret_cast<LVITEM*>(lParam)->iImage);
      log->push_back(r);
      if (onReport) onReport(r);
      return 0;
    }
    if (recordForwarded && (message == WM_KEYDOWN || message == WM_CHAR || message == WM_RBUTTONUP)) {
      log->push_back(Report{m_hWnd, message, wParam, "", lParam});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grand.log = parent.log = &reports;
    ASSERT_TRUE(grand.CreateEx(0, AfxRegisterWndClass(0), "grand", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 500, 400,
                               nullptr, nullptr));
    ASSERT_TRUE(parent.Create(AfxRegisterWndClass(0), "parent", WS_CHILD | WS_VISIBLE, CRect(0, 0, 480, 380), &grand, 1));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 300), &parent, 2));
    list.InsertColumn(0, "name", LVCFMT_LEFT, 150);
    list.InsertColumn(1, "code", LVCFMT_LEFT, 100);
    const char* names[] = {"alpha", "beta", "gamma"};
    for (int i = 0; i < 3; ++i) {
      list.InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE, i, names[i], 0, 0, 0, 0x10000 * 5 + 100 + i);
      list.SetItemText(i, 1, "x");
    }
    reports.clear();
  }
  void TearDown() override {
    grand.DestroyWindow();
    ResetAll();
  }
  int ImageOf(int item) {
    LVITEM lv{};
    lv.mask = LVIF_IMAGE;
    lv.iItem = item;
    list.GetItem(&lv);
    return lv.iImage;
  }
  std::vector<Report> reports;
  CRecorder grand, parent;
  CQevListCtrlBase list;
};

TEST_F(ListTest, SelectionReportsByKind) {
  const struct {
    BYTE kind;
    bool toGrand;
    size_t count;
    WPARAM wParam;
    const char* text;
    LPARAM data;
  } cases[] = {
      {17, true, 1, 17, "", 0x50000 + 101},
      {21, false, 1, 21, "", 0x50000 + 101},
      {2, false, 0, 0, "", 0},
      {22, false, 0, 0, "", 0},
      {4, false, 1, MAKEWPARAM(4, 101), "beta", 0},
      {8, false, 1, MAKEWPARAM(8, 101), "beta", 0},
      {1, false, 1, 1, "beta", 0},
  };
  for (const auto& c : cases) {
    list.SetStyleType(c.kind);
    list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    parent.textReports = c.data == 0;
    grand.textReports = false;
    reports.clear();
    // Focus alone, then selection alone, report nothing; the combined state does.
    list.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    list.SetItemState(1, 0, LVIS_FOCUSED);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(1, 0, LVIS_SELECTED);
    EXPECT_TRUE(reports.empty()) << int(c.kind);
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_EQ(reports.size(), c.count) << int(c.kind);
    if (!c.count) continue;
    EXPECT_EQ(reports[0].to, c.toGrand ? grand.m_hWnd : parent.m_hWnd);
    EXPECT_EQ(reports[0].wParam, c.wParam) << int(c.kind);
    if (c.data) EXPECT_EQ(reports[0].lParam, c.data);
    else EXPECT_EQ(reports[0].text, c.text);
  }
}

TEST_F(ListTest, DoubleClickReportsByKind) {
  const struct {
    BYTE kind;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;  // -1: a string object with "gamma"
  } cases[] = {
      {1, CQevListCtrlBase::kReportMessage, 515, 10},  {2, CQevListCtrlBase::kReportMessage, 2, 0x50000 + 102},
      {16, CQevListCtrlBase::kReportMessage, 515, -1}, {22, CQevListCtrlBase::kReportMessage, 22, 0x50000 + 102},
      {23, CQevListCtrlBase::kReportMessage, 23, 0},   {18, CQevListCtrlBase::DragDataMessage(), 515, -2},
  };
  for (const auto& c : cases) {
    list.SetStyleType(c.kind);
    list.SetSelectionMark(2);
    parent.textReports = c.lParam == -1;
    reports.clear();
    list.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(300, 290));
    ASSERT_FALSE(reports.empty()) << int(c.kind);
    const Report& r = reports.back();
    EXPECT_EQ(r.message, c.message) << int(c.kind);
    EXPECT_EQ(r.wParam, c.wParam) << int(c.kind);
    if (c.lParam == -1) {
      EXPECT_EQ(r.text, "gamma");
    } else if (c.lParam >= 0) {
      EXPECT_EQ(r.lParam, c.lParam) << int(c.kind);
    }
  }
}

// A click reports itself; kind 20 passes keys and right clicks to the grandparent and characters
// to the main window without handling them; other kinds handle them as a list does.
TEST_F(ListTest, ClicksKeysCharactersAndRightClicksByKind) {
  CWinApp app("ListTest");
  app.m_pMainWnd = &grand;
  grand.recordForwarded = parent.recordForwarded = true;
  grand.textReports = parent.textReports = false;  // the selection reports of these kinds carry no text
  enum Where { kNone, kGrand, kParent };
  const struct {
    const char* name;
    BYTE kind;
    UINT message;
    WPARAM wParam;
    Where to;
    UINT got;        // the message that arrives there
    WPARAM gotWParam;
    LPARAM gotLParam;  // -1: the grandparent's object, -2: the list's object
    bool listMoves;  // the list handled the key: the selection went down a row
  } cases[] = {
      {"click", 1, WM_LBUTTONDOWN, 0, kParent, CQevListCtrlBase::kReportMessage, 24, 0, false},
      {"key, kind 20", 20, WM_KEYDOWN, VK_DOWN, kGrand, WM_KEYDOWN, VK_DOWN, -1, false},
      {"key, kind 1", 1, WM_KEYDOWN, VK_DOWN, kNone, 0, 0, 0, true},
      {"key, kind 21 outside a view", 21, WM_KEYDOWN, VK_DOWN, kNone, 0, 0, 0, true},
      {"character, kind 20", 20, WM_CHAR, 'x', kGrand, WM_CHAR, 'x', -2, false},
      {"right click, kind 20", 20, WM_RBUTTONDOWN, 0, kGrand, WM_RBUTTONUP, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.SetStyleType(c.kind);
    list.SetFocus();
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetSelectionMark(0);
    reports.clear();
    CRect row;
    list.GetItemRect(2, &row, LVIR_LABEL);
    const LPARAM at = c.message == WM_KEYDOWN || c.message == WM_CHAR ? 1 : MAKELPARAM(row.left + 5, row.CenterPoint().y);
    list.SendMessage(c.message, c.wParam, at);
    std::vector<Report> passed;
    for (const Report& r : reports)
      if ((r.message == CQevListCtrlBase::kReportMessage && r.wParam == 24) || r.message == WM_KEYDOWN ||
          r.message == WM_CHAR || r.message == WM_RBUTTONUP)
        passed.push_back(r);
    if (c.to == kNone) {
      EXPECT_TRUE(passed.empty());
    } else {
      ASSERT_EQ(passed.size(), 1u);
      EXPECT_EQ(passed[0].to, c.to == kGrand ? grand.m_hWnd : parent.m_hWnd);
      EXPECT_EQ(passed[0].message, c.got);
      EXPECT_EQ(passed[0].wParam, c.gotWParam);
      const LPARAM want = c.gotLParam == -1   ? reinterpret_cast<LPARAM>(&grand)
                          : c.gotLParam == -2 ? reinterpret_cast<LPARAM>(&list)
                                              : c.gotLParam;
      EXPECT_EQ(passed[0].lParam, want);
    }
    if (c.message == WM_KEYDOWN) {
      EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), c.listMoves ? 1 : 0);
    }
  }
  app.m_pMainWnd = nullptr;
}

TEST_F(ListTest, CheckListsToggleByClickAndKeys) {
  list.SetStyleType(18);
  CRect label, icon;
  list.GetItemRect(0, &label, LVIR_LABEL);
  list.GetItemRect(0, &icon, LVIR_ICON);
  ClickAt(list.m_hWnd, label.left + 5, label.CenterPoint().y);
  CPtrArray checked;
  ASSERT_EQ(list.GetCheckedItems(checked), 1);
  auto* pair = static_cast<StringIntPair*>(checked[0]);
  EXPECT_STREQ(pair->text, "alpha");
  EXPECT_EQ(pair->value, 0x50000 + 100);
  delete pair;

  list.SetStyleType(19);
  ClickAt(list.m_hWnd, label.left + 5, label.CenterPoint().y);  // the text: nothing
  EXPECT_EQ(ImageOf(0), 1);
  ClickAt(list.m_hWnd, icon.CenterPoint().x, icon.CenterPoint().y);
  EXPECT_EQ(ImageOf(0), 0);

  list.SetFocus();
  list.SetSelectionMark(1);
  reports.clear();
  Press(VK_SPACE);
  EXPECT_EQ(ImageOf(1), 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, CQevListCtrlBase::DragDataMessage());
  EXPECT_EQ(reports[0].wParam, reinterpret_cast<WPARAM>(&parent));
  const struct {
    std::initializer_list<UINT> mods;
    int image;
  } keys[] = {{{VK_CONTROL}, 1}, {{VK_SHIFT}, 0}, {{VK_CONTROL, VK_SHIFT}, 1}};
  for (const auto& k : keys) {
    reports.clear();
    Press('A', k.mods);
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                            [](const Report& r) { return r.message == CQevListCtrlBase::DragDataMessage(); }),
              3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ImageOf(i), k.image) << i;
  }
}

TEST_F(ListTest, LongTextsAreShortenedWithDoubleByteCharactersWhole) {
  CClientDC dc(&list);
  dc.SelectObject(CFont::FromHandle(GuiFont()));
  const CString latin = "abcdefghijklmnopqrst";
  const CString gbk = "\xd6\xd0\xb9\xfa\xd2\xf8\xd0\xd0\xb9\xc9\xb7\xdd\xd3\xd0\xcf\xde";  // 中国银行股份有限
  const struct {
    CString text;
    int fitting;  // bytes of the prefix whose width is the limit
    CString shown;
  } cases[] = {
      {latin, 10, "abcdef..."},
      {latin, 3, "a..."},
      {latin, 20, latin},
      {gbk, 12, CString("\xd6\xd0\xb9\xfa") + "..."},  // 6 characters fit: the first 2 stay
  };
  for (const auto& c : cases) {
    const int width = dc.GetTextExtent(c.text.Left(c.fitting)).cx;
    EXPECT_STREQ(CQevListCtrlBase::ShortenText(&dc, c.text, width), c.shown) << c.fitting;
  }
  EXPECT_STREQ(CQevListCtrlBase::ShortenText(&dc, latin, 0), latin);
}


TEST_F(ListTest, KindsWithPicturesTakeTheStripOfSixteenPixelImages) {
  list.SetStyleType(3);
  CImageList* images = list.GetImageList(LVSIL_SMALL);
  ASSERT_NE(images, nullptr);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images->GetSafeHandle(), &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 18);
  // Image 18: the news ticker's announcements; 56: the charts' info marks; up to 104: the
  // status window's connection and activity pictures.
  EXPECT_EQ(images->GetImageCount(), 105);
}

// The charts draw the marks of their bars and minutes as pictures of the same strip (56 the info
// mark, 11 ex-rights, 22 a condition selection's hit, 42 a memo): a strip without them leaves
// the marks undrawn. Drawn over black, the info mark shows its yellow.
TEST_F(ListTest, TheStripHoldsTheChartsInfoMarkPicture) {
  list.SetStyleType(3);
  CImageList* images = list.GetImageList(LVSIL_SMALL);
  ASSERT_NE(images, nullptr);
  ASSERT_GT(images->GetImageCount(), 56);
  CClientDC screen(nullptr);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 16, 18);
  CBitmap* pOld = dc.SelectObject(&bitmap);
  const auto yellowOf = [&](int nImage) {
    dc.FillSolidRect(0, 0, 16, 18, RGB(0, 0, 0));
    images->Draw(&dc, nImage, CPoint(0, 0), ILD_TRANSPARENT);
    int yellow = 0;
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 16; ++x) {
        const COLORREF c = dc.GetPixel(x, y);
        yellow += GetRValue(c) > 200 && GetGValue(c) > 160 && GetBValue(c) < 64;
      }
    return yellow;
  };
  EXPECT_GT(yellowOf(56), 20) << "the info mark";
  EXPECT_EQ(0, yellowOf(55)) << "an empty picture draws nothing over the chart";
  // The other marks of bars: each shows over the black chart (its outline is black).
  const auto litOf = [&](int nImage) {
    dc.FillSolidRect(0, 0, 16, 18, RGB(0, 0, 0));
    images->Draw(&dc, nImage, CPoint(0, 0), ILD_TRANSPARENT);
    int lit = 0;
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 16; ++x) lit += dc.GetPixel(x, y) != RGB(0, 0, 0);
    return lit;
  };
  const struct {
    int image;
    const char* mark;
  } marks[] = {{11, "ex-rights"}, {22, "condition selection hit"}, {42, "memo"}};
  for (const auto& m : marks) EXPECT_GT(litOf(m.image), 20) << "the " << m.mark << " mark, picture " << m.image;
  EXPECT_EQ(0, litOf(55)) << "an empty picture";
  dc.SelectObject(pOld);
}

TEST_F(ListTest, DraggingASelectedRowOutOfTheListReportsMovesAndTheDrop) {
  const CPoint inside(20, 20), outside(450, 350);  // in the top window's client area
  const struct {
    const char* name;
    BYTE kind;
    CPoint drop;
    std::vector<WPARAM> reports;  // "Compile Drag Data" to the parent, by wParam
  } cases[] = {
      {"kind 8 dropped outside", 8, outside, {0, 0, 1}},  // each move outside, then the drop
      {"kind 8 dropped back inside", 8, inside, {0}},
      {"another kind reports nothing", 3, outside, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.SetStyleType(c.kind);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetSelectionMark(0);
    reports.clear();
    CPoint away = outside, drop = c.drop;
    grand.ClientToScreen(&away);
    grand.ClientToScreen(&drop);
    // The drag's own loop takes the input. Queued moves merge into one, so the way back in is
    // queued only once the move out has been reported (a kind that reports nothing gets it all
    // at once).
    auto finish = [&] {
      InjectMouse(drop.x, drop.y, WM_MOUSEMOVE);
      InjectMouse(drop.x, drop.y, WM_LBUTTONUP);
    };
    InjectMouse(away.x, away.y, WM_MOUSEMOVE);
    if (c.reports.empty()) finish();
    bool finished = c.reports.empty();
    HCURSOR outsideCursor = nullptr;
    parent.onReport = [&](const Report& r) {
      if (r.message == CQevListCtrlBase::DragDataMessage() && r.wParam == 0 && !outsideCursor)
        outsideCursor = ::GetCursor();
      if (r.message == CQevListCtrlBase::DragDataMessage() && r.wParam == 0 && !finished) finished = true, finish();
    };
    list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    parent.onReport = nullptr;
    std::vector<WPARAM> seen;
    std::vector<CPoint> where;
    for (const Report& r : reports) {
      if (r.message != CQevListCtrlBase::DragDataMessage()) continue;
      EXPECT_EQ(r.to, parent.m_hWnd);
      seen.push_back(r.wParam);
      where.push_back(r.point);
    }
    EXPECT_EQ(seen, c.reports);
    if (!seen.empty()) {
      // Outside the list the drag shows the lists' own cursor, not the chart library's cursor
      // of the same number that shares the module's table.
      HINSTANCE module = AfxGetResourceHandle();
      ASSERT_NE(::LoadCursor(module, MAKEINTRESOURCE(IDC_LIST_DRAG_OUTSIDE)), nullptr);
      EXPECT_EQ(outsideCursor, ::LoadCursor(module, MAKEINTRESOURCE(IDC_LIST_DRAG_OUTSIDE)));
      EXPECT_NE(outsideCursor, ::LoadCursor(module, MAKEINTRESOURCE(IDC_CHART_HAND)));
      EXPECT_EQ(where.back(), seen.back() == 1 ? drop : away);
    }
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    PumpUntilIdle();
  }
}

}  // namespace
