/*
 * Prepares what the report window tests run in. Once per test program, the global environment
 * fills the temporary installation with connection settings and puts in two small markets. Each
 * test then opens a page frame with its view through the document template, and the tables it asks
 * for become children of that view. They stay listed in m_tables until TearDown destroys them,
 * ahead of the program that holds their parent window. Setting files and markets outlive a single
 * test, so a test that changes them has to put them into the state it needs.
 */
#include "ReportsFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/startup/app/PageTemplateMap.h"
#include "chartlib/display/PublicData.h"

namespace {
struct ReportsInstallation : Installation {
  void SetUp() override {
    Installation::SetUp();
    std::filesystem::create_directories(Path("Setting"));
    // The default connection settings log in automatically: without them the first page frame
    // asks for a login in a modal window.
    std::ifstream in(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini", std::ios::binary);
    Write("Setting/Communication.ini", std::string(std::istreambuf_iterator<char>(in), {}));
    AddReportsTestMarkets();
  }
};
// Registered during static initialisation, so before the tests run. GoogleTest owns the
// environment and deletes it.
const testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new ReportsInstallation);
}  // namespace

// Sub-type k gets the type wType + k, and its securities occupy one unbroken run of the stock
// array. For the 0x1100 market below, the runs start at 0, 1 and 6 with 1, 5 and 1 securities,
// seven in all.
void AddTestMarket(WORD wType, const std::vector<TestSubType>& subTypes) {
  auto* pInfo = new MarketInfo(wType);
  pInfo->m_nSubTypeCount = SHORT(subTypes.size());
  int nTotal = 0;
  for (const TestSubType& s : subTypes) nTotal += int(s.codes.size());
  if (nTotal) pInfo->ResizeStockArray(WORD(nTotal));
  int nIndex = 0;
  for (size_t k = 0; k < subTypes.size(); ++k) {
    MarketSubType& sub = pInfo->m_SubTypes[k];
    const std::string name = G(subTypes[k].nameUtf8);
    std::strncpy(sub.m_szName, name.c_str(), sizeof sub.m_szName - 1);
    std::strncpy(pInfo->m_szDisplayNames[k], name.c_str(), sizeof pInfo->m_szDisplayNames[k] - 1);
    sub.m_wType = WORD(wType + k);
    sub.m_nStockCount = SHORT(subTypes[k].codes.size());
    sub.m_nFirstIndex = SHORT(nIndex);
    for (const std::string& code : subTypes[k].codes) {
      StockRecord* pRecord = pInfo->GetStockAt(nIndex);
      pRecord->m_Key.Set(WORD(wType + k), code.c_str());
      // The code doubles as the name, so a security is found by the same text either way.
      std::strncpy(pRecord->m_szName, code.c_str(), sizeof pRecord->m_szName - 1);
      pInfo->AddStockToIndexes(code.c_str(), code.c_str(), "", nIndex);
      ++nIndex;
    }
  }
  AddMarketInfo(pInfo);
}

void AddReportsTestMarkets() {
  // A market with Shanghai A and B shares for every test.
  RemoveMarketInfo(0x1100);
  AddTestMarket(0x1100, {{"上证指数", {"1A0001"}},
                         {"上证A股", {"600000", "600001", "601000", "603000", "600519"}},
                         {"上证B股", {"900901"}}});
  RemoveMarketInfo(0x5100);
  AddTestMarket(0x5100, {{"期指", {"IF01"}}});
}

void WriteSetting(const std::string& name, const std::string& utf8Text) {
  std::string text = G(utf8Text);
  Installation::Write("Setting/" + name, text);
}

// The error_code overload does not throw, and a file that is already absent counts as no error, so
// tests can remove settings they never wrote.
void RemoveSetting(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(Installation::Path("Setting/" + name), ec);
}

void ReportsPage::SetUp() {
  HeadlessPageProgram::SetUp();
  AddPageTemplate(26201, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CViewCutPage));
  CDocument* pDoc = FindDocTemplate(26201)->OpenDocumentFile(nullptr, TRUE, nullptr);
  PumpUntilIdle();
  ASSERT_TRUE(pDoc);
  POSITION pos = pDoc->GetFirstViewPosition();
  m_pView = DYNAMIC_DOWNCAST(CViewCutPage, pDoc->GetNextView(pos));
  ASSERT_TRUE(m_pView);
  m_pFrame = DYNAMIC_DOWNCAST(CKPChildFrame, m_pView->GetParentFrame());
  ASSERT_TRUE(m_pFrame);
  m_pView->MoveWindow(0, 0, 600, 400);
}

// A table whose window is already gone, or was never created, is still deleted here; tests must
// not delete one themselves.
void ReportsPage::TearDown() {
  for (CTableBaseWnd* pTable : m_tables) {
    if (pTable->GetSafeHwnd()) pTable->DestroyWindow();
    delete pTable;
  }
  m_tables.clear();
  HeadlessPageProgram::TearDown();
}

PageParams ReportsPage::Report(int nKind, int nClass, WORD wMarket, const char* pszNameUtf8) {
  PageParams pp;
  pp.Clear();
  pp.type = nKind;
  pp.selector = nClass;
  pp.stock.m_wMarketType = wMarket;
  if (pszNameUtf8) pp.SetName(G(pszNameUtf8).c_str());
  return pp;
}

CTableBaseWnd* ReportsPage::NewTable(const PageParams* pp) {
  auto* pTable = new CTableBaseWnd;
  // Listed before Create, so that TearDown frees the object even when creation fails.
  m_tables.push_back(pTable);
  EXPECT_TRUE(pTable->Create(pp, CRect(0, 0, 600, 400), m_pView, 101));
  pTable->MoveWindow(0, 0, 600, 400);
  return pTable;
}
