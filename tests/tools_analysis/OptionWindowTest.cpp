// The drawn option list and its header (cell colours, bold, images, the dotted row lines, the
// empty prompt, blue titles, locked widths) and the Hong Kong option window (sheets, rows from
// option records, underlyings, drops).
#include <gtest/gtest.h>

#include "AnalysisTestUtil.h"
#include "core/base/RegisteredMessages.h"
#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"
#include "tests/tools_common/CommonTestUtil.h"
#include "tools/analysis/SifQZReportDlg.h"
#include "tools/res/AnalysisIds.h"

using namespace analysistest;

namespace {

// Draws an option list and opens the Hong Kong option window, then checks painted pixels, cell
// texts, column widths and combo contents. The list tests share a host window; CountPixels reads
// only what is already painted, so a repaint through Pixel or of the header has to come first. The
// window tests fill two small markets, open the window into its global slot and drive it with
// messages and direct calls. Both fixtures build their windows afresh for each test and close them
// afterwards.
constexpr COLORREF kRowLineColour = RGB(10, 0, 255);

// A top-level window holding one option list of three columns.
class SifListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host is visible because the tests read pixels back from the screen.
    parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
    ASSERT_TRUE(list.Create(LVS_REPORT | WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &parent, 1001));
    list.InsertColumn(0, "A", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Title", LVCFMT_CENTER, 100);
    list.InsertColumn(2, "C", LVCFMT_RIGHT, 100);
  }
  // Destroying the host takes the child list's window with it.
  void TearDown() override { parent.DestroyWindow(); }
  // Repaints the list and its header at once, then reads one pixel in client coordinates. Tests
  // also call it as Pixel(0, 0), dropping the result, just to force that repaint before counting.
  COLORREF Pixel(int x, int y) {
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    HDC dc = ::GetDC(list.GetSafeHwnd());
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(list.GetSafeHwnd(), dc);
    return c;
  }
  // Counts exact colour matches in the window's own client coordinates, right and bottom edges
  // excluded. It paints nothing itself, so a change made since the last repaint would not be
  // counted.
  int CountPixels(HWND hwnd, const CRect& r, COLORREF colour) {
    HDC dc = ::GetDC(hwnd);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += ::GetPixel(dc, x, y) == colour;
    ::ReleaseDC(hwnd, dc);
    return n;
  }
  CWnd parent;
  CSifListCtrl list;
};

TEST_F(SifListFixture, CellsCarryTheirColoursBoldAndImage) {
  for (int row = 0; row < 3; ++row) ASSERT_EQ(row, list.InsertItemColored(row, "", RGB(0, 0, 0), RGB(255, 255, 0)));
  // A negative row is refused with -1 and leaves the three rows as they are.
  EXPECT_EQ(-1, list.InsertItemColored(-1, "", 0, 0));
  list.SetItemText(0, 1, "8888");
  list.SetItemText(1, 1, "8888");
  // GetCellStyles gives access to the stored styles of a row, indexed by column, so writing here
  // changes what the next repaint draws.
  list.GetCellStyles(1)[1].bold = 1;
  // One cell's background overrides the yellow its row was inserted with.
  list.GetCellStyles(2)[2].background = RGB(0, 255, 255);
  CRect rcPlain, rcBold, rcCyan;
  ASSERT_TRUE(list.GetCellRect(0, 1, LVIR_BOUNDS, rcPlain));
  ASSERT_TRUE(list.GetCellRect(1, 1, LVIR_BOUNDS, rcBold));
  ASSERT_TRUE(list.GetCellRect(2, 2, LVIR_BOUNDS, rcCyan));
  // The point lies just inside the cell's corner, clear of the centred "8888", so it shows the
  // background.
  EXPECT_EQ(RGB(255, 255, 0), Pixel(rcPlain.left + 2, rcPlain.top + 1));
  EXPECT_EQ(RGB(0, 255, 255), Pixel(rcCyan.left + 2, rcCyan.top + 1));
  // The same text in bold blackens more pixels.
  const int plain = CountPixels(list.GetSafeHwnd(), rcPlain, RGB(0, 0, 0));
  // Both counts read the same painted picture, and rows 0 and 1 differ only in the bold flag of
  // this cell.
  const int bold = CountPixels(list.GetSafeHwnd(), rcBold, RGB(0, 0, 0));
  EXPECT_GT(plain, 0);
  EXPECT_GT(bold, plain);

  // A cell's image stands at its right end.
  ASSERT_TRUE(list.m_images.Create(IDB_HKOPT_IMAGES, 8, 2, RGB(255, 0, 255)));
  // The list draws from its own m_images, so the images live as long as the control that uses
  // them.
  list.SetImageList(&list.m_images, LVSIL_SMALL);
  list.GetCellStyles(0)[2].image = 0;
  CRect rcImage;
  ASSERT_TRUE(list.GetCellRect(0, 2, LVIR_BOUNDS, rcImage));
  // The image was set after the last painting, so the list must be drawn again before the count.
  Pixel(0, 0);
  // Images are 8 pixels wide, so only the last 8 pixels of the cell are searched for the image's
  // red.
  EXPECT_GT(CountPixels(list.GetSafeHwnd(), CRect(rcImage.right - 8, rcImage.top, rcImage.right, rcImage.bottom),
                        RGB(220, 0, 0)),
            0);
}

// Row 0 must have no line and row 1 must have one, which fixes the line to the second row of each
// pair.
TEST_F(SifListFixture, DottedLineUnderEverySecondRow) {
  for (int row = 0; row < 3; ++row) list.InsertItem(row, "");
  CRect r0, r1;
  list.GetItemRect(0, &r0, LVIR_BOUNDS);
  list.GetItemRect(1, &r1, LVIR_BOUNDS);
  Pixel(0, 0);
  // A rectangle's bottom is exclusive, so bottom - 1 is the last pixel row of the item; each strip
  // is one pixel high.
  const CRect under1(0, r1.bottom - 1, 400, r1.bottom), under0(0, r0.bottom - 1, 400, r0.bottom);
  // The line is dotted, so the test asks for more than 100 of the strip's 400 pixels, not for all
  // of them.
  EXPECT_GT(CountPixels(list.GetSafeHwnd(), under1, kRowLineColour), 100);
  EXPECT_EQ(0, CountPixels(list.GetSafeHwnd(), under0, kRowLineColour));
}

TEST_F(SifListFixture, EmptyListPromptsAndARowTakesThePromptAway) {
  CRect rcHeader;
  list.m_header.GetWindowRect(&rcHeader);
  // The header covers the top of the list's client area, so the strip searched for the prompt
  // starts 10 pixels below it.
  const CRect prompt(0, rcHeader.Height() + 10, 400, rcHeader.Height() + 40);
  Pixel(0, 0);
  const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_GT(CountPixels(list.GetSafeHwnd(), prompt, text), 0) << "the prompt is written";
  // The new row has empty text, so any text-coloured pixel left in the strip could only come from
  // the prompt.
  list.InsertItem(0, "");
  Pixel(0, 0);
  EXPECT_EQ(0, CountPixels(list.GetSafeHwnd(), prompt, text));
}

TEST_F(SifListFixture, HeaderTitlesBlueAndWidthsLocked) {
  ASSERT_TRUE(list.m_bHeaderAttached);
  list.m_header.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CRect rcTitle;
  // The rectangle is in the header's coordinates, so the count below takes the header's window and
  // not the list's.
  list.m_header.GetItemRect(1, &rcTitle);
  EXPECT_GT(CountPixels(list.m_header.GetSafeHwnd(), rcTitle, RGB(0, 0, 255)), 0);
  // A header asks its parent before a divider is dragged, and a nonzero answer to HDN_BEGINTRACK
  // forbids the drag. The notice is sent to the list by hand, as the header would send it.
  NMHEADER track{};
  track.hdr = {list.m_header.GetSafeHwnd(), 0, UINT(HDN_BEGINTRACK)};
  EXPECT_NE(0, list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&track))) << "tracking refused";
}

TEST_F(SifListFixture, TextAndCellsOutOfRangeAreRefused) {
  list.InsertItem(0, "");
  EXPECT_EQ(3, list.GetColumnCount());
  // Valid columns are 0 to 2 and the only row is 0, so column 3 and, below, row 1 are each one
  // past the end.
  EXPECT_FALSE(list.SetItemText(0, 3, "x"));
  EXPECT_FALSE(list.SetItemText(1, 0, "x"));
  // The last argument is the number of decimals, and the value is rounded rather than cut: 12.345
  // gives 12.35, and 7.6 with no decimals gives 8.
  EXPECT_TRUE(list.SetItemFloat(0, 2, 12.345, 2));
  EXPECT_EQ(CString("12.35"), list.GetItemText(0, 2));
  EXPECT_TRUE(list.SetItemFloat(0, 2, 7.6, 0));
  EXPECT_EQ(CString("8"), list.GetItemText(0, 2));
  CRect r0, r1, none;
  // For column 0 the plain list control reports the bounds of the whole row, so GetCellRect has to
  // narrow them to the first column.
  ASSERT_TRUE(list.GetCellRect(0, 0, LVIR_BOUNDS, r0));
  ASSERT_TRUE(list.GetCellRect(0, 1, LVIR_BOUNDS, r1));
  EXPECT_EQ(r1.left, r0.right) << "the first cell ends where the second begins";
  EXPECT_FALSE(list.GetCellRect(0, 3, LVIR_BOUNDS, none));
}

// ---------------------------------------------------------------------------------------------

class OptionWindowTest : public ::testing::Test {
 protected:
  // Market 0x2200 supplies the two index underlyings and 0x2300 the three stock underlyings that
  // the counts below rely on.
  void SetUp() override {
    calctest::AddMarket(0x2200, 1000, {"08001", "08002"});
    calctest::AddMarket(0x2300, 1000, {"00700", "00005", "00941"});
    window = new CSifQZReportDlg(nullptr, &SifQZReportSlot());
    ASSERT_TRUE(::IsWindow(window->GetSafeHwnd()));
  }
  void TearDown() override {
    // The window is closed the way a user cancels it and is not deleted here; the slot tells
    // whether it is still open.
    if (SifQZReportSlot()) SifQZReportSlot()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(nullptr, SifQZReportSlot()) << "closing clears the slot";
    // The markets go only after the window has closed, because its underlying lists hold pointers
    // to stock records.
    RemoveMarketInfo(0x2200);
    RemoveMarketInfo(0x2300);
  }
  int ComboCount(int id) { return int(window->SendDlgItemMessage(id, CB_GETCOUNT, 0, 0)); }
  int ComboSel(int id) { return int(window->SendDlgItemMessage(id, CB_GETCURSEL, 0, 0)); }
  // Reads the title back from the control itself; cchTextMax limits the copy to the 64-byte
  // buffer.
  CString Title(int column) {
    char text[64] = "";
    LVCOLUMN c{};
    c.mask = LVCF_TEXT;
    c.pszText = text;
    c.cchTextMax = sizeof text;
    window->m_table.GetColumn(column, &c);
    return text;
  }
  // Derives last and ask from the bid and gives the two quantities different values, so most
  // fields can be told apart in the table. A bid of 2.5 makes last 3.5 and ask 3.0.
  static OptionQuoteRecord Option(int key, char kind, float strike, float bid) {
    OptionQuoteRecord r{};
    r.rowKey = key;
    r.putCall = kind;
    r.strike = strike;
    r.bid = bid;
    r.last = bid + 1;
    r.ask = bid + 0.5f;
    r.bidQuantity = 12;
    r.askQuantity = 7;
    return r;
  }
  CSifQZReportDlg* window = nullptr;
};

TEST_F(OptionWindowTest, SheetsSetTitlesAndWidths) {
  EXPECT_EQ(3, int(window->m_stockUnderlyings.size()));
  EXPECT_EQ(2, int(window->m_indexUnderlyings.size()));
  EXPECT_EQ(3, ComboCount(IDC_HKOPT_UNDERLYING)) << "stock options at start";
  EXPECT_EQ(6, ComboCount(IDC_HKOPT_SHEET));
  window->BuildTable(3);
  // The columns mirror each other around the strike price in column 7: seven for the calls on the
  // left and seven for the puts on the right.
  EXPECT_EQ(15, window->m_table.GetColumnCount());
  EXPECT_EQ(Gbk("前未平仓合约"), std::string(Title(0)));
  EXPECT_EQ(Gbk("行使价"), std::string(Title(7)));
  EXPECT_EQ(100, window->m_table.GetColumnWidth(0));
  EXPECT_EQ(100, window->m_table.GetColumnWidth(14));
  EXPECT_EQ(50, window->m_table.GetColumnWidth(1));
  window->BuildTable(0);
  // Changing from sheet 3 must also bring the 100-wide outer columns back to 50.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(50, window->m_table.GetColumnWidth(i)) << i;
  EXPECT_EQ(Gbk("成交"), std::string(Title(14)));
  window->BuildTable(4);
  EXPECT_EQ(60, window->m_table.GetColumnWidth(2));
  EXPECT_EQ(60, window->m_table.GetColumnWidth(12));
}

TEST_F(OptionWindowTest, RecordsOfTheMonthMakeOneRowPerStrike) {
  window->m_records = {Option(1, 'C', 100, 2.5f), Option(1, 'P', 100, 1.25f), Option(2, 'C', 110, 1),
                       Option(2, 'P', 110, 3), Option(3, 'C', 120, 9)};
  // Each month names its first and last record index, both included: the first takes records 0 to
  // 3, the second starts at 4.
  window->m_months = {{202401, 0, 3}, {202402, 4, 99}};
  window->BuildTable(0);
  EXPECT_EQ(0, window->m_table.GetItemCount()) << "no month chosen";
  window->SendDlgItemMessage(IDC_HKOPT_MONTH, CB_ADDSTRING, 0, LPARAM("1"));
  window->SendDlgItemMessage(IDC_HKOPT_MONTH, CB_ADDSTRING, 0, LPARAM("2"));
  window->SendDlgItemMessage(IDC_HKOPT_MONTH, CB_SETCURSEL, 0, 0);
  window->SendMessage(WM_COMMAND, IDOK, 0);  // Enter shows the quotes
  ASSERT_EQ(2, window->m_table.GetItemCount());
  // In row 0 the call's last price 3.50 stands in column 1 and its ask 3.00 in column 5, while the
  // put's bid 1.25 is in column 11. Row 1, column 9 is the other put's ask, 3 + 0.5.
  const struct {
    int row, column;
    const char* text;
  } cells[] = {{0, 0, "2.50"}, {0, 1, "3.50"}, {0, 3, "2.50"},  {0, 4, "12"}, {0, 5, "3.00"},
               {0, 7, "100.00"}, {0, 11, "1.25"}, {0, 10, "12"}, {0, 8, "7"}, {0, 14, "1.25"},
               {1, 7, "110.00"}, {1, 9, "3.50"},  {0, 2, ""},     {0, 12, ""}};
  for (const auto& c : cells)
    EXPECT_EQ(CString(c.text), window->m_table.GetItemText(c.row, c.column)) << c.row << "," << c.column;
  // A month whose last index runs past the records stops at the last record.
  window->SendDlgItemMessage(IDC_HKOPT_MONTH, CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL sends no selection notice to the parent, so the table is rebuilt by hand. Of
  // indexes 4 to 99 only record 4 exists, which makes one row.
  window->BuildTable(0);
  EXPECT_EQ(1, window->m_table.GetItemCount());
}

TEST_F(OptionWindowTest, UnderlyingsAreKeptOnceAndTheIndexListAtTwenty) {
  StockRecord* tencent = window->m_stockUnderlyings[1];
  window->AddUnderlying(tencent, 0x2301);
  EXPECT_EQ(3, int(window->m_stockUnderlyings.size()));
  EXPECT_EQ(3, ComboCount(IDC_HKOPT_UNDERLYING));
  EXPECT_EQ(1, ComboSel(IDC_HKOPT_UNDERLYING)) << "the repeated underlying is selected";

  // The button switches between stock and index options, and the combo is refilled from the list
  // of the chosen kind.
  window->SendMessage(WM_COMMAND, IDC_HKOPT_KIND, 0);  // index options
  EXPECT_EQ(2, ComboCount(IDC_HKOPT_UNDERLYING));
  // The vector gets its full size at once because the window stores the addresses of its elements;
  // growing it would move them.
  std::vector<StockRecord> extra(19);
  for (size_t i = 0; i < extra.size(); ++i) {
    extra[i].m_Key.Set(0x2201, ("9" + std::to_string(1000 + i)).c_str());
    window->AddUnderlying(&extra[i], 0x2201);
  }
  ASSERT_EQ(20, int(window->m_indexUnderlyings.size())) << "the 21st drops the oldest";
  // Two index underlyings plus 19 make 21, so the first of the two is dropped; the other moves to
  // position 0 and extra[0] to position 1.
  EXPECT_EQ(&extra[0], window->m_indexUnderlyings[1]);
  EXPECT_EQ(20, ComboCount(IDC_HKOPT_UNDERLYING));
  // Each combo item carries its record's address as item data, and the underlying added last is
  // the selected one.
  EXPECT_EQ(&extra[18], reinterpret_cast<StockRecord*>(window->SendDlgItemMessage(
                            IDC_HKOPT_UNDERLYING, CB_GETITEMDATA, WPARAM(ComboSel(IDC_HKOPT_UNDERLYING)), 0)));
  window->SendMessage(WM_COMMAND, IDC_HKOPT_KIND, 0);
  EXPECT_EQ(3, ComboCount(IDC_HKOPT_UNDERLYING));
}

TEST_F(OptionWindowTest, OnlyHongKongSecuritiesMayBeDropped) {
  ModalAnswer boxes;
  DragData drag;
  // This security is already listed, so an accepted drop shows no message and leaves the count at
  // 3.
  drag.SetData(&window->m_stockUnderlyings[0]->m_Key);
  window->SendMessage(g_nMsgCompileDragData, 0, reinterpret_cast<LPARAM>(&drag));
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(3, int(window->m_stockUnderlyings.size()));
  // Type 0x1101 lies outside both Hong Kong markets, so the drop raises one message box and adds
  // nothing.
  const StockKey shanghai = calctest::Key(0x1101, "600000");
  drag.SetData(&shanghai);
  window->SendMessage(g_nMsgCompileDragData, 0, reinterpret_cast<LPARAM>(&drag));
  ASSERT_EQ(1u, boxes.Texts().size());
  EXPECT_EQ(Gbk("请选择港股市场"), boxes.Texts()[0]);
  EXPECT_EQ(3, int(window->m_stockUnderlyings.size()));
}

}  // namespace
