// The multi-chart pages: the comprehensive ranking page's answers (minute counts title the
// quick rankings, answers of another sequence or type are ignored, short answers are dropped,
// two ranking pages keep their own lists) and the chart panes of several securities or periods
// paging with the keys of their panes; the days of one security under their band, their
// scales on the outer sides of the row; one page repeated in every pane.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/PageTemplateMap.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/techchart/FigurePainter.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockRecord.h"
#include "frames/ChildFrame.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/grid_table/ListedMarket.h"
#include "charts/intraday/IntradayFigures.h"
#include "views/pages/ViewMenuPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"

namespace {

// A 0x0205 answer of the current sequence: the mask at 16, the count at 18, the minute count
// at 22 and count empty entries per kind.
std::vector<BYTE> Answer(WORD wMask, SHORT nCount, SHORT nMinutes, int nEntries) {
  std::vector<BYTE> b(24 + 16 * size_t(nEntries), 0);
  const WORD wType = 0x0205;
  std::memcpy(b.data(), &wType, 2);
  b[2] = GetPacketSequence();
  std::memcpy(b.data() + 16, &wMask, 2);
  std::memcpy(b.data() + 18, &nCount, 2);
  std::memcpy(b.data() + 22, &nMinutes, 2);
  return b;
}

CommNotify Notice(const std::vector<BYTE>& b) {
  CommNotify n{};
  n.size = sizeof n;
  n.kind = COMM_RECEIVED;
  n.code = COMM_COMPLETE;
  n.total = n.done = DWORD(b.size());
  n.data = b.data();
  return n;
}

class MultiRanking : public HeadlessPageProgram {
 protected:
  MultiRanking() : HeadlessPageProgram(800, 600) {}
  CViewMulti* OpenMulti() {
    if (!FindDocTemplate(29856)) AddPageTemplate(29856, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CViewMulti));
    CDocument* pDoc = FindDocTemplate(29856)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    if (!pDoc) return nullptr;
    POSITION pos = pDoc->GetFirstViewPosition();
    return DYNAMIC_DOWNCAST(CViewMulti, pDoc->GetNextView(pos));
  }
  // Shanghai securities 600000, 600001... as a security list.
  static void ListOf(StockRecord* pRecords, int nCount, CPtrArray& list) {
    for (int i = 0; i < nCount; ++i) {
      pRecords[i].m_Key.Set(0x1101, std::to_string(600000 + i).c_str());
      list.Add(&pRecords[i]);
    }
  }
  CViewMulti* OpenRanking() {
    CViewMulti* pView = OpenMulti();
    if (pView) pView->CreateUnitGrid(26227, nullptr);
    return pView;
  }
};

TEST_F(MultiRanking, MinuteCountsTitleTheQuickRankings) {
  CViewMulti* pView = OpenRanking();
  ASSERT_TRUE(pView);
  CRankingPanes& panes = pView->GetRankingPanes();
  std::vector<BYTE> five = Answer(0x1FF, 1, 5, 9);
  CommNotify notice = Notice(five);
  EXPECT_EQ(0, panes.OnAnswer(&notice) < 0);
  EXPECT_STREQ("5\xB7\xD6\xD6\xD3\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(1));  // 5分钟涨幅排名
  EXPECT_STREQ("5\xB7\xD6\xD6\xD3\xB5\xF8\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(4));  // 5分钟跌幅排名
  EXPECT_STREQ(panes.GetTitle(1), panes.GetList(1)->GetCategory()->title) << "the list draws its page's title";
  std::vector<BYTE> zero = Answer(0x1FF, 1, 0, 9);
  notice = Notice(zero);
  panes.OnAnswer(&notice);
  EXPECT_STREQ("\xBF\xEC\xCB\xD9\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(1));  // 快速涨幅排名
  EXPECT_STREQ("\xBF\xEC\xCB\xD9\xB5\xF8\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(4));  // 快速跌幅排名
}

// Other pages ask meanwhile and take newer numbers: the answer to the lists' own request is
// still theirs.
TEST_F(MultiRanking, TheAnswerToItsOwnRequestIsTakenAfterNewerRequests) {
  CViewMulti* pView = OpenRanking();
  ASSERT_TRUE(pView);
  ASSERT_TRUE(pView->RequestRanking());
  std::vector<BYTE> own = Answer(0x1FF, 1, 5, 9);
  NextPacketSequence(1);
  CommNotify notice = Notice(own);
  EXPECT_GT(pView->GetRankingPanes().OnAnswer(&notice), 0);
  EXPECT_STREQ("5\xB7\xD6\xD6\xD3\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB", pView->GetRankingPanes().GetTitle(1));
}

// The multi-chart page is a system page: opened again, it is the page already open, not a
// second, empty one.
// The multi-chart page and the report-analysis page opened without a record of their own are
// their system pages, found again by the next opening: a second analysis report takes the place
// of the first (which stops its calculation), not a page of its own beside it.
TEST_F(MultiRanking, TheOpenMultiChartPageIsFoundAgain) {
  const struct {
    int nTemplate;
    CRuntimeClass* pView;
    const char* name;
  } pages[] = {{29856, RUNTIME_CLASS(CViewMulti), "\xB6\xE0\xCD\xBC\xD7\xE9\xBA\xCF"},  // 多图组合
               {26024, RUNTIME_CLASS(CViewReportAnalysis), "\xB1\xA8\xB1\xED\xB7\xD6\xCE\xF6"}};  // 报表分析
  for (const auto& page : pages) {
    if (!FindDocTemplate(page.nTemplate)) AddPageTemplate(page.nTemplate, RUNTIME_CLASS(CChildFrame), page.pView);
    CKPChildFrame* pFirst = OpenPageByTemplate(page.nTemplate, TRUE);
    ASSERT_TRUE(pFirst) << page.nTemplate;
    EXPECT_STREQ(page.name, pFirst->m_PageRecord.m_strName.GetString());
    EXPECT_EQ(pFirst, OpenPageByTemplate(page.nTemplate, TRUE)) << page.nTemplate;
  }
}

TEST_F(MultiRanking, OtherSequencesTypesAndShortAnswersAreNotTaken) {
  CViewMulti* pView = OpenRanking();
  ASSERT_TRUE(pView);
  CRankingPanes& panes = pView->GetRankingPanes();
  std::vector<BYTE> other = Answer(0x1FF, 1, 5, 9);
  other[2] = BYTE(other[2] + 1);
  CommNotify notice = Notice(other);
  EXPECT_EQ(0, panes.OnAnswer(&notice));
  EXPECT_STRNE("5\xB7\xD6\xD6\xD3\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(1));
  std::vector<BYTE> type = Answer(0x1FF, 1, 5, 9);
  type[0] = 0x06;
  notice = Notice(type);
  EXPECT_EQ(0, panes.OnAnswer(&notice));
  // Nine kinds of three entries need 24 + 9 x 3 x 16 bytes: one byte less is dropped whole.
  std::vector<BYTE> cut = Answer(0x1FF, 3, 5, 27);
  cut.pop_back();
  notice = Notice(cut);
  EXPECT_EQ(-1, panes.OnAnswer(&notice));
  EXPECT_STRNE("5\xB7\xD6\xD6\xD3\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB", panes.GetTitle(1));
  std::vector<BYTE> negative = Answer(0x001, -2, 0, 0);
  notice = Notice(negative);
  EXPECT_EQ(-1, panes.OnAnswer(&notice));
}

TEST_F(MultiRanking, TwoRankingPagesKeepTheirOwnLists) {
  CViewMulti* pFirst = OpenRanking();
  CViewMulti* pSecond = OpenRanking();
  ASSERT_TRUE(pFirst && pSecond && pFirst != pSecond);
  for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i) {
    CQevGridTableSpe* pA = pFirst->GetRankingPanes().GetList(i);
    CQevGridTableSpe* pB = pSecond->GetRankingPanes().GetList(i);
    ASSERT_TRUE(pA && pB);
    EXPECT_EQ(pA, pA->GetCategory()->grid) << i;
    EXPECT_EQ(pB, pB->GetCategory()->grid) << i;
  }
  // Closing the second page leaves the first one's lists bound.
  pSecond->GetParentFrame()->DestroyWindow();
  PumpUntilIdle();
  EXPECT_EQ(pFirst->GetRankingPanes().GetList(0), pFirst->GetRankingPanes().GetList(0)->GetCategory()->grid);
}

// The panes show the list from the first index, wrapping; paging needs more securities than
// panes; the keys come from the panes of this page only.
TEST_F(MultiRanking, MultiStockPanesPageThroughTheList) {
  CViewMulti* pView = OpenMulti();
  ASSERT_TRUE(pView);
  StockRecord records[5];
  CPtrArray list;
  ListOf(records, 5, list);
  PageParams source{};
  source.type = 96;
  int nRows = 0, nCols = 0;
  ASSERT_TRUE(CViewCutPage::GetUnitGridSize(29856, nRows, nCols));
  ASSERT_EQ(1, pView->SetUpChartPanes(29856, &source, &list));
  ASSERT_EQ(nRows * nCols, pView->GetPaneCount());
  ASSERT_EQ(4, pView->GetPaneCount()) << "the default layout is 2 x 2";
  auto shown = [&] {
    std::vector<int> out;
    for (int k = 0; k < pView->GetPaneCount(); ++k) out.push_back(int(pView->GetPaneStock(k) - records));
    return out;
  };
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), shown());
  CViewCutPage* pPane = pView->GetPane(1);
  ASSERT_TRUE(pPane);
  pPane->SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  EXPECT_EQ((std::vector<int>{4, 0, 1, 2}), shown()) << "the fifth, then the first again";
  pPane->SendMessage(WM_KEYDOWN, VK_PRIOR, 1);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), shown());
  pPane->SendMessage(WM_KEYDOWN, VK_END, 1);
  EXPECT_EQ(1, pView->GetFirstIndex());
  pPane->SendMessage(WM_KEYDOWN, VK_HOME, 1);
  EXPECT_EQ(0, pView->GetFirstIndex());

  // A short list does not page, and a key from another page's pane is not taken.
  CPtrArray two;
  two.Add(&records[0]);
  two.Add(&records[1]);
  CViewMulti* pOther = OpenMulti();
  ASSERT_TRUE(pOther && pOther != pView);
  ASSERT_EQ(1, pOther->SetUpChartPanes(29856, &source, &two));
  EXPECT_EQ(nullptr, pOther->GetPaneStock(2)) << "panes past the list stay empty";
  pOther->GetPane(0)->SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  EXPECT_EQ(0, pOther->GetFirstIndex());
  pView->GetPane(0)->SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  EXPECT_EQ(0, pOther->GetFirstIndex());
  EXPECT_EQ(4, pView->GetFirstIndex());

  // Without any security there is nothing to show.
  CPtrArray none;
  EXPECT_EQ(0, pOther->SetUpChartPanes(29856, &source, &none));
}

// The ranking lists ask again on their timer only while their page is the one shown: a page
// behind another one takes no new sequence number away from the shown page's answers.
TEST_F(MultiRanking, OnlyTheShownRankingPageAsksAgain) {
  CViewMulti* pBehind = OpenRanking();
  ASSERT_TRUE(pBehind);
  CViewMulti* pShown = OpenRanking();
  ASSERT_TRUE(pShown && pShown != pBehind);
  ASSERT_EQ(pShown->GetPageFrame(), GetActiveChildFrame());
  constexpr UINT_PTR kRefreshTimer = 0x5205;
  const BYTE cBefore = GetPacketSequence();
  pBehind->SendMessage(WM_TIMER, kRefreshTimer, 0);
  EXPECT_EQ(cBefore, GetPacketSequence()) << "the page behind asked again";
  pShown->SendMessage(WM_TIMER, kRefreshTimer, 0);
  EXPECT_NE(cBefore, GetPacketSequence()) << "the shown page did not ask again";
}

// A multi-stock page set up in the frame of the ranking lists names its own page, in its
// panes too, and the caption the menu bar draws follows at once; the ranking lists asked for
// again in that page take the chart grid's place.
TEST_F(MultiRanking, AMultiStockPageInTheRankingFrameNamesItself) {
  CViewMulti* pView = OpenRanking();
  ASSERT_TRUE(pView);
  CKPChildFrame* pFrame = pView->GetPageFrame();
  ASSERT_TRUE(pFrame);
  const char kStocks[] = "\xB6\xE0\xB9\xC9\xC6\xB1\xD7\xE9\xBA\xCF";  // 多股票组合
  const char kRanking[] = "\xD7\xDB\xBA\xCF\xC5\xC5\xC3\xFB";          // 综合排名
  ASSERT_NE(-1, pView->GetTitle().Find(kRanking));
  PageParams kline{};
  kline.type = 105;
  StockRecord records[3];
  CPtrArray list;
  ListOf(records, 3, list);
  ASSERT_EQ(1, pView->SetUpChartPanes(29856, &kline, &list));
  EXPECT_STREQ(kStocks, pView->GetTitle());
  ASSERT_TRUE(pView->GetPane(0));
  EXPECT_STREQ(kStocks, pView->GetPane(0)->GetTitle()) << "a pane is titled by its page";
  ASSERT_EQ(pFrame, GetActiveChildFrame());
  EXPECT_NE(-1, pFrame->m_strDisplayTitle.Find(kStocks)) << pFrame->m_strDisplayTitle.GetString();
  EXPECT_EQ(-1, pFrame->m_strDisplayTitle.Find(kRanking)) << pFrame->m_strDisplayTitle.GetString();
  // The ranking lists again in the same page: the chart grid goes, the lists show.
  ASSERT_EQ(1, pView->CreateUnitGrid(26227, nullptr));
  EXPECT_EQ(0, pView->GetPaneCount());
  EXPECT_FALSE(pView->HasSplitter());
  ASSERT_TRUE(pView->GetRankingPanes().GetList(0));
  EXPECT_TRUE(pView->GetRankingPanes().GetList(0)->IsWindowVisible());
  EXPECT_NE(-1, pFrame->m_strDisplayTitle.Find(kRanking)) << pFrame->m_strDisplayTitle.GetString();
}

// The ranking page's title, however the page names itself again (after 81 and Enter, once the
// markets came), is the ranking's, not the security the view holds (the current one, taken from
// the page it was opened from).
TEST_F(MultiRanking, TheRankingPageIsNotTitledByASecurity) {
  AddMarket(0x1101, 1000, {{"600003", 5000}});
  struct Unlist {
    ~Unlist() { RemoveMarketInfo(0x1100); }
  } unlist;
  CViewMulti* pView = OpenRanking();
  ASSERT_TRUE(pView);
  CKPChildFrame* pFrame = pView->GetPageFrame();
  ASSERT_TRUE(pFrame);
  ASSERT_EQ(pFrame, GetActiveChildFrame());
  pView->SetCurrentStock(Listed(0x1101, "600003"));
  pView->UpdatePageTitle(0);
  const char kRanking[] = "\xD7\xDB\xBA\xCF\xC5\xC5\xC3\xFB";  // 综合排名
  EXPECT_NE(-1, pFrame->m_strDisplayTitle.Find(kRanking)) << pFrame->m_strDisplayTitle.GetString();
  EXPECT_EQ(-1, pFrame->m_strDisplayTitle.Find("N600003")) << pFrame->m_strDisplayTitle.GetString();
}

// F5 in one pane turns every pane of a multi-stock page to the other chart, and paging on
// keeps the new kind.
TEST_F(MultiRanking, F5InAPaneTurnsEveryPane) {
  CViewMulti* pView = OpenMulti();
  ASSERT_TRUE(pView);
  AddMarket(0x1101, 1000, {{"600000", 10000}, {"600001", 10000}, {"600002", 10000}, {"600003", 10000},
                           {"600004", 10000}, {"600005", 10000}});
  CPtrArray list;
  for (int i = 0; i < 6; ++i) list.Add(Listed(0x1101, std::to_string(600000 + i).c_str()));
  PageParams source{};
  source.type = 105;
  source.selector = 0x20006;
  ASSERT_EQ(1, pView->SetUpChartPanes(29856, &source, &list));
  auto types = [&] {
    std::vector<int> out;
    for (int k = 0; k < pView->GetPaneCount(); ++k) out.push_back(pView->GetPane(k)->GetPageParams()->type);
    return out;
  };
  EXPECT_EQ((std::vector<int>{105, 105, 105, 105}), types());
  pView->GetPane(2)->SendMessage(WM_KEYDOWN, VK_F5, 1);
  EXPECT_EQ((std::vector<int>{96, 96, 96, 96}), types());
  pView->GetPane(0)->SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  EXPECT_EQ((std::vector<int>{96, 96, 96, 96}), types()) << "the next securities in the new kind";
  EXPECT_EQ(list[4], pView->GetPaneStock(0));
  RemoveMarketInfo(0x1100);
}

// The periods page: the intraday chart, then K-line periods of one security; Page Down takes
// the next security of the list in every pane.
TEST_F(MultiRanking, MultiPeriodPanesFollowTheNextSecurity) {
  CViewMulti* pView = OpenMulti();
  ASSERT_TRUE(pView);
  StockRecord records[2];
  CPtrArray list;
  ListOf(records, 2, list);
  PageParams source{};
  source.type = 105;
  ASSERT_EQ(1, pView->SetUpChartPanes(29857, &source, &list));
  ASSERT_EQ(8, pView->GetPaneCount());
  for (int k = 0; k < 8; ++k) EXPECT_EQ(&records[0], pView->GetPaneStock(k)) << k;
  pView->GetPane(3)->SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(&records[1], pView->GetPaneStock(k)) << k;
  pView->GetPane(3)->SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  EXPECT_EQ(&records[0], pView->GetPaneStock(0)) << "the list wraps";
}

// The days page: one row of intraday charts of one security, the last pane today and each
// pane before it one working day earlier (over the weekend), under the band of the page.
TEST_F(MultiRanking, MultiDayPanesShowSuccessiveWorkingDays) {
  struct { int pane, rows, cols, offset; } cases[] = {{3, 1, 4, 0}, {0, 1, 4, -3}, {5, 2, 3, 0}, {0, 2, 3, -5}, {3, 2, 3, -2}};
  for (const auto& c : cases) EXPECT_EQ(c.offset, CViewMulti::PaneDayOffset(c.pane, c.rows, c.cols)) << c.pane;

  CViewMulti* pView = OpenMulti();
  ASSERT_TRUE(pView);
  AddMarket(0x1101, 1000, {{"600000", 10000}, {"600001", 10000}});  // trading on Friday 20261211
  CPtrArray list;
  list.Add(Listed(0x1101, "600000"));
  list.Add(Listed(0x1101, "600001"));
  PageParams source{};
  source.type = 96;
  source.stock = static_cast<StockRecord*>(list[0])->m_Key;
  ASSERT_EQ(1, pView->SetUpChartPanes(29941, &source, &list));  // 最近6日
  ASSERT_EQ(6, pView->GetPaneCount());
  EXPECT_EQ(CString("\xB6\xE0\xB7\xD6\xCA\xB1\xD7\xE9\xBA\xCF"), pView->GetTitle());  // 多分时组合
  const INT32 dates[] = {20261204, 20261207, 20261208, 20261209, 20261210};
  for (int k = 0; k < 6; ++k) {
    auto* pTrend = dynamic_cast<CCutStockTrend*>(pView->GetPane(k)->GetCurrentPage());
    ASSERT_TRUE(pTrend) << k;
    EXPECT_EQ(list[0], pView->GetPaneStock(k)) << k;
    EXPECT_EQ(k < 5, pTrend->HasStyle(0x800000) != 0) << "only today's pane stays live: " << k;
    if (k < 5) {
      EXPECT_EQ(dates[k], pTrend->GetDayRecord().header.date) << k;
    }
  }
  // One scale for the row: on the left of the first day, on the right of today, none between.
  constexpr DWORD kLeft = 0x10010, kRight = 0x40040;
  for (int k = 0; k < 6; ++k) {
    auto* pTrend = dynamic_cast<CCutStockTrend*>(pView->GetPane(k)->GetCurrentPage());
    for (int n = 0; n < 2; ++n) {
      const DWORD dwOptions = pTrend->GetFigure(n)->GetPainterOptions();
      EXPECT_EQ(k == 0 ? kLeft : 0u, dwOptions & kLeft) << k << " " << n;
      EXPECT_EQ(k == 5 ? kRight : 0u, dwOptions & kRight) << k << " " << n;
      // Where two days meet, only the later day's opening time names the border.
      EXPECT_EQ(k < 5, (dwOptions & PAINTER_NO_LAST_BOTTOM_TICK) != 0) << k << " " << n;
    }
  }
  // The days keep their shares of the page when it narrows (a bar opened beside it) or
  // widens again: the splitter alone would squeeze today's pane, the last.
  CRect client;
  pView->GetClientRect(&client);
  for (const int width : {client.Width() * 2 / 3, client.Width()}) {
    pView->SetWindowPos(nullptr, 0, 0, width, client.Height(), SWP_NOMOVE | SWP_NOZORDER);
    for (int k = 0; k < 6; ++k) {
      CRect pane;
      pView->GetPane(k)->GetWindowRect(&pane);
      EXPECT_NEAR(width / 6, pane.Width(), 8) << "pane " << k << " of a page " << width << " wide";
    }
  }
  // The grid sits under the band.
  const CRect band = pView->GetTitleBandRect();
  EXPECT_EQ(20, band.Height());
  CRect grid;
  pView->GetPane(0)->GetWindowRect(&grid);
  pView->ScreenToClient(&grid);
  EXPECT_GE(grid.top, band.bottom);

  // Page Down: the next security's days in every pane.
  pView->GetPane(2)->SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(list[1], pView->GetPaneStock(k)) << k;
  auto* pFirst = dynamic_cast<CCutStockTrend*>(pView->GetPane(0)->GetCurrentPage());
  ASSERT_TRUE(pFirst);
  EXPECT_EQ(20261204, pFirst->GetDayRecord().header.date);
  RemoveMarketInfo(0x1100);
}

// A page of type 132 given to the multi-chart page (the menu page's command text "132;5")
// fills every pane of the layout setting's grid; each pane shows the page itself and makes no
// grid of its own.
TEST_F(MultiRanking, ThePageOfTheRepeatedKindFillsEveryPane) {
  CViewMulti* pView = OpenMulti();
  ASSERT_TRUE(pView);
  ASSERT_EQ(1, RunMenuCommandText("132;5"));
  EXPECT_EQ(MULTI_STYLE_REPEATED, pView->GetMultiStyle());
  ASSERT_EQ(4, pView->GetPaneCount()) << "the default layout 2*2";
  EXPECT_EQ(CString("\xB6\xE0\xCD\xBC\xD7\xE9\xBA\xCF"), pView->GetTitle());  // 多图组合
  EXPECT_EQ(132, pView->GetPageParams()->type);
  for (int k = 0; k < 4; ++k) {
    auto* pPane = dynamic_cast<CViewMulti*>(pView->GetPane(k));
    ASSERT_TRUE(pPane) << k;
    EXPECT_EQ(132, pPane->GetPageParams()->type) << k;
    EXPECT_EQ(0x105, pPane->GetPageParams()->selector) << k;
    EXPECT_TRUE(pPane->GetCurrentPage()) << "the pane shows the page: " << k;
    EXPECT_EQ(0, pPane->GetPaneCount()) << k;
  }
}

}  // namespace
