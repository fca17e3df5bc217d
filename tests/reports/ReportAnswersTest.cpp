// The quote report fed the server's answers as the page frame hands them on: a ranked page
// shows the server's order while the report's list stays the provider's, so that Escape, a
// sort by name, the exported list and the rows handed to block dialogs hold every security
// once; the flash of a pushed cell never lands on the security a new page put in its row;
// the columns fit the widest values of the market on show.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ReportSimUtil.h"
#include "ReportsFixture.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/PacketSequence.h"
#include "grid/GridLook.h"
#include "platform/dialogs/FileDialogApi.h"
#include "tests/ModalAnswer.h"

namespace {

constexpr int kListed = 40;

// A little-endian field of a record that is long enough for it.
template <class T>
void Field(std::vector<BYTE>& b, size_t at, T v) { std::memcpy(b.data() + at, &v, sizeof v); }

class ReportSort : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    RemoveSetting("FilterMenu.cfg");
    WriteSetting("ReportTab.ini", "[1000]\n市场名1101=82;100;1101\n市场名1100=82;100;1100\n");
    std::vector<std::string> codes;
    for (int i = 0; i < kListed; ++i) {
      char code[8];
      std::snprintf(code, sizeof code, "6%05d", i);
      codes.push_back(code);
    }
    RemoveMarketInfo(0x1100);
    AddTestMarket(0x1100, {{"上证指数", {"1A0001"}}, {"上证A股", codes}});
    PageParams pp = Report(0x82, 0x100, 0x1101);
    ASSERT_TRUE(m_pView->ShowReportTable(&pp));
    CTableBaseWnd* pTable = m_pView->GetTableWnd();
    ASSERT_TRUE(pTable);
    m_pGrid = pTable->GetGrid();
    ASSERT_TRUE(DYNAMIC_DOWNCAST(CGridTableReport, m_pGrid));
    ASSERT_GT(m_pGrid->GetPageCount(), 2) << "a market of several pages";
  }
  void TearDown() override {
    ReportsPage::TearDown();
    RemoveSetting("ReportTab.ini");
    AddReportsTestMarkets();
  }

  static std::string CodeOf(const StockRecord* p) { return p ? std::string(p->m_Key.GetCode().Trim()) : "<none>"; }
  // The report's list of securities.
  std::vector<std::string> ListCodes() const {
    std::vector<std::string> codes;
    const CPtrArray& list = m_pGrid->GetRowStocks();
    for (INT_PTR i = m_pGrid->GetFixedRowCount(); i < list.GetSize(); ++i)
      codes.push_back(CodeOf(static_cast<StockRecord*>(list[i])));
    return codes;
  }
  std::vector<StockRecord*> ListStocks() const {
    std::vector<StockRecord*> stocks;
    const CPtrArray& list = m_pGrid->GetRowStocks();
    for (INT_PTR i = m_pGrid->GetFixedRowCount(); i < list.GetSize(); ++i)
      stocks.push_back(static_cast<StockRecord*>(list[i]));
    return stocks;
  }
  // The codes the rows of the page on show name, top down.
  std::vector<std::string> ShownCodes() const {
    std::vector<std::string> codes;
    const int nCol = m_pGrid->ColumnIndexOfId(10058);
    for (int r = m_pGrid->GetFixedRowCount(); r < m_pGrid->GetRowCount(); ++r) {
      CString text = m_pGrid->GetCellText(r, nCol);
      if (!text.Trim().IsEmpty()) codes.push_back(std::string(text));
    }
    return codes;
  }
  // The rows of a page turned to: a sorted page's come once the turn's request is made.
  std::vector<std::string> TurnTo(UINT nKey) {
    m_pGrid->SendMessage(WM_KEYDOWN, nKey, 0);
    for (int i = 0; i < 100 && ShownCodes().empty(); ++i) {
      PumpUntilIdle(50);
      ::Sleep(10);
    }
    return ShownCodes();
  }
  // Every page from the first, as the user turns them.
  std::vector<std::string> AllShownCodes() {
    std::vector<std::string> codes;
    for (int nPage = 0; nPage < m_pGrid->GetPageCount(); ++nPage) {
      const std::vector<std::string> page = TurnTo(nPage ? VK_NEXT : VK_HOME);
      codes.insert(codes.end(), page.begin(), page.end());
    }
    return codes;
  }
  // The first data row and the row count of the page on show, as list positions.
  std::pair<int, int> PageRange() const {
    CGridRowPage* pPage = m_pGrid->GetCurrentPage();
    return pPage ? std::make_pair(pPage->first - m_pGrid->GetFixedRowCount(), pPage->last - pPage->first + 1)
                 : std::make_pair(0, 0);
  }
  void ClickHeader(int nId) { m_pGrid->OnFixedRowClick(CGridCellPos(0, m_pGrid->ColumnIndexOfId(nId)), -1); }

  static std::vector<BYTE> Entry(const StockRecord* s, INT32 price) {
    std::vector<BYTE> e(32 + std::max(16, GetRealTimeDataSize(&s->m_Key)), 0);
    std::memcpy(e.data(), &s->m_Key, 8);
    Field(e, 32 + 12, price);
    return e;
  }
  // A record of the server for this grid, of the current request cycle.
  std::vector<BYTE> Record(WORD wType, SHORT nCount, WORD wOption, const std::vector<std::vector<BYTE>>& entries,
                           INT32 lRequester) const {
    std::vector<BYTE> r(20, 0);
    Field(r, 0, wType), Field(r, 2, BYTE(GetPacketSequence())), Field(r, 4, lRequester), Field(r, 16, nCount);
    Field(r, 18, wOption);
    for (const auto& e : entries) r.insert(r.end(), e.begin(), e.end());
    return r;
  }
  // The server's sorted page: the securities in its order, the length of its whole list.
  void DeliverSortedPage(const std::vector<StockRecord*>& page, int nTotal, INT32 price = 10000) {
    std::vector<std::vector<BYTE>> entries;
    for (StockRecord* s : page) entries.push_back(Entry(s, price));
    std::vector<BYTE> r = Record(REPORT_SORTED_PAGE, SHORT(page.size()), WORD(nTotal), entries, m_pGrid->GetRequesterKey());
    HandSimRecordToFrame(m_pFrame, r);
  }
  void DeliverPush(StockRecord* s, INT32 price) {
    std::vector<BYTE> r = Record(0x0A01, 1, 0, {Entry(s, price)}, 0);
    HandSimRecordToFrame(m_pFrame, r);
  }
  // The page of a ranking that lists the market backwards.
  std::vector<StockRecord*> RankedPage(const std::vector<StockRecord*>& listed) const {
    std::vector<StockRecord*> ranking(listed.rbegin(), listed.rend());
    const auto [nFirst, nRows] = PageRange();
    return std::vector<StockRecord*>(ranking.begin() + nFirst, ranking.begin() + std::min<int>(kListed, nFirst + nRows));
  }
  static std::vector<std::string> Codes(const std::vector<StockRecord*>& stocks) {
    std::vector<std::string> codes;
    for (StockRecord* p : stocks) codes.push_back(CodeOf(p));
    return codes;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  CKPGridTable* m_pGrid = nullptr;
};

TEST_F(ReportSort, RankedPagesLeaveTheListAndEscapeShowsEverySecurityOnce) {
  const std::vector<StockRecord*> listed = ListStocks();
  const std::vector<std::string> listedCodes = Codes(listed);
  ASSERT_EQ(kListed, int(listed.size()));

  // The first two pages of a ranking by 涨幅% that runs backwards through the market.
  ClickHeader(10057);
  for (int nPage = 0; nPage < 2; ++nPage) {
    if (nPage) m_pGrid->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    const std::vector<StockRecord*> page = RankedPage(listed);
    DeliverSortedPage(page, kListed);
    EXPECT_EQ(Codes(page), ShownCodes()) << "the server's order on page " << nPage;
    EXPECT_EQ(listedCodes, ListCodes()) << "the provider's list after page " << nPage;
  }

  // What the page hands on: the exported list holds every security once.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "report_sort_export.txt";
  std::filesystem::remove(file);
  ModalAnswer boxes(0);
  boxes.Next(IDOK, nullptr, [&](HWND dialog) { ::SetDlgItemText(dialog, IDC_FILEDLG_NAME, file.string().c_str()); });
  EXPECT_EQ(kListed, m_pGrid->ExportSecurityList());
  std::ifstream in(file);
  std::set<std::string> exported;
  for (std::string type, code, name; in >> type >> code >> name;) exported.insert(code);
  EXPECT_EQ(std::set<std::string>(listedCodes.begin(), listedCodes.end()), exported);
  std::filesystem::remove(file);
  // The rows a block dialog takes are the rows on show.
  CPtrArray shown;
  m_pGrid->GetRequestStocks(shown, 2);
  std::vector<std::string> shownCodes;
  for (INT_PTR i = 0; i < shown.GetSize(); ++i) shownCodes.push_back(CodeOf(static_cast<StockRecord*>(shown[i])));
  EXPECT_EQ(ShownCodes(), shownCodes);

  // Escape ends the ranking: the report reloads its list for the same page parameters, and
  // the pages show the market in code order, each security once.
  const PageParams before = m_pGrid->GetPageParams();
  m_pGrid->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(-1, m_pGrid->GetSortColumn());
  EXPECT_EQ(0, std::memcmp(&before, &m_pGrid->GetPageParams(), sizeof before));
  EXPECT_FALSE(m_pGrid->m_bForceReload);
  EXPECT_EQ(Sorted(listedCodes), AllShownCodes());
  // Without a sort Escape changes nothing here (the page frame takes it).
  m_pGrid->ClearSort();
  EXPECT_EQ(Sorted(listedCodes), ListCodes());
  EXPECT_EQ(-1, m_pGrid->GetSortColumn());
}

TEST_F(ReportSort, ANameSortAfterARankingShowsEverySecurityOnce) {
  const std::vector<StockRecord*> listed = ListStocks();
  ClickHeader(10057);
  for (int nPage = 0; nPage < 3; ++nPage) {
    if (nPage) m_pGrid->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    DeliverSortedPage(RankedPage(listed), kListed);
  }
  // A server that counts more securities than the report lists pages further; sorting here
  // takes the report's own list again.
  m_pGrid->SendMessage(WM_KEYDOWN, VK_HOME, 0);
  DeliverSortedPage(RankedPage(listed), kListed + 5);
  ClickHeader(10047);
  const std::vector<std::string> all = AllShownCodes();
  EXPECT_EQ(Sorted(Codes(listed)), Sorted(all));
  EXPECT_EQ(size_t(kListed), std::set<std::string>(all.begin(), all.end()).size());
}

// A page that grows (full screen, a resize) asks for itself at each step, and the answers
// to the smaller pages come back after it has grown: one shorter than the page, from a
// server that counts the whole list, leaves the pages as they are, and the last answer
// fills every row.
TEST_F(ReportSort, AnAnswerToThePageBeforeItGrewKeepsThePages) {
  const std::vector<StockRecord*> listed = ListStocks();
  ClickHeader(10057);
  const std::pair<int, int> range = PageRange();
  const int nPages = m_pGrid->GetPageCount();
  const std::vector<StockRecord*> page = RankedPage(listed);
  ASSERT_GT(page.size(), 2u);
  DeliverSortedPage(std::vector<StockRecord*>(page.begin(), page.end() - 2), kListed);
  EXPECT_EQ(range, PageRange());
  EXPECT_EQ(nPages, m_pGrid->GetPageCount());
  DeliverSortedPage(page, kListed);
  EXPECT_EQ(Codes(page), ShownCodes());
  EXPECT_EQ(Codes(listed), ListCodes());
}

// Turned to the next page of a ranking, the rows wait for the server's answer: a push of a
// security of the page before finds no row to fill, and the answer places every row.
TEST_F(ReportSort, APushWhileARankedPageIsOnItsWayFillsNoRow) {
  const std::vector<StockRecord*> listed = ListStocks();
  ClickHeader(10057);
  const std::vector<StockRecord*> first = RankedPage(listed);
  DeliverSortedPage(first, kListed);
  m_pGrid->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
  ASSERT_TRUE(ShownCodes().empty()) << "rows waiting for their page";
  DeliverPush(first[0], 10500);
  EXPECT_EQ(nullptr, m_pGrid->FindRowByKey(&first[0]->m_Key, nullptr));
  const int nPrice = m_pGrid->ColumnIndexOfId(10049);
  for (int r = m_pGrid->GetFixedRowCount(); r < m_pGrid->GetRowCount(); ++r)
    EXPECT_TRUE(m_pGrid->GetCellText(r, nPrice).Trim().IsEmpty()) << "row " << r;
  const std::vector<StockRecord*> second = RankedPage(listed);
  DeliverSortedPage(second, kListed);
  EXPECT_EQ(Codes(second), ShownCodes());
}

// A pushed cell waits for the next paint to be drawn in its flash colours; a ranked page that
// puts another security in its row before that paint leaves that security in its own colours.
TEST_F(ReportSort, AFlashStaysWithTheRowOfItsSecurity) {
  CPublicData* pData = GetPublicData();
  ASSERT_TRUE(pData);
  const BOOL bHadOption = pData->TestOptionBits(gridlook::kOptionOwnPriceColours);
  pData->SetOptionBits(gridlook::kOptionOwnPriceColours, 0);
  const std::vector<StockRecord*> listed = ListStocks();
  ClickHeader(10057);
  std::vector<StockRecord*> page = RankedPage(listed);
  DeliverSortedPage(page, kListed);
  m_pGrid->UpdateWindow();

  const int nRow = m_pGrid->GetFixedRowCount() + 1;
  const int nPrice = m_pGrid->ColumnIndexOfId(10049);
  CRect cell;
  ASSERT_TRUE(m_pGrid->GetCellRect(nRow, nPrice, &cell));
  auto background = [&] {
    CClientDC dc(m_pGrid);
    return dc.GetPixel(cell.left + 2, cell.top + 2);
  };
  const COLORREF plain = background();
  const COLORREF rise = gridlook::Colour(gridlook::kRise, 0x3C3CFF);
  ASSERT_NE(plain, rise);

  // The row's security rises; before the paint the server's next answer ranks the page the
  // other way round.
  DeliverPush(page[1], 10500);
  std::reverse(page.begin(), page.end());
  DeliverSortedPage(page, kListed);
  ASSERT_EQ(CodeOf(page[1]), ShownCodes()[1]);
  m_pGrid->UpdateWindow();
  EXPECT_EQ(plain, background()) << "the risen security's flash on the row of another";
  EXPECT_TRUE(m_pGrid->m_flashingRows.empty());

  // A push of the row's own security flashes it.
  DeliverPush(page[1], 10500);
  m_pGrid->UpdateWindow();
  EXPECT_EQ(rise, background());
  if (!bHadOption) pData->ClearOptionBits(gridlook::kOptionOwnPriceColours, 0);
}

// An index's price is wider than a share's: in the index tab, chosen by a click on its tab,
// every value of the row fits its column, and the alert-marker column its heading.
TEST_F(ReportSort, IndexValuesFitTheirColumns) {
  // A click on the index tab shows the index.
  CTableBaseWnd* pTable = m_pView->GetTableWnd();
  CQevCoolTab& tabs = pTable->GetTabBar();
  int nTab = 0;
  while (nTab < tabs.GetItemCount() && tabs.GetItemText(nTab) != G("上证指数").c_str()) ++nTab;
  ASSERT_LT(nTab, tabs.GetItemCount());
  tabs.SetCurSel(nTab, TRUE);
  pTable->OnTabChanged(WPARAM(nTab), 0);
  StockKey key{};
  key.Set(0x1100, "1A0001");
  StockRecord* pIndex = FindStockByCode(&key, FALSE);
  ASSERT_TRUE(pIndex);
  std::vector<BYTE> entry = Entry(pIndex, 3245678);
  for (int at : {0, 4, 8}) Field(entry, 32 + at, INT32(3245678 + 1000 * at));  // open, high, low
  Field(entry, 32 + 16, INT32(987654321));  // volume
  std::vector<BYTE> r = Record(REPORT_QUOTES, 2, 0, {entry}, m_pGrid->GetRequesterKey());
  HandSimRecordToFrame(m_pFrame, r);
  const int nRow = m_pGrid->GetFixedRowCount();
  ASSERT_EQ("1A0001", CodeOf(m_pGrid->GetRowStock(nRow))) << "a market of one security has its row";
  ASSERT_FALSE(m_pGrid->GetCellText(nRow, m_pGrid->ColumnIndexOfId(10049)).Trim().IsEmpty()) << "the index's quote";
  CClientDC dc(m_pGrid);
  auto fits = [&](int r, int c) {
    CString text = m_pGrid->GetCellText(r, c);
    if (r > 0 && !text.IsEmpty() && (text[0] == '+' || text[0] == '-' || text[0] == ' ')) text = text.Mid(1);
    if (text.Trim().IsEmpty()) return;
    CFont* pOld = dc.SelectObject(m_pGrid->GetCellFont(r, c));
    const int nText = dc.GetTextExtent(text).cx;
    dc.SelectObject(pOld);
    EXPECT_GE(m_pGrid->GetColumnWidth(c), nText + 2) << "row " << r << " column " << c << " \"" << text.GetString() << "\"";
  };
  for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) fits(nRow, c);
  fits(0, m_pGrid->ColumnIndexOfId(10075));
}

// Before its market has arrived, the installation's first market shows under the tab the
// installation names for it, not as the empty watch list; its rows come with the market.
class FirstReport : public ReportsPage {
 protected:
  void TearDown() override {
    ReportsPage::TearDown();
    RemoveSetting("FilterMenu.cfg");
    RemoveSetting("ReportTab.ini");
    AddReportsTestMarkets();
  }
};

TEST_F(FirstReport, TheNamedMarketShowsFromTheStart) {
  WriteSetting("FilterMenu.cfg", "[启动首页]\n报价类别=1101\n自选版块=上证A股\n");
  WriteSetting("ReportTab.ini", "[1000]\n市场名1101=82;100;1101\n自选板块=82;300;0\n");
  RemoveMarketInfo(0x1100);
  PageParams pp = Report(0x82, 0x100, 0x1101);
  ASSERT_TRUE(m_pView->ShowReportTable(&pp));
  CTableBaseWnd* pTable = m_pView->GetTableWnd();
  ASSERT_TRUE(pTable);
  CQevCoolTab& tabs = pTable->GetTabBar();
  auto shownTab = [&] { return std::string(tabs.GetCurSel() < 0 ? CString() : tabs.GetItemText(tabs.GetCurSel())); };
  EXPECT_EQ(G("上证A股"), shownTab());
  CString title;
  pTable->GetWindowText(title);
  EXPECT_EQ(G("上证A股"), std::string(title));

  // The market arrives: the same tab shows its securities.
  AddReportsTestMarkets();
  CKPGridTable* pGrid = pTable->GetGrid();
  ASSERT_TRUE(pGrid);
  for (int i = 0; i < 300 && pGrid->GetRowStocks().GetSize() <= pGrid->GetFixedRowCount(); ++i) {
    PumpUntilIdle(50);
    ::Sleep(10);
  }
  EXPECT_EQ(G("上证A股"), shownTab());
  EXPECT_EQ(5, pGrid->GetRowStocks().GetSize() - pGrid->GetFixedRowCount());
}

// A block chosen while the first market is shown (the navigation bar's tree, the block menus)
// keeps that market in its parameters: it shows under its own tab, and the first market's tab
// is not made current again over it.
TEST_F(FirstReport, ABlockOpenedOverTheFirstMarketIsShown) {
  WriteSetting("FilterMenu.cfg", "[启动首页]\n报价类别=1101\n自选版块=上证A股\n");
  WriteSetting("ReportTab.ini", "[1000]\n市场名1101=82;100;1101\n市场名1102=82;100;1102\n");
  PageParams pp = Report(0x82, 0x100, 0x1101);
  ASSERT_TRUE(m_pView->ShowReportTable(&pp));
  CTableBaseWnd* pTable = m_pView->GetTableWnd();
  ASSERT_TRUE(pTable);
  CQevCoolTab& tabs = pTable->GetTabBar();
  auto shownTab = [&] { return std::string(tabs.GetCurSel() < 0 ? CString() : tabs.GetItemText(tabs.GetCurSel())); };
  PumpUntilIdle(50);
  ASSERT_EQ(G("上证A股"), shownTab());

  for (int nClass : {0x8200, 0x8300}) {
    PageParams block = Report(0x82, nClass, 0x1101, "电力");
    ASSERT_TRUE(m_pView->ShowReportTable(&block));
    PumpUntilIdle(50);  // a tab change posted on the way would land here
    EXPECT_EQ(G("电力"), shownTab()) << std::hex << nClass;
    ASSERT_TRUE(pTable->GetGrid());
    EXPECT_EQ(G("电力"), std::string(LPCSTR(pTable->GetGrid()->GetPageParams().GetName()))) << std::hex << nClass;
    EXPECT_EQ(nClass & 0xF00, pTable->GetPageParams()->selector & 0xF00) << std::hex << nClass;
  }
  // The first market chosen again still goes to its tab.
  ASSERT_TRUE(m_pView->ShowReportTable(&pp));
  PumpUntilIdle(50);
  EXPECT_EQ(G("上证A股"), shownTab());
}

// A market group chosen before any of its markets has arrived (a first start): the report
// shows none of the rows the window showed before, and the group's first market once it comes.
TEST_F(FirstReport, AGroupChosenBeforeItsMarketsShowsItsOwnRowsOnceTheyCome) {
  WriteSetting("ReportTab.ini", "[1000]\n市场名1101=82;100;1101\n[2000]\n市场名2100=82;100;2100\n");
  RemoveMarketInfo(0x2100);
  PageParams pp = Report(0x82, 0x100, 0x1101);
  ASSERT_TRUE(m_pView->ShowReportTable(&pp));
  CTableBaseWnd* pTable = m_pView->GetTableWnd();
  ASSERT_TRUE(pTable);
  CKPGridTable* pGrid = pTable->GetGrid();
  ASSERT_TRUE(pGrid);
  ASSERT_EQ(5, pGrid->GetRowStocks().GetSize() - pGrid->GetFixedRowCount());

  PageParams group = Report(0x82, 0x100, 0x2000);
  pTable->ShowReport(&group, 0, 1);
  auto marketsOfRows = [&] {
    std::set<WORD> markets;
    for (INT_PTR i = pGrid->GetFixedRowCount(); i < pGrid->GetRowStocks().GetSize(); ++i)
      if (auto* pStock = static_cast<StockRecord*>(pGrid->GetRowStocks()[i])) markets.insert(pStock->m_Key.m_wMarketType);
    return markets;
  };
  for (WORD w : marketsOfRows()) EXPECT_EQ(0x2000, w & 0xF000) << "a row of market " << std::hex << w;

  AddTestMarket(0x2100, {{"港股主板", {"00001", "00002"}}});
  for (int i = 0; i < 300 && marketsOfRows() != std::set<WORD>{0x2100}; ++i) {
    PumpUntilIdle(50);
    ::Sleep(10);
  }
  EXPECT_EQ(std::set<WORD>{0x2100}, marketsOfRows());
  EXPECT_EQ(0x2100, pTable->GetPageParams()->stock.m_wMarketType);
  RemoveMarketInfo(0x2100);
}

}  // namespace
