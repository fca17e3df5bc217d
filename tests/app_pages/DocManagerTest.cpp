// The document manager: page files from outside, pages by template id, and the start page.
#include <gtest/gtest.h>

#include <string>

#include "PageTestUtil.h"
#include "app/startup/app/PageTemplateMap.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "core/base/Paths.h"
#include "core/files/WindowStyleConfig.h"
#include "core/settings/IniSettings.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

class DocManager : public PageProgram {
 protected:
  void SetUp() override {
    PageProgram::SetUp();
    // The split page is the first template, as the program adds it.
    m_pSplit = AddTemplate(kSplitTemplate);
    m_pReport = AddTemplate(kReportTemplate);
    m_pQuote = AddTemplate(kQuoteTemplate);
  }
  void TearDown() override {
    ::DeleteFile(GetPageConfig()->GetPath());
    ::DeleteFile(GetPathOfType(PATH_SETTING) + "FilterMenu.cfg");
    PageProgram::TearDown();
  }
  static int DocumentCount(CDocTemplate* pTemplate) {
    int n = 0;
    for (POSITION pos = pTemplate->GetFirstDocPosition(); pos; pTemplate->GetNextDoc(pos)) ++n;
    return n;
  }
  static CDocument* OnlyDocument(CDocTemplate* pTemplate) {
    POSITION pos = pTemplate->GetFirstDocPosition();
    return pos ? pTemplate->GetNextDoc(pos) : nullptr;
  }
  void SetStartPage(LPCSTR lpszName) { m_pApp->WriteProfileString("\xD2\xB3\xC3\xE6", "\xC8\xB1\xCA\xA1\xD2\xB3\xC3\xE6", lpszName); }  // 页面 缺省页面

  CKPMultiDocTemplate* m_pSplit = nullptr;
  CKPMultiDocTemplate* m_pReport = nullptr;
  CKPMultiDocTemplate* m_pQuote = nullptr;
};

TEST_F(DocManager, TheTemplateMapFindsRegisteredTemplatesOnly) {
  EXPECT_EQ(m_pReport, FindDocTemplate(kReportTemplate));
  EXPECT_EQ(m_pQuote, FindDocTemplate(kQuoteTemplate));
  EXPECT_EQ(nullptr, FindDocTemplate(12345));
  RegisterDocTemplateId(kReportTemplate, nullptr);  // no effect
  EXPECT_EQ(m_pReport, FindDocTemplate(kReportTemplate));
}

TEST_F(DocManager, APageFileFromOutsideOpensWithTheSplitTemplate) {
  // A page saved from a report page still opens as a split page.
  CDocument* pDoc = m_pReport->OpenDocumentFile(nullptr, TRUE, nullptr);
  ViewOf(pDoc)->m_dwState = 0x600D;
  CPageRecord record;
  record.m_strName = "Outside";
  ASSERT_TRUE(static_cast<CKPDoc*>(pDoc)->SavePageFile(&record, PAGE_SAVE_AND_CLOSE));
  PumpUntilIdle();
  const CString path = record.GetFilePath(".qte");
  const CString quoted = "\"" + path + "\" /extra";

  CDocument* pOpened = m_pManager->OpenDocumentFile(quoted);
  PumpUntilIdle();
  ASSERT_NE(nullptr, pOpened);
  EXPECT_EQ(m_pSplit, pOpened->GetDocTemplate());
  EXPECT_EQ(0x600Du, ViewOf(pOpened)->m_dwState);
  EXPECT_EQ(quoted, m_pApp->GetProfileString("System", "LastOpenDoc"));
}

TEST_F(DocManager, AnUnknownIdOpensAPageOfTheFirstTemplate) {
  CKPChildFrame* pFrame = OpenPageByTemplate(12345, TRUE);
  ASSERT_NE(nullptr, pFrame);
  EXPECT_EQ(1, DocumentCount(m_pSplit));
  EXPECT_EQ(FrameOf(OnlyDocument(m_pSplit)), pFrame);
  // Without open, a template without pages gives nothing.
  EXPECT_EQ(nullptr, OpenPageByTemplate(kReportTemplate, FALSE));
  EXPECT_EQ(0, DocumentCount(m_pReport));
}

TEST_F(DocManager, TheQuotePageRunsItsOpeningCommand) {
  UINT nWord = 29999;
  int nStock = 0;
  struct Case {
    void* p;
    void* q;
    UINT nCommand;
  } cases[] = {{nullptr, nullptr, 0}, {&nStock, nullptr, 30013}, {&nStock, &nWord, 29999}, {nullptr, &nWord, 29999}};
  for (const Case& c : cases) {
    CKPChildFrame* pFrame = m_pManager->OpenPageById(kQuoteTemplate, TRUE, c.p, c.q);
    ASSERT_NE(nullptr, pFrame);
    auto* pTest = static_cast<CTestPageFrame*>(pFrame);
    ASSERT_EQ(1u, pTest->m_Commands.size());
    EXPECT_EQ(c.nCommand, pTest->m_Commands[0].first);
    EXPECT_EQ(reinterpret_cast<LPARAM>(c.p), pTest->m_Commands[0].second);
    CloseAllPages();
  }
  // Other templates open without a command.
  auto* pReport = static_cast<CTestPageFrame*>(m_pManager->OpenPageById(kReportTemplate, TRUE, &nStock, &nWord));
  ASSERT_NE(nullptr, pReport);
  EXPECT_TRUE(pReport->m_Commands.empty());
}

TEST_F(DocManager, ATemplatesSystemPageIsFoundAndOrdinaryPagesAreNot) {
  CKPChildFrame* pFirst = OpenPageByTemplate(kReportTemplate, TRUE);
  ASSERT_NE(nullptr, pFirst);
  // An unnamed page whose views are of another kind (the test frames are default pages) is not
  // the report's page.
  ASSERT_NE(pFirst, OpenPageByTemplate(kReportTemplate, TRUE));
  EXPECT_EQ(2, DocumentCount(m_pReport));

  CPageRecord record;
  record.m_strName = "\xB6\xAF\xCC\xAC\xCF\xD4\xCA\xBE\xC5\xC6";  // 动态显示牌
  pFirst->SetPageRecord(&record, TRUE);
  EXPECT_EQ(pFirst, OpenPageByTemplate(kReportTemplate, TRUE));
  EXPECT_EQ(pFirst, m_pMain->MDIGetActive());
  EXPECT_EQ(pFirst, OpenPageByTemplate(kReportTemplate, FALSE));
  EXPECT_EQ(2, DocumentCount(m_pReport));
}

// A page opened from its template without a record of its own is that template's page: the
// next opening finds it (Enter on a report row, again and again, is one window). A user page of
// the template is a page of its own and is not taken for it.
TEST_F(DocManager, APageOpenedWithoutARecordIsFoundAgain) {
  CKPChildFrame* pFirst = OpenPageByTemplate(kQuoteTemplate, TRUE);
  ASSERT_NE(nullptr, pFirst);
  EXPECT_EQ(pFirst, OpenPageByTemplate(kQuoteTemplate, TRUE));
  EXPECT_EQ(pFirst, OpenPageByTemplate(kQuoteTemplate, FALSE));
  EXPECT_EQ(1, DocumentCount(m_pQuote));
  CloseAllPages();

  CPageRecord record;
  record.m_strName = "Mine";
  record.m_nTemplateId = kQuoteTemplate;
  CDocument* pDoc = m_pQuote->OpenDocumentFile(nullptr, TRUE, &record);
  ASSERT_NE(nullptr, pDoc);
  CKPChildFrame* pOther = OpenPageByTemplate(kQuoteTemplate, TRUE);
  ASSERT_NE(nullptr, pOther);
  EXPECT_NE(FrameOf(pDoc), pOther);
  EXPECT_EQ(pOther, OpenPageByTemplate(kQuoteTemplate, TRUE));
  EXPECT_EQ(2, DocumentCount(m_pQuote));
}

TEST_F(DocManager, AnOpenPageIsActivatedInsteadOfReadAgain) {
  CPageRecord record;
  record.m_strName = "\xC1\xBD\xB8\xF6\xB4\xB0\xBF\xDA";  // 两个窗口
  CDocument* pDoc = m_pSplit->OpenDocumentFile(nullptr, TRUE, &record);
  ASSERT_NE(nullptr, pDoc);
  ASSERT_NE(nullptr, m_pSplit->OpenDocumentFile(nullptr, TRUE, nullptr));
  EXPECT_EQ(FrameOf(pDoc), m_pSplit->OpenPage(&record));  // no page file is needed
  EXPECT_EQ(FrameOf(pDoc), m_pMain->MDIGetActive());
  EXPECT_EQ(2, DocumentCount(m_pSplit));
  EXPECT_EQ(nullptr, m_pSplit->OpenPage(nullptr));
}

TEST_F(DocManager, TheReportStartPageRunsItsCommand) {
  SetStartPage("\xB6\xAF\xCC\xAC\xCF\xD4\xCA\xBE\xC5\xC6");  // 动态显示牌
  m_pManager->OnFileNew();
  PumpUntilIdle();
  ASSERT_EQ(1, DocumentCount(m_pReport));
  CTestPageFrame* pFrame = FrameOf(OnlyDocument(m_pReport));
  ASSERT_EQ(1u, pFrame->m_Commands.size());
  EXPECT_EQ(26203u, pFrame->m_Commands[0].first);
  EXPECT_TRUE(ViewOf(OnlyDocument(m_pReport))->m_CreatedPages.empty());  // no start category
}

TEST_F(DocManager, TheReportStartPageTakesTheStartCategory) {
  SetStartPage("\xB6\xAF\xCC\xAC\xCF\xD4\xCA\xBE\xC5\xC6");  // 动态显示牌
  ::WritePrivateProfileString("\xC6\xF4\xB6\xAF\xCA\xD7\xD2\xB3", "\xB1\xA8\xBC\xDB\xC0\xE0\xB1\xF0", "1a2", GetPathOfType(PATH_SETTING) + "FilterMenu.cfg");  // 启动首页 报价类别
  m_pManager->OnFileNew();
  PumpUntilIdle();
  ASSERT_EQ(1, DocumentCount(m_pReport));
  CDocument* pDoc = OnlyDocument(m_pReport);
  CTestPageFrame* pFrame = FrameOf(pDoc);
  ASSERT_EQ(1u, pFrame->m_Commands.size());
  EXPECT_EQ(26203u, pFrame->m_Commands[0].first);
  CStateView* pView = ViewOf(pDoc);
  ASSERT_EQ(1u, pView->m_CreatedPages.size());
  const PageParams& params = pView->m_CreatedPages[0];
  EXPECT_EQ(130, params.type);
  EXPECT_EQ(0x8100, params.selector);
  EXPECT_EQ(0x1A2, params.stock.m_wMarketType);
  EXPECT_EQ(1, pView->m_nLayouts);
}

TEST_F(DocManager, ASystemStartPageOpensByItsTemplate) {
  SetStartPage("\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6");  // 技术分析
  CKPChildFrame* pFrame = nullptr;
  EXPECT_TRUE(m_pManager->OpenStartPage("", &pFrame));
  PumpUntilIdle();
  ASSERT_EQ(1, DocumentCount(m_pQuote));
  EXPECT_EQ(FrameOf(OnlyDocument(m_pQuote)), pFrame);
  EXPECT_FALSE(m_pManager->OpenStartPage("\xC3\xBB\xD3\xD0\xD5\xE2\xB8\xF6\xD2\xB3\xC3\xE6", nullptr));  // 没有这个页面
}

TEST_F(DocManager, AMarketsStandardChartPageShowsTheCurrentSecurity) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {
      {"\xB9\xC9\xC6\xB1\xBC\xBC\xCA\xF5", 105},  // 股票技术: the technical-analysis page
      {"\xB9\xC9\xC6\xB1\xB7\xD6\xCA\xB1", 96},   // 股票分时: the intraday page
      {"\xCE\xD2\xB5\xC4\xD2\xB3\xC3\xE6", 0},    // 我的页面: a page of the user's, left as it is
  };
  for (const Case& c : cases) {
    ::WritePrivateProfileString(c.name, "\xD2\xB3\xC3\xE6ID", "-1", GetPageConfig()->GetPath());  // 页面ID
    SetStartPage(c.name);
    CKPChildFrame* pFrame = nullptr;
    ASSERT_TRUE(m_pManager->OpenStartPage("", &pFrame)) << c.name;
    PumpUntilIdle();
    auto* pView = DYNAMIC_DOWNCAST(CStateView, pFrame->GetCurrentCutPage());
    ASSERT_NE(nullptr, pView);
    if (c.type == 0) {
      EXPECT_TRUE(pView->m_CreatedPages.empty());
    } else {
      ASSERT_EQ(1u, pView->m_CreatedPages.size()) << c.name;
      EXPECT_EQ(c.type, pView->m_CreatedPages[0].type);
      // No page shows a security yet: the program's default one.
      EXPECT_EQ(GetDefaultStock()->m_Key.GetCode(), pView->m_CreatedPages[0].stock.GetCode());
      // The security is kept for when the list knows it.
      EXPECT_EQ(c.type, pView->GetPageParams()->type);
    }
    CloseAllPages();
  }
}

// A page style brings its start page and the security that page shows: the technical page
// of the style's default security, while no page shows a listed security.
TEST_F(DocManager, TheStylesStartPageShowsTheStylesDefaultSecurity) {
  const char kTech[] = "\xB9\xC9\xC6\xB1\xBC\xBC\xCA\xF5";  // 股票技术
  const CString file = GetWindowStyleConfig()->GetFileName();
  ::WritePrivateProfileString(kTech, "\xD2\xB3\xC3\xE6ID", "-1", GetPageConfig()->GetPath());  // 页面ID
  ::WritePrivateProfileString("\xD2\xB3\xC3\xE6\xB7\xE7\xB8\xF1", "\xB5\xB1\xC7\xB0\xB7\xE7\xB8\xF1", "Mine", file);  // 页面风格 当前风格
  ::WritePrivateProfileString("Mine", "\xC4\xAC\xC8\xCF\xD2\xB3\xC3\xE6", kTech, file);  // 默认页面
  StockKey key;
  key.Set(0x1101, "600004");
  ASSERT_TRUE(WriteIniBinary("Mine", "\xC4\xAC\xC8\xCF\xB9\xC9\xC6\xB1", &key, sizeof key, file));  // 默认股票
  SetStartPage("");
  CKPChildFrame* pFrame = nullptr;
  ASSERT_TRUE(m_pManager->OpenStartPage("", &pFrame));
  PumpUntilIdle();
  auto* pView = DYNAMIC_DOWNCAST(CStateView, pFrame->GetCurrentCutPage());
  ASSERT_NE(nullptr, pView);
  ASSERT_EQ(1u, pView->m_CreatedPages.size());
  EXPECT_EQ(105, pView->m_CreatedPages[0].type);
  EXPECT_TRUE(pView->m_CreatedPages[0].stock == key);
  CloseAllPages();
  // Without a security in the style: the program's default one.
  ::WritePrivateProfileString("Mine", "\xC4\xAC\xC8\xCF\xB9\xC9\xC6\xB1", nullptr, file);
  ASSERT_TRUE(m_pManager->OpenStartPage("", &pFrame));
  PumpUntilIdle();
  pView = DYNAMIC_DOWNCAST(CStateView, pFrame->GetCurrentCutPage());
  ASSERT_NE(nullptr, pView);
  ASSERT_EQ(1u, pView->m_CreatedPages.size());
  EXPECT_EQ(GetDefaultStock()->m_Key.GetCode(), pView->m_CreatedPages[0].stock.GetCode());
  CloseAllPages();
  ::DeleteFile(file);
}

TEST_F(DocManager, AUserStartPageThatFailsKeepsItsDefinitionAndFile) {
  CPageRecord record;
  record.m_strName = "\xCE\xD2\xB5\xC4\xD2\xB3\xC3\xE6";  // 我的页面
  const CString path = record.GetFilePath(".qte");
  ::WritePrivateProfileString("\xCE\xD2\xB5\xC4\xD2\xB3\xC3\xE6", "\xD2\xB3\xC3\xE6ID", "26043", GetPageConfig()->GetPath());  // 我的页面 页面ID
  WriteFileBytes(path, std::string("\x01\x00\x04\x00\x01", 5));  // cut inside the view
  SetStartPage("\xCE\xD2\xB5\xC4\xD2\xB3\xC3\xE6");  // 我的页面

  m_pManager->OnFileNew();
  PumpUntilIdle();
  EXPECT_EQ(0, DocumentCount(m_pSplit));
  EXPECT_EQ(1, DocumentCount(m_pReport));  // the report page instead
  EXPECT_EQ(1, GetPageConfig()->PageExists("\xCE\xD2\xB5\xC4\xD2\xB3\xC3\xE6"));  // 我的页面
  EXPECT_TRUE(FileExists(path));
  EXPECT_NE(std::string::npos, ReadFileBytes(GetRunLogPath()).find(std::string(record.m_strName)));
}

TEST_F(DocManager, AUserStartPageOpensFromItsFile) {
  CDocument* pDoc = m_pSplit->OpenDocumentFile(nullptr, TRUE, nullptr);
  ViewOf(pDoc)->m_dwState = 0x5157;
  CPageRecord record;
  record.m_strName = "\xD7\xD4\xD1\xA1\xD2\xB3";  // 自选页
  ASSERT_TRUE(static_cast<CKPDoc*>(pDoc)->SavePageFile(&record, PAGE_SAVE_AND_CLOSE));
  PumpUntilIdle();
  ::WritePrivateProfileString("\xD7\xD4\xD1\xA1\xD2\xB3", "\xD2\xB3\xC3\xE6ID", "26043", GetPageConfig()->GetPath());  // 自选页 页面ID

  CKPChildFrame* pFrame = nullptr;
  EXPECT_TRUE(m_pManager->OpenStartPage("\xD7\xD4\xD1\xA1\xD2\xB3", &pFrame));  // 自选页
  PumpUntilIdle();
  ASSERT_EQ(1, DocumentCount(m_pSplit));
  EXPECT_EQ(0x5157u, ViewOf(OnlyDocument(m_pSplit))->m_dwState);
  EXPECT_EQ(FrameOf(OnlyDocument(m_pSplit)), pFrame);
}

}  // namespace
