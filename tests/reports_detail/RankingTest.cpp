// The comprehensive ranking lists: the request of the nine categories, the split of an answer
// into the lists of their categories, the rows of a block and the focus mark moving from list
// to list.
#include "DetailFixture.h"

#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "platform/sys/files/StdioFile.h"
#include "reports/quote/QevGridTableSpe.h"

using namespace detailtest;

namespace {

RankingEntry Entry(WORD wType, const char* pszCode, INT32 price, INT32 value) {
  RankingEntry e{};
  e.marketType = wType;
  std::memcpy(e.code, pszCode, std::min<size_t>(6, std::strlen(pszCode)));
  e.price = price;
  e.value = value;
  return e;
}

// A 0x0205 answer: the categories' mask at 16, the entries per category at 18, the lists in
// bit order from 24.
std::vector<BYTE> RankingAnswer(WORD wMask, SHORT nPerCategory, const std::vector<RankingEntry>& entries) {
  std::vector<BYTE> b(24 + sizeof(RankingEntry) * entries.size(), 0);
  const WORD wType = RANKING_REQUEST;
  std::memcpy(b.data(), &wType, 2);
  std::memcpy(b.data() + 16, &wMask, 2);
  std::memcpy(b.data() + 18, &nPerCategory, 2);
  if (!entries.empty()) std::memcpy(b.data() + 24, entries.data(), sizeof(RankingEntry) * entries.size());
  return b;
}

class Ranking : public DetailPage {
 protected:
  void SetUp() override {
    DetailPage::SetUp();
    for (const char* code : {"600000", "600001", "601000", "603000"}) {
      StockKey k = Key(0x1101, code);
      if (StockRecord* p = FindStockByCode(&k, FALSE)) p->m_lPrevClose = 1000;
    }
  }
  void TearDown() override {
    for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i) GetRankingCategory(i)->grid = nullptr;
    DetailPage::TearDown();
  }
  // A list of category i in a window of the page (or another parent), its columns made.
  CQevGridTableSpe* List(int nCategory, CWnd* pParent = nullptr, int nHeight = 200) {
    auto* pGrid = new CQevGridTableSpe;
    EXPECT_TRUE(pGrid->Create(CRect(0, 0, 300, nHeight), pParent ? pParent : m_pView, UINT(200 + nCategory), 0x50810000));
    pGrid->SetCategory(GetRankingCategory(nCategory));
    CGridStyleInfo style;
    style.flags = GSI_REBUILD_COLUMNS;
    style.rowCount = 1;
    pGrid->ApplyStyleInfo(&style);
    return pGrid;
  }
  static std::string Cell(CQevGridTableSpe* pGrid, int nRow, int nId) {
    return std::string(pGrid->GetCellText(nRow, pGrid->ColumnIndexOfId(nId)));
  }
};

TEST_F(Ranking, OneRequestAsksForTheNineCategoriesOfTheMarket) {
  CQevGridTableSpe* pGrid = List(0);
  PageParams pp = Report(0x20, 0, 0x1101);
  pGrid->SetPageParams(&pp);
  int nLength = 0;
  BYTE* p = pGrid->BuildRowRequests(nullptr, 5, &nLength, 0, nullptr, nullptr, nullptr);
  ASSERT_TRUE(p);
  ASSERT_EQ(RANKING_REQUEST_SIZE, nLength);
  std::vector<BYTE> r(p, p + nLength);
  FreeRequestPacket(p);
  auto word = [&](int at) { return int(r[size_t(at)] | r[size_t(at) + 1] << 8); };
  EXPECT_EQ(0x0205, word(0));
  EXPECT_EQ(5, r[2]);
  INT32 requester;
  std::memcpy(&requester, r.data() + 4, 4);
  EXPECT_EQ(pGrid->GetRequesterKey(), requester);
  EXPECT_EQ(0x1101, word(8));
  EXPECT_EQ(2, word(16));
  EXPECT_EQ(0x1101, word(20));
  EXPECT_EQ((200 - 1) / 21 - 1, word(22)) << "rows per category from the client height";
  EXPECT_EQ(0x1FF, word(24));
  EXPECT_EQ(std::vector<BYTE>(10, 0), std::vector<BYTE>(r.begin() + 26, r.end()));
  // A list in a window without a grandparent asks for 9; a list without a category not at all.
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 300, 400), nullptr, 0));
  CQevGridTableSpe* pLoose = List(1, &top, 400);
  EXPECT_EQ(9, pLoose->RowsPerCategory());
  pLoose->SetCategory(nullptr);
  EXPECT_EQ(nullptr, pLoose->BuildRowRequests(nullptr, 5, &nLength, 0, nullptr, nullptr, nullptr));
  top.DestroyWindow();
}

TEST_F(Ranking, AnAnswerFillsEachListWithItsOwnCategory) {
  CQevGridTableSpe* pRise = List(0);  // bit 0x001
  CQevGridTableSpe* pFall = List(3);  // bit 0x002
  CQevGridTableSpe* pAmount = List(8);  // bit 0x100
  PageParams pp = Report(0x20, 0, 0x1101);
  pRise->SetPageParams(&pp);
  int nLength = 0;
  FreeRequestPacket(pRise->BuildRowRequests(nullptr, 5, &nLength, 0, nullptr, nullptr, nullptr));
  ASSERT_GE(GetRankingRowCount(), 3);
  // Three per category; the fall list carries an entry of market type 0 and an unknown code.
  const std::vector<RankingEntry> entries = {
      Entry(0x1101, "600000", 1100, 1000), Entry(0x1101, "600001", 1050, 500), Entry(0x1101, "601000", 1010, 100),
      Entry(0x1101, "603000", 900, -1000), Entry(0, "600000", 0, -500), Entry(0x1101, "999999", 990, -100),
      Entry(0x1101, "600000", 1100, 123456), Entry(0x1101, "600001", 0, 23456), Entry(0x1101, "601000", 1010, 3456)};
  EXPECT_EQ(3, DistributeRankingAnswer(RankingAnswer(0x103, 3, entries).data(), int(24 + 16 * entries.size())));
  EXPECT_EQ(4, pRise->GetRowCount());
  EXPECT_EQ(0u, Cell(pRise, 1, 10067).find("+10.00")) << Cell(pRise, 1, 10067);
  EXPECT_EQ(2, pFall->GetRowCount()) << "entries without a market or a listed security leave no row";
  // A fall's text carries the one minus it is drawn with, as the report's changes do.
  EXPECT_EQ("-10.00%", Cell(pFall, 1, 10067));
  EXPECT_EQ(4, pAmount->GetRowCount());
  EXPECT_NE(std::string::npos, Cell(pAmount, 1, 10067).find("1234.56")) << Cell(pAmount, 1, 10067);
  const StockKey second = Key(0x1101, "600001");
  char reference[48];
  CKPGridTable::FormatSignedNumber(1000, 1000, GetPriceUnit(&second), short(GetPriceDecimals(&second)), reference,
                                   sizeof reference, 0);
  EXPECT_EQ(reference, Cell(pAmount, 2, 10049)) << "a price of 0 shows the reference";
  // A block of another category leaves a list unchanged.
  std::vector<BYTE> other = RankingAnswer(0x004, 1, {Entry(0x1101, "603000", 1000, 1)});
  pRise->FillFromRankingBlock(other.data(), int(other.size()), 0);
  EXPECT_EQ(4, pRise->GetRowCount());
  // An answer cut short fills what came.
  std::vector<BYTE> cut = RankingAnswer(0x001, 3, {entries[0], entries[1], entries[2]});
  cut.resize(24 + 16 * 2 + 7);
  DistributeRankingAnswer(cut.data(), int(cut.size()));
  EXPECT_EQ(3, pRise->GetRowCount());
}

TEST_F(Ranking, ArrowDownFromTheLastRowMovesTheMarkToTheNextList) {
  CQevGridTableSpe* pUpper = List(0);
  CQevGridTableSpe* pLower = List(3);
  FreeRequestPacket(pUpper->BuildRowRequests(nullptr, 5, nullptr, 0, nullptr, nullptr, nullptr));
  DistributeRankingAnswer(RankingAnswer(0x003, 2, {Entry(0x1101, "600000", 1100, 1000), Entry(0x1101, "600001", 1050, 500),
                                                   Entry(0x1101, "603000", 900, -1000), Entry(0x1101, "601000", 990, -10)})
                              .data(),
                          24 + 16 * 4);
  ASSERT_EQ(3, pUpper->GetRowCount());
  pUpper->SetFocusCell(1, 1);
  EXPECT_FALSE(pLower->MoveFocusMark(pUpper, VK_DOWN)) << "only from the last row";
  pUpper->SetFocusCell(2, 1);
  EXPECT_TRUE(pLower->MoveFocusMark(pUpper, VK_DOWN));
  EXPECT_FALSE(pUpper->GetFocusCell().IsValid());
  EXPECT_EQ(1, pLower->GetFocusCell().row);
  EXPECT_EQ(1, pLower->GetFocusCell().col);
  // Up from the first row goes to the other list's last row.
  EXPECT_TRUE(pUpper->MoveFocusMark(pLower, VK_UP));
  EXPECT_EQ(2, pUpper->GetFocusCell().row);
}

// A block choice of a list's menu adds the list's focused security to that system block; a
// choice past the blocks adds nothing.
TEST_F(Ranking, ABlockChoiceAddsTheFocusedSecurity) {
  CQevGridTableSpe* pList = List(0);
  FreeRequestPacket(pList->BuildRowRequests(nullptr, 5, nullptr, 0, nullptr, nullptr, nullptr));
  DistributeRankingAnswer(RankingAnswer(0x001, 1, {Entry(0x1101, "600001", 1050, 500)}).data(), 24 + 16);
  ASSERT_EQ(2, pList->GetRowCount());
  ::CreateDirectory(GetPathOfType(PATH_BLOCK), nullptr);
  const CString catalogue = GetPathOfType(PATH_BLOCK) + "block.def";
  const BOOL bKept = ::CopyFile(catalogue, catalogue + ".kept", FALSE);
  {
    CStdioFile file;
    ASSERT_TRUE(file.Open(catalogue, CFile::modeCreate | CFile::modeWrite));
    file.WriteString("[A]\nRANKA1=\nRANKA2=\n");
  }
  CPublicData* pData = GetPublicData();
  ASSERT_EQ(1, pData->SaveBlockFile("RANKA2", BLOCK_CREATE, nullptr, "", FALSE));
  pList->SetFocusCell(1, 1);
  pList->SendMessage(WM_COMMAND, ID_RANKING_BLOCK_FIRST + 1, 0);
  pList->SendMessage(WM_COMMAND, ID_RANKING_BLOCK_FIRST + 7, 0);
  CPtrArray stocks;
  pData->ReadBlockFile(&stocks, "RANKA2", FALSE, nullptr, nullptr, 0);
  ASSERT_EQ(1, stocks.GetSize());
  EXPECT_EQ(std::string("600001"), std::string(StockCodeText(static_cast<StockRecord*>(stocks[0])->m_Key)));
  pData->SaveBlockFile("RANKA2", BLOCK_DELETE, nullptr, "", FALSE);
  ::DeleteFile(catalogue);
  if (bKept) {
    ::CopyFile(catalogue + ".kept", catalogue, FALSE);
    ::DeleteFile(catalogue + ".kept");
  }
}

}  // namespace
