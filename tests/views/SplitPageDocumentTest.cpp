// Page documents of pages cut into units: a split page keeps its units, what each unit shows
// (its page, its further tabs, its lock) and the splitter's sizes across a restart; a file
// written before units kept their pages still opens; multi-chart pages rebuild their grid;
// and a linked view follows a security chosen in another view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/startup/app/KPDoc.h"
#include "views/info/KPSplitViewBase.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/panes/CutBase.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/PageParams.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "frames/PageOpening.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/views/ShanghaiTestMarket.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "views/tabs/STSplitterWnd.h"
#include "views/pageview/UnitDepth.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"

namespace split_documents {

const char kReportCaption[] = "\xD0\xD0\xC7\xE9\xB1\xA8\xBC\xDB\xB1\xED";  // 行情报价表
const char kIntradayCaption[] = "\xD7\xDF\xCA\xC6\xCD\xBC";                 // 走势图
const char kDailyCaption[] = "\xC8\xD5\xCF\xDF\xCD\xBC";                    // 日线图

void PressCtrl(bool bDown) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = bDown ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

std::string FileBytes(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead)) return std::string();
  std::string bytes(size_t(file.GetLength()), '\0');
  file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

int ViewCount(CDocument* pDoc) {
  int n = 0;
  for (POSITION pos = pDoc->GetFirstViewPosition(); pos; pDoc->GetNextView(pos)) ++n;
  return n;
}

class SplitPageDocuments : public HeadlessPageProgram {
 protected:
  SplitPageDocuments() : HeadlessPageProgram(800, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    m_pTemplate = AddPageTemplate(TEMPLATE_SPLIT_PAGE, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CKPSplitViewBase));
    CKPSplitViewBase::BuildUnitMenu();
    // The units' pages open on the securities of the unit kinds.
    AddShanghaiTestMarket({"000001", "600000", "600001"});
    m_record.m_strName = "SplitUnitsPage";
    m_record.m_nTemplateId = TEMPLATE_SPLIT_PAGE;
    m_strPath = m_record.GetFilePath(".qte");
  }
  void TearDown() override {
    HeadlessPageProgram::TearDown();
    ::DeleteFile(m_strPath);
    ::WritePrivateProfileString(m_record.m_strName, nullptr, nullptr, GetPageConfig()->GetPath());
    // The pages' last requests leave the dispatcher's batch before the market goes.
    ::Sleep(kDispatchDelay + 50);
    PumpUntilIdle();
    RemoveMarketInfo(0x1100);
  }
  static CKPSplitViewBase* MainUnitOf(CDocument* pDoc) {
    if (!pDoc) return nullptr;
    POSITION pos = pDoc->GetFirstViewPosition();
    return DYNAMIC_DOWNCAST(CKPSplitViewBase, pDoc->GetNextView(pos));
  }
  CKPSplitViewBase* OpenNew() {
    m_pDoc = m_pTemplate->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    CKPSplitViewBase* pMain = MainUnitOf(m_pDoc);
    if (pMain) pMain->MoveWindow(0, 0, 600, 400);
    return pMain;
  }
  // A new page cut into a left and a right unit (both null when the cut failed).
  CKPSplitViewBase* OpenSideBySide(CKPSplitViewBase*& pLeft, CKPSplitViewBase*& pRight) {
    pLeft = pRight = nullptr;
    CKPSplitViewBase* pMain = OpenNew();
    if (!pMain || pMain->OnUnitCommand(29983) != 1) return pMain;
    pLeft = DYNAMIC_DOWNCAST(CKPSplitViewBase, pMain->GetFirstPane());
    pRight = DYNAMIC_DOWNCAST(CKPSplitViewBase, pMain->GetSecondPane());
    return pMain;
  }
  // The page closed and opened again from its file, as the next start of the program does.
  CKPSplitViewBase* Restart() {
    CloseAllPages();
    m_pDoc = m_pTemplate->OpenDocumentFile(m_strPath, TRUE, &m_record);
    PumpUntilIdle();
    return MainUnitOf(m_pDoc);
  }
  // The same through the page list, as its menu command opens a user's page.
  CKPSplitViewBase* RestartFromPageList() {
    GetPageConfig()->SavePageInfo(&m_record, TRUE);
    CloseAllPages();
    CKPChildFrame* pFrame = OpenPageDialog(m_record.m_strName, TRUE);
    PumpUntilIdle();
    m_pDoc = pFrame ? pFrame->GetActiveDocument() : nullptr;
    return MainUnitOf(m_pDoc);
  }
  static CString Caption(CKPSplitViewBase* pUnit, CWnd* pTab) {
    for (int i = 0; i < pUnit->GetTabBar()->GetItemCount(); ++i)
      if (pUnit->GetTabBar()->GetItemData(i) == DWORD_PTR(pTab)) return pUnit->GetTabBar()->GetItemText(i);
    return "(none)";
  }

  CKPMultiDocTemplate* m_pTemplate = nullptr;
  CDocument* m_pDoc = nullptr;
  CPageRecord m_record;
  CString m_strPath;
};

TEST_F(SplitPageDocuments, UnitsTheirPagesTabsAndLocksSurviveARestart) {
  CKPSplitViewBase *pLeft = nullptr, *pRight = nullptr;
  CKPSplitViewBase* pMain = OpenSideBySide(pLeft, pRight);
  ASSERT_TRUE(pMain && pLeft && pRight);
  pLeft->OnUnitCommand(40531);   // 行情报价表
  pRight->OnUnitCommand(40533);  // 走势图
  PressCtrl(true);
  pRight->OnUnitCommand(40536);  // 日线图 as a second tab, shown
  PressCtrl(false);
  pRight->OnUnitCommand(40510);  // 锁定单元
  ASSERT_EQ(2, pRight->GetTabCount());
  pMain->GetSplitter()->SetSplitRatio(0.7f);

  ASSERT_TRUE(static_cast<CKPDoc*>(m_pDoc)->SavePageFile(&m_record, PAGE_SAVE_ALWAYS));
  const std::string bytes = FileBytes(m_strPath);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(std::string("\x01\x00\x05\x00", 4), bytes.substr(0, 4))
      << "one record (the units are inside it) in the format whose units keep their pages";

  CKPSplitViewBase* pMain2 = Restart();
  ASSERT_TRUE(pMain2) << "the page opens again from the page list";
  ASSERT_EQ(2, pMain2->GetLayoutKind());
  auto* pLeft2 = DYNAMIC_DOWNCAST(CKPSplitViewBase, pMain2->GetFirstPane());
  auto* pRight2 = DYNAMIC_DOWNCAST(CKPSplitViewBase, pMain2->GetSecondPane());
  ASSERT_TRUE(pLeft2 && pRight2) << "units read back are analysis units";
  EXPECT_EQ(3, ViewCount(m_pDoc));
  EXPECT_FLOAT_EQ(0.7f, pMain2->GetSplitter()->GetSplitRatio()) << "the units keep their share of the page";

  ASSERT_EQ(1, pLeft2->GetTabCount());
  EXPECT_TRUE(pLeft2->GetTabView(0)->IsKindOf(RUNTIME_CLASS(CViewReport)));
  EXPECT_EQ(CString(kReportCaption), Caption(pLeft2, pLeft2->GetTabView(0)));
  EXPECT_FALSE(pLeft2->PageHasStyle(UNIT_LOCKED));

  ASSERT_EQ(2, pRight2->GetTabCount());
  auto* pShown = DYNAMIC_DOWNCAST(CViewCutPage, pRight2->GetActiveView());
  ASSERT_TRUE(pShown);
  EXPECT_TRUE(pShown->IsKindOf(RUNTIME_CLASS(CViewQuote)));
  EXPECT_EQ(105, pShown->GetPageParams()->type) << "the shown page is the daily chart";
  EXPECT_EQ(CString(kDailyCaption), Caption(pRight2, pShown));
  auto* pOther = DYNAMIC_DOWNCAST(CViewCutPage, pRight2->GetTabView(pRight2->GetActiveIndex() == 0 ? 1 : 0));
  ASSERT_TRUE(pOther);
  EXPECT_EQ(96, pOther->GetPageParams()->type);
  EXPECT_EQ(CString(kIntradayCaption), Caption(pRight2, pOther));
  EXPECT_TRUE(pRight2->PageHasStyle(UNIT_LOCKED));
  EXPECT_TRUE(pShown->TestStateFlags(2)) << "a unit's page keeps its own data box, as when inserted";
  EXPECT_EQ(2, pLeft2->GetLinkGroup());
  EXPECT_EQ(3, pRight2->GetLinkGroup());

  // Saved again, the page reads back the same way.
  ASSERT_TRUE(static_cast<CKPDoc*>(m_pDoc)->SavePageFile(&m_record, PAGE_SAVE_ALWAYS));
  CKPSplitViewBase* pMain3 = Restart();
  ASSERT_TRUE(pMain3);
  auto* pRight3 = DYNAMIC_DOWNCAST(CKPSplitViewBase, pMain3->GetSecondPane());
  ASSERT_TRUE(pRight3);
  EXPECT_EQ(2, pRight3->GetTabCount());
  EXPECT_EQ(3, ViewCount(m_pDoc));
}

// The form earlier builds wrote: every view of the document counted, the units written again
// after their container, format 4 without the units' pages.
TEST_F(SplitPageDocuments, AnEarlierFileThatCountedItsUnitsStillOpens) {
  CKPSplitViewBase* pMain = OpenNew();
  ASSERT_TRUE(pMain);
  ASSERT_EQ(1, pMain->OnUnitCommand(29985));
  CViewCutPage* pUpper = pMain->GetFirstPane();
  CViewCutPage* pLower = pMain->GetSecondPane();
  ASSERT_TRUE(pUpper && pLower);
  ASSERT_EQ(1, pUpper->OnUnitCommand(29983)) << "the upper unit cut again: five views in all";
  {
    CFile file(m_strPath, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar << short(ViewCount(m_pDoc)) << WORD(4);
    PageFormatVersion = 4;
    for (POSITION pos = m_pDoc->GetFirstViewPosition(); pos;) m_pDoc->GetNextView(pos)->Serialize(ar);
    for (int i = 0; i < 11; ++i) ar << INT32(0);
  }
  ASSERT_EQ(5, ViewCount(m_pDoc));

  CKPSplitViewBase* pMain2 = Restart();
  ASSERT_TRUE(pMain2) << "an earlier split page opens";
  EXPECT_EQ(1, pMain2->GetLayoutKind());
  auto* pUpper2 = DYNAMIC_DOWNCAST(CKPSplitViewBase, pMain2->GetFirstPane());
  ASSERT_TRUE(pUpper2);
  EXPECT_EQ(2, pUpper2->GetLayoutKind());
  EXPECT_EQ(5, ViewCount(m_pDoc)) << "each unit once";

  // A file that counts more views than its tree holds belongs to another page.
  {
    CFile file(m_strPath, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar << short(7) << WORD(4);
    PageFormatVersion = 4;
    pMain2->Serialize(ar);
  }
  EXPECT_EQ(nullptr, Restart());
}

// Taking units apart leaves the frame without an active view; putting them together again
// hands the keys to the intraday or daily chart or the report a unit shows, and a page
// opened from its file starts there.
TEST_F(SplitPageDocuments, TheChartAUnitShowsBecomesTheActiveViewAgain) {
  CKPSplitViewBase *pLeft = nullptr, *pRight = nullptr;
  CKPSplitViewBase* pMain = OpenSideBySide(pLeft, pRight);
  ASSERT_TRUE(pMain && pLeft && pRight);
  CKPChildFrame* pFrame = pMain->GetPageFrame();
  ASSERT_TRUE(pFrame);
  auto shown = [](CKPSplitViewBase* pUnit) { return DYNAMIC_DOWNCAST(CViewCutPage, pUnit->GetActiveView()); };
  auto reattach = [&] {
    pFrame->SetActiveViewQuiet(nullptr);
    pMain->ReattachFrameViews();
    return pFrame->GetActiveView();
  };

  struct Case {
    UINT left, right;
    int expected;  // 0 none, 1 the left unit's page, 2 the right unit's page
    const char* what;
  } const cases[] = {
      {40531, 40536, 2, "a report beside a daily chart: the last of them, depth first"},
      {40533, 40534, 1, "an intraday chart beside a multi-day chart: the intraday chart"},
      {40537, 40534, 0, "a market overview beside a multi-day chart: no unit takes the keys"},
  };
  for (const Case& c : cases) {
    pLeft->OnUnitCommand(c.left);
    pRight->OnUnitCommand(c.right);
    CView* pExpected = c.expected == 1 ? shown(pLeft) : c.expected == 2 ? shown(pRight) : nullptr;
    EXPECT_EQ(pExpected, reattach()) << c.what;
  }

  pLeft->OnUnitCommand(40531);
  pRight->OnUnitCommand(40536);
  ASSERT_TRUE(static_cast<CKPDoc*>(m_pDoc)->SavePageFile(&m_record, PAGE_SAVE_ALWAYS));
  CKPSplitViewBase* pMain2 = Restart();
  ASSERT_TRUE(pMain2);
  auto* pRight2 = DYNAMIC_DOWNCAST(CKPSplitViewBase, pMain2->GetSecondPane());
  ASSERT_TRUE(pRight2 && pMain2->GetPageFrame());
  EXPECT_EQ(shown(pRight2), pMain2->GetPageFrame()->GetActiveView()) << "the reopened page starts on its chart";
}

// A page file naming a page class this program does not know: the unit reads the page's
// record itself, a further tab becomes a plain page view, and the page still opens.
TEST_F(SplitPageDocuments, AnUnknownPageClassInAUnitIsReadThrough) {
  CKPSplitViewBase* pMain = OpenNew();
  ASSERT_TRUE(pMain);
  pMain->OnUnitCommand(40533);  // 走势图
  PressCtrl(true);
  pMain->OnUnitCommand(40536);  // 日线图
  PressCtrl(false);
  ASSERT_EQ(2, pMain->GetTabCount());
  ASSERT_TRUE(static_cast<CKPDoc*>(m_pDoc)->SavePageFile(&m_record, PAGE_SAVE_ALWAYS));
  std::string bytes = FileBytes(m_strPath);
  int nRenamed = 0;
  for (size_t at = bytes.find("CViewQuote"); at != std::string::npos; at = bytes.find("CViewQuote", at)) {
    bytes.replace(at, 10, "CViewQuotX");
    ++nRenamed;
  }
  ASSERT_EQ(2, nRenamed) << "the shown page and the further tab";
  {
    CFile file(m_strPath, CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), UINT(bytes.size()));
  }

  CKPSplitViewBase* pMain2 = Restart();
  ASSERT_TRUE(pMain2);
  ASSERT_EQ(1, pMain2->GetTabCount());
  EXPECT_FALSE(pMain2->GetTabView(0)->IsKindOf(RUNTIME_CLASS(CViewQuote)));
  EXPECT_EQ(CString(kIntradayCaption), Caption(pMain2, pMain2->GetTabView(0)));
}

// Every level of units read lays out the levels inside it again: a file nesting its units
// far deeper than a page can be cut is refused at once instead of keeping the page busy for
// minutes. A page at the limit still opens, and its deepest unit is not cut again.
TEST_F(SplitPageDocuments, UnitsNestedPastTheLimitAreRefused) {
  auto writeNested = [&](int nLevels) {
    CFile file(m_strPath, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    PageFormatVersion = PAGE_FORMAT_UNIT_CONTENT;
    ar << short(1) << WORD(PAGE_FORMAT_UNIT_CONTENT);
    PageParams params{};
    // Each level cuts its first unit again; the last units show nothing.
    std::function<void(int)> unit = [&](int nBelow) {
      ar << INT32(0) << INT32(nBelow > 0 ? 1 : 0);
      params.Serialize(ar);
      if (nBelow == 0) {
        ar << CString("") << BYTE(0) << INT32(-1) << BYTE(0) << DWORD(0) << BYTE(0) << WORD(0xFFFF);
        return;
      }
      for (int i = 0; i < 4; ++i) ar << DWORD(0);
      ar << WORD(0xFFFF) << BYTE(1);
      unit(nBelow - 1);
      ar << BYTE(2);
      unit(0);
    };
    unit(nLevels);
    for (int i = 0; i < 11; ++i) ar << INT32(0);
  };

  writeNested(kMaxUnitDepth);
  CKPSplitViewBase* pMain = Restart();
  ASSERT_TRUE(pMain) << "a page cut as deeply as allowed opens";
  CViewCutPage* pDeepest = pMain;
  for (int i = 0; i < kMaxUnitDepth && pDeepest; ++i) pDeepest = pDeepest->GetFirstPane();
  ASSERT_TRUE(pDeepest);
  EXPECT_EQ(kMaxUnitDepth, UnitDepthOf(pDeepest));
  EXPECT_EQ(0, pDeepest->SplitUnit(2)) << "a page cut deeper could not be opened again";

  writeNested(kMaxUnitDepth + 1);
  EXPECT_EQ(nullptr, Restart());
}

// ---- Multi-chart pages ----

class MultiChartDocuments : public SplitPageDocuments {
 protected:
  void SetUp() override {
    SplitPageDocuments::SetUp();
    m_pMulti = AddPageTemplate(29856, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CViewMulti));
    m_record.m_nTemplateId = 29856;
  }
  CViewMulti* Open(LPCSTR pszPath) {
    m_pDoc = m_pMulti->OpenDocumentFile(pszPath, TRUE, pszPath ? &m_record : nullptr);
    PumpUntilIdle();
    if (!m_pDoc) return nullptr;
    POSITION pos = m_pDoc->GetFirstViewPosition();
    return DYNAMIC_DOWNCAST(CViewMulti, m_pDoc->GetNextView(pos));
  }
  CKPMultiDocTemplate* m_pMulti = nullptr;
};

TEST_F(MultiChartDocuments, TheGridIsBuiltAgainFromThePageItWasOpenedOn) {
  struct Case {
    UINT command;  // 0: a page of the repeated kind given to the page
    const char* code;
    WORD style;  // after reading
    int panes;
  } cases[] = {
      {29856, "600001", MULTI_STYLE_STOCKS, 4},
      {29857, "600000", MULTI_STYLE_PERIODS, 8},
      {29856, "000000", 0, 0},  // the placeholder security is not opened again
      {29940, "600001", MULTI_STYLE_DAYS, 5},  // 最近5日
      {0, "600001", MULTI_STYLE_REPEATED, 4},
  };
  for (const Case& c : cases) {
    CViewMulti* pView = Open(nullptr);
    ASSERT_TRUE(pView);
    StockRecord* pFirst = FindStockByCode(&GetMarketInfo(0x1100)->GetStockAt(1)->m_Key, FALSE);
    StockRecord* pSecond = FindStockByCode(&GetMarketInfo(0x1100)->GetStockAt(2)->m_Key, FALSE);
    ASSERT_TRUE(pFirst && pSecond);
    CPtrArray list;
    list.Add(pFirst);
    list.Add(pSecond);
    PageParams source{};
    source.type = 96;
    source.stock.Set(0x1101, c.code);
    if (c.command) {
      ASSERT_EQ(1, pView->SetUpChartPanes(c.command, &source, &list)) << c.command;
    } else {
      source.type = MULTI_REPEATED_PAGE_TYPE;
      source.selector = 0x105;
      ASSERT_EQ(1, pView->CreateCutPage(&source, 1, 1, 0, 0));
    }
    ASSERT_TRUE(static_cast<CKPDoc*>(m_pDoc)->SavePageFile(&m_record, PAGE_SAVE_ALWAYS));
    CloseAllPages();

    CViewMulti* pRead = Open(m_strPath);
    ASSERT_TRUE(pRead) << c.command << " " << c.code;
    EXPECT_EQ(c.style, pRead->GetMultiStyle()) << c.code;
    EXPECT_EQ(c.panes, pRead->GetPaneCount()) << c.code;
    if (c.style == MULTI_STYLE_REPEATED) {
      for (int k = 0; k < c.panes; ++k) {
        EXPECT_EQ(MULTI_REPEATED_PAGE_TYPE, pRead->GetPane(k)->GetPageParams()->type) << k;
        EXPECT_EQ(0x105, pRead->GetPane(k)->GetPageParams()->selector) << k;
      }
    } else if (c.panes > 0) {
      ASSERT_TRUE(pRead->GetPaneStock(0));
      EXPECT_EQ(CString(c.code), pRead->GetPaneStock(0)->GetCode()) << "the grid starts at the saved security";
    }
    CloseAllPages();
  }

  // A page file of the earlier format holds no grid: the page opens as it was written.
  CViewMulti* pView = Open(nullptr);
  ASSERT_TRUE(pView);
  {
    CFile file(m_strPath, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar << short(1) << WORD(4);
    PageFormatVersion = 4;
    pView->Serialize(ar);
    for (int i = 0; i < 11; ++i) ar << INT32(0);
  }
  CloseAllPages();
  CViewMulti* pEarlier = Open(m_strPath);
  ASSERT_TRUE(pEarlier);
  EXPECT_EQ(0, pEarlier->GetPaneCount());
}

// ---- The linked view ----

// A view that a linked view drives: its right-hand panel (when it has one) and what it is
// asked, recorded.
class CSyncTarget : public CViewCutPage {
  DECLARE_DYNCREATE(CSyncTarget)
 public:
  BOOL HasLinkPanel() override { return hasPanel; }
  int GetLinkPanelMode() override { return panelMode; }
  StockRecord* GetLinkPanelStock() override { return pPanelStock; }
  void ShowInLinkPanel(StockRecord* pRecord) override {
    pPanelStock = pRecord;
    ++shown;
  }
  void SetLinkPanelMode(int nMode) override {
    panelMode = nMode;
    ++modeSwitches;
  }
  BOOL IsChartPage() override { return chartPage; }
  int RequestPageData(int, int, int) override { return ++requests; }
  int ChangeStock(StockRecord* pRecord, DWORD, int, CPtrArray*) override {
    changed = pRecord;
    return 1;
  }
  BOOL hasPanel = TRUE;
  BOOL chartPage = TRUE;
  int panelMode = 1;
  StockRecord* pPanelStock = nullptr;
  StockRecord* changed = nullptr;
  int shown = 0, modeSwitches = 0, requests = 0;
};
IMPLEMENT_DYNCREATE(CSyncTarget, CViewCutPage)

class LinkedViewSync : public HeadlessPageProgram {
 protected:
  LinkedViewSync() : HeadlessPageProgram(800, 600) {}
  template <class T>
  T* MakeView(UINT nId) {
    auto* p = new T;
    EXPECT_TRUE(p->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), m_pMain, nId, nullptr));
    return p;
  }
};

TEST_F(LinkedViewSync, TheLinkedViewsPanelFollowsTheSecurityAndItsMode) {
  StockRecord shanghai, shanghai2, hongkong;
  shanghai.m_Key.Set(0x1101, "600000");
  shanghai2.m_Key.Set(0x1101, "600001");
  hongkong.m_Key.Set(0x2101, "00005");
  auto* pSource = MakeView<CViewCutPage>(1);
  EXPECT_EQ(0, pSource->SyncLinkedView(3, &shanghai, 0, nullptr)) << "nothing follows without a linked view";
  auto* pTarget = MakeView<CSyncTarget>(2);
  pSource->SetLinkedView(pTarget);

  struct Case {
    const char* what;
    BOOL chartPage;
    StockRecord* panelStock;  // before
    int panelMode;            // before
    int mode;                 // asked for
    int flag;
    int result;
    int modeAfter;
    BOOL shown;
  } cases[] = {
      {"same group and mode: only shown", TRUE, &shanghai, 3, 3, 0, 1, 3, TRUE},
      {"the security already shown", TRUE, &shanghai2, 3, 3, 0, 1, 3, FALSE},
      {"another group switches a chart page's panel", TRUE, &hongkong, 3, 3, 1, 1, 3, FALSE},
      {"another mode switches a chart page's panel", TRUE, &shanghai, 1, 4, 1, 1, 4, FALSE},
      {"nothing changed", TRUE, &shanghai, 4, 4, 1, 0, 4, FALSE},
      {"a table page keeps its panel's mode", FALSE, &shanghai, 1, 4, 1, 0, 1, FALSE},
  };
  for (const Case& c : cases) {
    pTarget->chartPage = c.chartPage;
    pTarget->pPanelStock = c.panelStock;
    pTarget->panelMode = c.panelMode;
    pTarget->shown = pTarget->requests = 0;
    EXPECT_EQ(c.result, pSource->SyncLinkedView(c.mode, &shanghai2, c.flag, nullptr)) << c.what;
    EXPECT_EQ(c.modeAfter, pTarget->panelMode) << c.what;
    EXPECT_EQ(c.shown ? 1 : 0, pTarget->shown) << c.what;
    EXPECT_EQ(1, pTarget->requests) << c.what << ": the page asks for its data again";
  }

  // Without a panel the view itself takes the security.
  pTarget->hasPanel = FALSE;
  pTarget->requests = 0;
  EXPECT_EQ(0, pSource->SyncLinkedView(3, &hongkong, 0, nullptr));
  EXPECT_EQ(0, memcmp(&hongkong.m_Key, &pTarget->GetPageParams()->stock, sizeof(StockKey)));
  EXPECT_EQ(1, pTarget->requests);
  pSource->SetLinkedView(nullptr);
  pSource->DestroyWindow();
  pTarget->DestroyWindow();
}

class CDeliveringView : public CViewCutPage {
 public:
  using CViewCutPage::DeliverStockToLinks;
};

TEST_F(LinkedViewSync, ASecurityDeliveredToTheLinksSwitchesTheirPanelToThePagesMode) {
  StockRecord index, stock;
  index.m_Key.Set(0x1100, "1A0001");
  stock.m_Key.Set(0x1101, "600000");
  auto* pSource = MakeView<CDeliveringView>(5);
  auto* pTarget = MakeView<CSyncTarget>(6);
  pSource->SetLinkedView(pTarget);
  struct Case {
    const char* what;
    int pageType;
    StockRecord* record;
    int modeBefore;
    int modeAfter;
  } cases[] = {
      {"an index page's detail panel", 17, &index, 3, 6},
      {"the linked index detail", 18, &index, 6, 9},
      {"back to a security's intraday page", 96, &stock, 9, 3},
      {"a page without a column keeps the mode", 1, &stock, 4, 4},
  };
  for (const Case& c : cases) {
    PageParams params{};
    params.type = c.pageType;
    pSource->SetPageParams(&params);
    pTarget->panelMode = c.modeBefore;
    pTarget->pPanelStock = nullptr;
    pSource->DeliverStockToLinks(c.record);
    EXPECT_EQ(c.modeAfter, pTarget->panelMode) << c.what;
    EXPECT_EQ(c.record, pTarget->pPanelStock) << c.what;
  }
  pSource->SetLinkedView(nullptr);
  pSource->DestroyWindow();
  pTarget->DestroyWindow();
}

TEST_F(LinkedViewSync, TheGivenWindowBecomesTheFocusViewAndTheDataWindowFollows) {
  AddPageTemplate(TEMPLATE_SPLIT_PAGE, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CViewCutPage));
  CDocument* pDoc = FindDocTemplate(TEMPLATE_SPLIT_PAGE)->OpenDocumentFile(nullptr, TRUE, nullptr);
  PumpUntilIdle();
  ASSERT_TRUE(pDoc);
  POSITION pos = pDoc->GetFirstViewPosition();
  auto* pPageView = DYNAMIC_DOWNCAST(CViewCutPage, pDoc->GetNextView(pos));
  ASSERT_TRUE(pPageView);
  CKPChildFrame* pFrame = pPageView->GetPageFrame();
  ASSERT_TRUE(pFrame);
  auto* pTarget = MakeView<CSyncTarget>(3);
  auto* pDataWindow = MakeView<CSyncTarget>(4);
  void* pRegistered = nullptr;
  const BOOL bRegistered = pFrame->m_ChildWindows.Lookup(4096, pRegistered);
  pFrame->m_ChildWindows.SetAt(4096, pDataWindow);
  pPageView->SetLinkedView(pTarget);
  StockRecord record;
  record.m_Key.Set(0x1101, "600000");
  EXPECT_EQ(1, pPageView->SyncLinkedView(3, &record, 0, pPageView));
  EXPECT_EQ(pPageView, pFrame->GetFocusView());
  EXPECT_EQ(&record, pDataWindow->changed);
  if (bRegistered) pFrame->m_ChildWindows.SetAt(4096, pRegistered);
  else pFrame->m_ChildWindows.RemoveKey(4096);
  pPageView->SetLinkedView(nullptr);
  pTarget->DestroyWindow();
  pDataWindow->DestroyWindow();
}

// The page a linked view shows, recording the security it is told to show.
class LinkedChartPage : public CCutBase {
 public:
  int ChangeStock(const StockRecord* pRecord) override {
    shown = pRecord;
    return 1;
  }
  const StockRecord* shown = nullptr;
};

// A security chosen on a chart page goes to the page of the linked view, which keeps that
// page (the view is not switched), and only from a chart page in page mode 1.
TEST_F(LinkedViewSync, AChartPagePassesItsSecurityToTheLinkedViewsPage) {
  StockRecord record;
  record.m_Key.Set(0x1101, "600000");
  auto* pSource = MakeView<CSyncTarget>(5);
  auto* pTarget = MakeView<CSyncTarget>(6);
  LinkedChartPage page;
  pTarget->SetCurrentPage(&page);

  EXPECT_EQ(0, pSource->PassStockToLinkedView(&record)) << "without a linked view";
  EXPECT_EQ(nullptr, page.shown);
  pSource->SetLinkedView(pTarget);
  struct Case {
    const char* what;
    BOOL chartPage;
    int pageMode;
    bool passed;
  } const cases[] = {
      {"a chart page in mode 1", TRUE, 1, true},
      {"a chart page in the selection mode", TRUE, 2, false},
      {"a chart page in mode 0", TRUE, 0, false},
      {"a table page", FALSE, 1, false},
  };
  for (const Case& c : cases) {
    page.shown = nullptr;
    pSource->chartPage = c.chartPage;
    pSource->SetPageMode(c.pageMode);
    EXPECT_EQ(c.passed ? 1 : 0, pSource->PassStockToLinkedView(&record)) << c.what;
    EXPECT_EQ(c.passed ? &record : nullptr, page.shown) << c.what;
    EXPECT_EQ(nullptr, pTarget->changed) << c.what << ": the linked view keeps its page";
  }
  pSource->SetLinkedView(nullptr);
  pTarget->SetCurrentPage(nullptr);
  pSource->DestroyWindow();
  pTarget->DestroyWindow();
}

// A chart page that shows another security of its own (its Page Down, a chosen star) tells the
// view, whose page parameters then name that security for the page commands and the way back.
TEST_F(LinkedViewSync, ThePageParametersFollowTheSecurityAPageTellsItsView) {
  StockRecord first, second;
  first.m_Key.Set(0x1101, "600000");
  second.m_Key.Set(0x1201, "000001");
  auto* pView = MakeView<CSyncTarget>(7);
  PageParams params{};
  params.type = 105;
  params.stock = first.m_Key;
  pView->SetPageParams(&params);
  pView->SetCurrentRecord(&second);
  EXPECT_TRUE(pView->GetPageParams()->stock == second.m_Key);
  EXPECT_EQ(105, pView->GetPageParams()->type) << "the page stays";
  pView->SetCurrentRecord(nullptr);
  EXPECT_TRUE(pView->GetPageParams()->stock == second.m_Key);
  pView->DestroyWindow();
}

}  // namespace split_documents
