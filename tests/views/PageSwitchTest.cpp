// Page kinds per market and the page view's keys: the standard page names, commodity letters,
// the index page rings, the change of security by page type, and the key dispatcher with a
// recording page frame.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "core/base/Paths.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "platform/sys/files/MemFile.h"
#include "platform/sys/settings/SysText.h"
#include "platform/win/Input.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "views/pageview/ViewCutPage.h"
#include "tests/ModalAnswer.h"

namespace {

StockKey Key(WORD type, const char* code) {
  StockKey key{};
  key.Set(type, code);
  return key;
}

// The page naming style of the display options for one test.
class NamingStyle {
 public:
  explicit NamingStyle(int style) : m_nOld(GetPublicData()->m_PageStyle.style) { GetPublicData()->m_PageStyle.style = style; }
  ~NamingStyle() { GetPublicData()->m_PageStyle.style = m_nOld; }

 private:
  int m_nOld;
};

CString PageName(WORD type, const char* code, UINT command) {
  StockKey key = Key(type, code);
  CString name;
  return GetMarketPageName(&key, command, name) ? name : CString("(none)");
}

TEST(PageNames, ByMarketAndStyle) {
  struct Case {
    int style;
    WORD type;
    const char* code;
    UINT command;
    const char* name;
  } cases[] = {
      {128, 0x1101, "600000", 30012, "股票技术"},
      {128, 0x1101, "600000", 30013, "股票分时"},
      {128, 0x1100, "000001", 30012, "(none)"},  // an exchange index switches in place
      {128, 0x2003, "12345", 30013, "股证实时"},
      {128, 0x2301, "HSI", 30013, "港股指数"},
      {128, 0x2001, "00005", 30012, "港股技术"},
      {128, 0x8101, "USDJPY", 30013, "外汇分时"},
      {128, 0x4401, "AU0612", 30012, "黄金期货分时"},  // gold futures: one page for both commands
      {128, 0x4402, "AU0612", 30012, "期货技术"},      // another sub-type of that market is plain futures
      {128, 0x4401, "AU0612", 30013, "黄金期货分时"},
      {128, 0x4501, "IF0612", 30012, "股指期货技术"},
      {128, 0x4101, "CU0612", 30013, "期货分时"},
      {128, 0x1101, "600000", 30014, "资料"},
      {128, 0x1101, "600000", 30099, "(none)"},
      {4, 0x1101, "600000", 30013, "股票大利市"},
      {4, 0x2003, "12345", 30013, "股证大利市"},
      {2, 0x2001, "00005", 30012, "港股技术页"},
      {2, 0x8101, "USDJPY", 30012, "外汇技术页"},
      {1, 0x1101, "600000", 30012, "(none)"},  // names switched off: every page in place
  };
  for (const Case& c : cases) {
    NamingStyle style(c.style);
    // The table is written in UTF-8; the names are GBK.
    const CString expected = std::string(c.name) == "(none)" ? CString(c.name) : CString(qsys::Utf8ToGbk(c.name).c_str());
    EXPECT_EQ(PageName(c.type, c.code, c.command), expected) << c.style << " " << std::hex << c.type << " " << std::dec << c.command;
  }
}

TEST(PageNames, CommodityLetters) {
  struct Case {
    WORD type;
    const char* code;
    BOOL found;
    const char* letters;
  } cases[] = {
      {0x4101, "A0609", TRUE, "A"},   {0x4101, "10609", FALSE, ""},  {0x4201, "CU0609", TRUE, "CU"},
      {0x4201, "0609", FALSE, ""},    {0x4601, "1ABC12", TRUE, "1A"}, {0x4611, "SRX609", TRUE, "SRX"},
      {0x4401, "AU0609", FALSE, ""},  {0x1101, "600000", FALSE, ""},
  };
  for (const Case& c : cases) {
    StockKey key = Key(c.type, c.code);
    char out[8];
    EXPECT_EQ(GetFuturesCommodityCode(&key, out, sizeof out), c.found) << c.code;
    EXPECT_STREQ(out, c.letters) << c.code;
  }
}

// A page view without a window: the page parameters that the operations write.
class WindowlessView : public CViewCutPage {
 public:
  PageParams& Params() { return m_PageParams; }
};

TEST(PageSwitch, IndexPageRings) {
  WindowlessView view;
  struct Case {
    int from;
    BOOL next;
    int to;
  } cases[] = {{31, TRUE, 33}, {17, TRUE, 19}, {34, TRUE, 16}, {16, FALSE, 34}, {24, FALSE, 20}, {28, FALSE, 26}};
  for (const Case& c : cases) {
    view.Params().type = c.from;
    c.next ? view.NextIndexPage(nullptr) : view.PrevIndexPage(nullptr);
    EXPECT_EQ(view.Params().type, c.to) << c.from;
  }
  view.Params().type = 130;
  EXPECT_EQ(view.NextIndexPage(nullptr), 0);
  EXPECT_EQ(view.Params().type, 130);

  // The Shenzhen ring of one exchange.
  view.Params().stock = Key(0x1200, "399001");
  view.Params().type = 32;
  EXPECT_EQ(view.NextExchangePage(nullptr), 1);
  EXPECT_EQ(view.Params().type, 26);
  EXPECT_EQ(view.PrevExchangePage(&view), 1);
  EXPECT_EQ(view.Params().type, 32);
  view.Params().stock = Key(0x2001, "00005");
  EXPECT_EQ(view.NextExchangePage(nullptr), 0);
}

TEST(PageSwitch, ChangeStockByPageType) {
  StockRecord stock, index;
  stock.m_Key = Key(0x1101, "600000");
  index.m_Key = Key(0x1100, "000001");
  const int nIndexKind = QueryIndexKind(&index.m_Key);
  struct Case {
    int type;
    StockRecord* record;
    DWORD flags;
    int newType;
    int newWord;  // -1: kept
    BOOL keySet;
  } cases[] = {
      {96, &stock, 0, 96, -1, TRUE},
      {96, &index, 0, nIndexKind, 48, TRUE},
      {96, &index, 0x10000, 96, -1, FALSE},
      {20, &stock, 0, 96, 48, TRUE},
      {20, &stock, 0x10000, 20, -1, FALSE},
      {20, &index, 0x10000, nIndexKind, -1, TRUE},
      {105, &index, 0, 105, -1, TRUE},
      {161, &stock, 0x10000, 161, -1, FALSE},
      {161, &stock, 0, 161, -1, TRUE},
      {0, &stock, 0, 96, 48, TRUE},
      {130, &stock, 0, 96, 48, TRUE},
  };
  for (const Case& c : cases) {
    WindowlessView view;
    view.Params().type = c.type;
    view.Params().selector = 0x1234;
    view.Params().stock = Key(0x2001, "00005");
    EXPECT_EQ(view.ChangeStock(c.record, c.flags, 0, nullptr), 1);
    EXPECT_EQ(view.Params().type, c.newType) << c.type;
    EXPECT_EQ(view.Params().selector, c.newWord < 0 ? 0x1234 : c.newWord) << c.type;
    EXPECT_EQ(view.Params().stock == c.record->m_Key, c.keySet) << c.type;
  }
  WindowlessView view;
  EXPECT_EQ(view.ChangeStock(nullptr, 0, 0, nullptr), 0);
}

// ---- Keys ----

// A page frame that records the keys, commands and drag data that reach it.
class CKeyFrame : public CKPChildFrame {
  DECLARE_DYNCREATE(CKeyFrame)
 public:
  std::vector<UINT> keys, commands;
  int dragCode = 0;
  int drags = 0;
  DragData drag;
  BOOL passKeysOn = FALSE;  // the frame's own key handling runs after the record
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam) override {
    dragCode = int(wParam);
    ++drags;
    if (lParam) drag = *reinterpret_cast<DragData*>(lParam);
    return 0;
  }

 protected:
  afx_msg void OnKeyDownRecorded(UINT nChar, UINT nRepCnt, UINT nFlags) {
    keys.push_back(nChar);
    if (passKeysOn) CKPChildFrame::OnKeyDown(nChar, nRepCnt, nFlags);
  }
  afx_msg void OnRecordedCommand(UINT nID) { commands.push_back(nID); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CKeyFrame, CKPChildFrame)
BEGIN_MESSAGE_MAP(CKeyFrame, CKPChildFrame)
  QUELBO_ON_WM(WM_KEYDOWN, Key, OnKeyDownRecorded)
  ON_COMMAND_RANGE(28000, 30000, OnRecordedCommand)
END_MESSAGE_MAP()

class CKeyView : public CViewCutPage {
  DECLARE_DYNCREATE(CKeyView)
 public:
  PageParams& Params() { return m_PageParams; }
  // With the flag the page shows no security (an empty record, as an empty page has).
  StockRecord* GetCurrentStock() override { return noStock ? &emptyStock : CViewCutPage::GetCurrentStock(); }
  BOOL noStock = FALSE;
  StockRecord emptyStock{};
};

// A page object that records its keys and takes them, and an object that may take F10.
class CKeyPage : public CKPBase {
 public:
  explicit CKeyPage(int nAnswer = 1) : answer(nAnswer) {}
  int OnKeyDown(UINT nChar, UINT, UINT) override {
    keys.push_back(nChar);
    return answer;
  }
  int answer;
  std::vector<UINT> keys;
};
IMPLEMENT_DYNCREATE(CKeyView, CViewCutPage)

// A listed Shanghai share shown by the view for one test.
struct ListedStock {
  explicit ListedStock(CKeyView* pView) {
    panestest::AddTradingMarket(0x1101, "600000", "PF");
    pView->Params().stock = Key(0x1101, "600000");
  }
  ~ListedStock() { RemoveMarketInfo(0x1101); }
};

class PageKeys : public HeadlessPageProgram {
 protected:
  PageKeys() : HeadlessPageProgram(800, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    AddPageTemplate(TEMPLATE_SPLIT_PAGE, RUNTIME_CLASS(CKeyFrame), RUNTIME_CLASS(CKeyView));
    CDocument* pDoc = FindDocTemplate(TEMPLATE_SPLIT_PAGE)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    ASSERT_TRUE(pDoc);
    POSITION pos = pDoc->GetFirstViewPosition();
    m_pView = DYNAMIC_DOWNCAST(CKeyView, pDoc->GetNextView(pos));
    ASSERT_TRUE(m_pView);
    m_pFrame = DYNAMIC_DOWNCAST(CKeyFrame, m_pView->GetParentFrame());
    ASSERT_TRUE(m_pFrame);
    m_pFrame->m_pCurrentView = m_pView;
  }
  void TearDown() override {
    SetModifiers(FALSE, FALSE);
    HeadlessPageProgram::TearDown();
  }
  static void SetModifiers(BOOL bCtrl, BOOL bShift) {
    BYTE state[256] = {};
    if (bCtrl) state[VK_CONTROL] = 0x80;
    if (bShift) state[VK_SHIFT] = 0x80;
    ::SetKeyboardState(state);
  }
  int Wizard(LPCSTR text) {
    GetSharedDragData()->Reset();
    GetSharedDragData()->SetText(text);
    return m_pView->ExecuteWizardInput();
  }
  CKeyView* m_pView = nullptr;
  CKeyFrame* m_pFrame = nullptr;
};

TEST_F(PageKeys, ModifiedF1GoesToTheFrame) {
  SetModifiers(TRUE, FALSE);
  EXPECT_EQ(m_pView->OnViewKeyDown(VK_F1, 1, 0), 1);
  SetModifiers(FALSE, TRUE);
  EXPECT_EQ(m_pView->OnViewKeyDown(VK_F1, 1, 0), 1);
  EXPECT_EQ(m_pFrame->keys, (std::vector<UINT>{VK_F1, VK_F1}));
}

TEST_F(PageKeys, WizardNumbers) {
  EXPECT_EQ(Wizard("0"), 30121) << "the start page";
  EXPECT_EQ(Wizard("01"), 241);
  EXPECT_EQ(Wizard("02"), 242);
  // The first user block is the watch list, which is always there.
  EXPECT_EQ(Wizard("51"), 1);
  EXPECT_EQ(m_pView->Params().type, 130);
  EXPECT_EQ(Wizard("59"), 0) << "no user block and no quick report key";
  EXPECT_EQ(Wizard("61"), 66);
  EXPECT_EQ(GetSharedDragData()->text[0], 0) << "handled input is cleared";
  SetModifiers(TRUE, FALSE);
  EXPECT_EQ(Wizard("01"), 0) << "Ctrl+Enter";
}

TEST_F(PageKeys, F5TogglesTechnicalAndIntraday) {
  struct Case {
    int from;
    int to;
    int word;
  } cases[] = {{96, 105, 0x30006}, {105, 96, 0x30030}, {20, 36, 0x30006}, {24, 24, 0x30030}, {33, 33, 0x30030}};
  for (const Case& c : cases) {
    m_pView->Params().type = c.from;
    m_pView->Params().selector = 0x30030;
    const int nResult = m_pView->ToggleChartKind(0);
    EXPECT_EQ(nResult, c.from == c.to ? 0 : 1) << c.from;
    EXPECT_EQ(m_pView->Params().type, c.to) << c.from;
    if (c.from != c.to) {
      EXPECT_EQ(m_pView->Params().selector & 0xFF, c.word & 0xFF) << c.from;
    }
  }
}

TEST_F(PageKeys, F10SendsTheConfiguredLink) {
  ListedStock listed(m_pView);
  ::WritePrivateProfileString("1000-F10", "URL", "urlie|http://h/%s", GetPathOfType(PATH_SETTING) + "AdvanceFile.cfg");
  EXPECT_EQ(m_pView->OnViewKeyDown(VK_F10, 1, 0), 1);
  EXPECT_EQ(m_pFrame->dragCode, 4115);
  EXPECT_EQ(m_pFrame->drag.command, 2);
  const CString code = m_pView->GetCurrentStock()->m_Key.GetCode().Trim();
  EXPECT_EQ(CString(m_pFrame->drag.text), "http://h/" + code);
  // A link with further format marks is taken as text, not as a format.
  ::WritePrivateProfileString("1000-F10", "URL", "url|%d%n%s", GetPathOfType(PATH_SETTING) + "AdvanceFile.cfg");
  m_pView->OnViewKeyDown(VK_F10, 1, 0);
  EXPECT_EQ(CString(m_pFrame->drag.text), "%d%n" + code);
  ::WritePrivateProfileString("1000-F10", nullptr, nullptr, GetPathOfType(PATH_SETTING) + "AdvanceFile.cfg");
}

// System keys: without Alt they are the page's keys; F10 goes to an object that takes it,
// else to the page frame and, where the frame hands it to no view, to the view's own F10
// (once either way); with Alt they stay the system's.
TEST_F(PageKeys, SystemKeysAreThePagesOwnAndF10OpensTheCompanyInformationOnce) {
  ListedStock listed(m_pView);
  const CString advance = GetPathOfType(PATH_SETTING) + "AdvanceFile.cfg";
  ::WritePrivateProfileString("1000-F10", "URL", "urlie|http://h/%s", advance);
  const LPARAM kAlt = LPARAM(1) << 29;
  m_pFrame->SetActiveView(m_pView);
  ASSERT_EQ(m_pFrame, GetActiveChildFrame());
  m_pFrame->passKeysOn = TRUE;

  CKeyPage page;
  m_pView->AddObject(&page);
  m_pView->SetCurrentPage(&page);
  m_pView->SendMessage(WM_SYSKEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(page.keys, std::vector<UINT>{VK_LEFT}) << "a system key without Alt is the page's";
  m_pView->SendMessage(WM_SYSKEYDOWN, 'X', kAlt);
  EXPECT_EQ(page.keys, std::vector<UINT>{VK_LEFT}) << "Alt+X is the system's";
  EXPECT_TRUE(m_pFrame->keys.empty());
  m_pView->SetCurrentPage(nullptr);
  m_pView->RemoveObject(&page);

  struct Case {
    const char* name;
    int objectAnswer;  // -1: no object
    BOOL viewActive;   // the view is its frame's active view, so the frame hands the key on to nobody
    int drags;
  } cases[] = {
      {"an object takes it", 1, TRUE, 0},
      {"the view opens it after the frame", -1, TRUE, 1},
      {"an object declines it", 0, TRUE, 1},
      {"the frame hands it to its page", -1, FALSE, 1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CKeyPage> object;
    if (c.objectAnswer >= 0) {
      object = std::make_unique<CKeyPage>(c.objectAnswer);
      m_pView->AddObject(object.get());
    }
    m_pFrame->SetActiveView(c.viewActive ? m_pView : nullptr);
    m_pFrame->keys.clear();
    m_pFrame->drags = 0;
    m_pView->SendMessage(WM_SYSKEYDOWN, VK_F10, 0);
    EXPECT_EQ(m_pFrame->keys, c.objectAnswer == 1 ? std::vector<UINT>{} : std::vector<UINT>{VK_F10}) << c.name;
    EXPECT_EQ(m_pFrame->drags, c.drags) << c.name;
    if (c.drags) {
      EXPECT_EQ(m_pFrame->dragCode, 4115) << c.name;
      EXPECT_EQ(m_pFrame->drag.command, 2) << c.name;
    }
    if (object) m_pView->RemoveObject(object.get());
  }
  m_pFrame->SetActiveView(m_pView);

  // Without a security F10 shows nothing and asks nothing: a line in the run log.
  ::WritePrivateProfileString("1000-F10", nullptr, nullptr, advance);
  ModalAnswer boxes;
  m_pView->noStock = TRUE;
  m_pFrame->drags = 0;
  m_pView->SendMessage(WM_SYSKEYDOWN, VK_F10, 0);
  m_pView->noStock = FALSE;
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(m_pFrame->drags, 0);
  CFile log;
  ASSERT_TRUE(log.Open(GetRunLogPath(), CFile::modeRead));
  std::string text(size_t(log.GetLength()), '\0');
  log.Read(text.data(), UINT(text.size()));
  EXPECT_NE(text.find("F10: no listed security on the page"), std::string::npos);
  m_pFrame->passKeysOn = FALSE;
}

TEST_F(PageKeys, ThePastDateWindowTakesOnlyItsKeys) {
  CKPBase page;
  page.AddStyle(0x800000);
  m_pView->AddObject(&page);
  m_pView->SetCurrentPage(&page);
  EXPECT_EQ(m_pView->OnViewKeyDown('A', 1, 0), 0);
  EXPECT_EQ(m_pView->OnViewKeyDown(VK_F10, 1, 0), 0);
  EXPECT_EQ(m_pView->OnViewKeyDown(VK_ESCAPE, 1, 0), 1);
  EXPECT_EQ(m_pFrame->dragCode, 0);
  m_pView->RemoveObject(&page);
  m_pView->SetCurrentPage(nullptr);
}

TEST_F(PageKeys, InsertAndF12AreFrameCommands) {
  EXPECT_EQ(m_pView->OnViewKeyDown(VK_INSERT, 1, 0), 1);
  EXPECT_EQ(m_pView->OnViewKeyDown(VK_F12, 1, 0), 1);
  EXPECT_EQ(m_pFrame->commands, (std::vector<UINT>{29997, 28912}));
}

}  // namespace

// ---- Page documents ----

namespace {

// The bytes that a view writes, and a view reading bytes.
std::string Store(CViewCutPage* pView, short nVersion) {
  PageFormatVersion = nVersion;
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    pView->Serialize(ar);
    ar.Close();
  }
  const UINT n = UINT(file.GetLength());
  std::string bytes(n, '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), n);
  return bytes;
}

void Load(CViewCutPage* pView, const std::string& bytes, short nVersion) {
  PageFormatVersion = nVersion;
  CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), UINT(bytes.size()));
  CArchive ar(&file, CArchive::load);
  pView->Serialize(ar);
}

// The view record's head: page kind, layout kind and the page parameters.
std::string Head(int nKind, int nLayout, const PageParams& params) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << INT32(nKind) << INT32(nLayout);
    PageParams copy = params;
    copy.Serialize(ar);
    ar.Close();
  }
  std::string bytes(UINT(file.GetLength()), '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

}  // namespace

TEST_F(PageKeys, ASingleViewWritesAnEmptyClassAndNoLinkGroup) {
  m_pView->Params().type = 130;
  const std::string head = Head(m_pView->GetPageKind(nullptr), 0, m_pView->Params());
  const std::string bytes = Store(m_pView, 4);
  ASSERT_EQ(bytes.substr(0, head.size()), head);
  // "" ; no page object ; page id -1 ; no table ; link group 0xFFFF.
  EXPECT_EQ(bytes.substr(head.size()), std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\xFF\xFF", 9));
  // A version-3 document has no table flag.
  EXPECT_EQ(Store(m_pView, 3).size(), bytes.size() - 1);
  m_pView->SetPageId(7);
  Load(m_pView, Store(m_pView, 3), 3);
  EXPECT_EQ(m_pView->GetPageId(), 7);
  PageFormatVersion = 4;
}

TEST_F(PageKeys, AnUnknownContentClassStillReadsTheViewState) {
  PageParams params = m_pView->Params();
  params.type = 130;
  std::string bytes = Head(0, 0, params);
  bytes += std::string("\x07", 1) + "CNoSuch";
  bytes += std::string("\x00\x05\x00\x00\x00\x00\x02\x00", 8);  // no page, id 5, no table, link group 2
  Load(m_pView, bytes, 4);
  EXPECT_EQ(m_pView->GetPageId(), 5);
  EXPECT_EQ(m_pView->Params().type, 130);
}

TEST_F(PageKeys, ASplitViewWithoutItsSecondUnitMakesBothPanes) {
  PageParams params = m_pView->Params();
  params.type = 130;
  std::string unit = Head(0, 0, params) + std::string("\x00\x00\x03\x00\x00\x00\x00\xFF\xFF", 9);
  std::string bytes = Head(0, 2, params);
  for (DWORD word : {DWORD(0x00100050), DWORD(0x3F000000), DWORD(0x00100060), DWORD(0x00000100)})
    bytes.append(reinterpret_cast<const char*>(&word), 4);
  bytes += std::string("\xFF\xFF\x01", 3) + unit + std::string("\x00", 1);
  Load(m_pView, bytes, 4);
  ASSERT_TRUE(m_pView->HasSplitter());
  ASSERT_TRUE(m_pView->GetFirstPane());
  ASSERT_TRUE(m_pView->GetSecondPane());
  EXPECT_EQ(m_pView->GetFirstPane()->GetPageId(), 3);
  EXPECT_EQ(m_pView->GetSecondPane()->GetPageId(), -1);
  EXPECT_EQ(m_pView->GetLayoutKind(), 2);
  // Written again: both units now have a record.
  const std::string again = Store(m_pView, 4);
  const size_t flags = Head(0, 2, params).size() + 16 + 2;
  ASSERT_GT(again.size(), flags);
  EXPECT_EQ(again[flags], 1);
  EXPECT_EQ(again[again.size() - Store(m_pView->GetSecondPane(), 4).size() - 1], 2);
}
