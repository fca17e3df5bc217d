// Menu commands that the page frame's command switch hands to the page: the report table's
// turning, column sets, list and block export, the page's splits, the advanced ex-rights
// window, the interval dialog's dates and the workspaces, which the page frame leaves to the
// main frame. The real page frame, page view, table window and grid, and the program's own
// command services.
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/mainframe/MainFrame.h"
#include "chartlib/display/PublicData.h"
#include "core/base/DateHelpers.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/PageParams.h"
#include "frames/ChildFrame.h"
#include "grid/KPGridTable.h"
#include "reports/tables/TableBaseWnd.h"
#include "platform/sys/files/PathMap.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/ScriptedOwner.h"
#include "tools/common/CommonDialogs.h"
#include "tools/common/res/CommonIds.h"
#include "tools/settings/res/SettingsIds.h"
#include "views/tabs/STSplitterWnd.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "platform/dialogs/FileDialogApi.h"
#include "tests/ModalAnswer.h"

namespace {

// Tests search the run log's new part for this text after a command and expect not to find it.
#define TEXT_NOT_PROVIDED "\xC9\xD0\xCE\xB4\xCC\xE1\xB9\xA9"  // 尚未提供
#define TEXT_ADVANCED_EX_RIGHTS "\xB8\xDF\xBC\xB6\xB8\xB4\xC8\xA8"  // 高级复权


// The program's page frame, not asked to log in: no server stands behind these tests, and a
// login window would wait for a user.
class CNoLoginChildFrame : public CChildFrame {
  // The document template creates the frame from its runtime class, so this subclass needs its own
  // dynamic creation; otherwise the template could not make it.
  DECLARE_DYNCREATE(CNoLoginChildFrame)

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    constexpr UINT kConnectOnRequest = 30046;
    // The command number is the low word of wParam, as the high word carries the notification
    // code. Returning 0 reports the command as handled, so the base frame does not see it.
    if (message == WM_COMMAND && LOWORD(wParam) == kConnectOnRequest) return 0;
    return CChildFrame::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CNoLoginChildFrame, CChildFrame)

std::string ReadBytes(const CString& path) {
  // Binary mode keeps the size equal to the bytes on disk, which NewLog needs for its offsets. A
  // file that cannot be opened reads as an empty string.
  std::ifstream in(QMapPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PageMenuCommands : public HeadlessPageProgram {
 protected:
  PageMenuCommands() : HeadlessPageProgram(1000, 700) {}
  // The grid opens its settings dialogs through the program's main window.
  CMDIFrameWnd* MakeMainWindow() override {
    auto* pMain = new CMainFrame;
    if (pMain->Create(nullptr, "Quelbo")) return pMain;
    delete pMain;
    return nullptr;
  }
  // The market is complete before the page opens, so the page finds its securities from the start.
  // The asserts make a failed set-up stop here instead of crashing in a test on a null page or
  // frame.
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    FreeAllMarketInfos();
    auto* market = new MarketInfo(0x1100);
    market->m_nSubTypeCount = 1;
    market->m_SubTypes[0].m_wType = 0x1101;
    market->m_SubTypes[0].m_nStockCount = 3;
    // Makes room for the records before GetStockAt hands out pointers to them.
    market->ResizeStockArray(3);
    const char* codes[] = {"600000", "600001", "600002"};
    for (int i = 0; i < 3; ++i) {
      StockRecord* r = market->GetStockAt(i);
      // The key comes first because the next line reads the code back from the record to enter it
      // in the indexes.
      r->m_Key.Set(0x1101, codes[i]);
      market->AddStockToIndexes(r->GetCode(), "S", "", i);
      // These pointers lead into the market and are good until TearDown frees it.
      stocks.push_back(r);
    }
    AddMarketInfo(market);

    AddPageTemplate(26201, RUNTIME_CLASS(CNoLoginChildFrame), RUNTIME_CLASS(CViewReport));
    CDocument* doc = FindDocTemplate(26201)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    ASSERT_TRUE(doc);
    POSITION pos = doc->GetFirstViewPosition();
    page = DYNAMIC_DOWNCAST(CViewReport, doc->GetNextView(pos));
    ASSERT_TRUE(page);
    frame = DYNAMIC_DOWNCAST(CKPChildFrame, page->GetParentFrame());
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->GetCurrentCutPage(), page);
    // Taken last, so that lines logged while the program and the page started do not count against
    // a test.
    logSeen = ReadBytes(GetRunLogPath()).size();
  }
  // The page program goes down before the markets, since its grid was given pointers to their
  // records.
  void TearDown() override {
    HeadlessPageProgram::TearDown();
    FreeAllMarketInfos();
  }

  // The page shows a report of a user block that holds the three securities, its first row
  // the focus.
  CKPGridTable* ShowBlockReport(LPCSTR pszBlock) {
    // The block is written to the program's block data as well as shown, so a command that
    // rewrites the block can be checked by reading it back.
    GetPublicData()->ReplaceBlockKeys(pszBlock, {stocks[0]->m_Key, stocks[1]->m_Key, stocks[2]->m_Key});
    PageParams params{};
    params.Clear();
    params.type = 130;
    params.selector = 0x300;
    params.SetName(pszBlock);
    params.stock = stocks[0]->m_Key;
    // Null stands for any step that failed: no report, no table window or another kind of grid.
    // The callers assert on it.
    if (page->ShowReportTable(&params) != 1 || !page->GetTableWnd()) return nullptr;
    auto* grid = dynamic_cast<CKPGridTable*>(page->GetTableWnd()->GetTableGrid());
    if (!grid) return nullptr;
    grid->SetPageParams(&params);
    grid->SetStocksFromArray(stocks.data(), int(stocks.size()));
    CGridStyleInfo info;
    info.flags = GSI_LOAD_ROWS;
    grid->ApplyStyleInfo(&info);
    // Row 0 is the fixed row, so row 1 is the first security, stocks[0]. The remove test depends
    // on this.
    grid->SetFocusCell(1, 2);
    return grid;
  }

  std::vector<std::string> BlockCodes(LPCSTR pszBlock) {
    // Reads the block back through the program's own reader, so the result shows what was stored
    // and not what the grid has in memory.
    CPtrArray read;
    GetPublicData()->ReadBlockFile(&read, pszBlock, FALSE, nullptr, nullptr, nullptr);
    std::vector<std::string> codes;
    for (INT_PTR i = 0; i < read.GetSize(); ++i) codes.push_back(static_cast<StockRecord*>(read[i])->GetCode().GetString());
    return codes;
  }

  void Command(UINT nID) {
    // SendMessage returns once the frame has handled the command, including any modal box it ran;
    // the pump then lets posted follow-up messages finish before the test looks.
    frame->SendMessage(WM_COMMAND, nID, 0);
    PumpUntilIdle();
  }
  // What the run log gained since the last look.
  std::string NewLog() {
    // Moves the mark forward at every call, so two calls in a row do not report the same lines
    // twice. A log that has not grown gives an empty string.
    const std::string log = ReadBytes(GetRunLogPath());
    const std::string fresh = log.size() > logSeen ? log.substr(logSeen) : std::string();
    logSeen = log.size();
    return fresh;
  }

  std::vector<StockRecord*> stocks;
  CViewReport* page = nullptr;
  CKPChildFrame* frame = nullptr;
  size_t logSeen = 0;
};

TEST_F(PageMenuCommands, TheReportTableTurnsItsPagesAsTheCommandsSay) {
  CKPGridTable* grid = ShowBlockReport("MenuTurn");
  ASSERT_TRUE(grid);
  // The command that ends the turning stands last, after modes 0 to 3, so its -1 is a real change
  // and not just the starting value.
  const struct {
    UINT command;
    int mode;
  } cases[] = {{30028, 0}, {30029, 1}, {30031, 2}, {30032, 3}, {30027, -1}};
  for (const auto& c : cases) {
    Command(c.command);
    EXPECT_EQ(grid->GetAutoScrollMode(), c.mode) << c.command;
  }
  EXPECT_EQ(NewLog().find(TEXT_NOT_PROVIDED), std::string::npos);
}

TEST_F(PageMenuCommands, ShowFieldsOpensTheColumnSetsOfThePagesTable) {
  CKPGridTable* grid = ShowBlockReport("MenuFields");
  ASSERT_TRUE(grid);
  // The display-fields dialog, with its column-set box, opens once.
  ModalAnswer boxes(0);
  bool bGroupBox = false;
  // The callback runs while the dialog is open. The finding is kept in a local because the dialog
  // is gone by the time Command returns.
  boxes.Next(IDCANCEL, nullptr, [&](HWND dialog) { bGroupBox = ::GetDlgItem(dialog, IDC_FIELDS_GROUP) != nullptr; });
  Command(30033);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_TRUE(bGroupBox);
  EXPECT_EQ(NewLog().find(TEXT_NOT_PROVIDED), std::string::npos);
}

TEST_F(PageMenuCommands, RemovingTheFocusRowRewritesTheBlockWithoutIt) {
  CKPGridTable* grid = ShowBlockReport("MenuRemove");
  ASSERT_TRUE(grid);
  // Fixes the precondition: the command acts on the focused row, so the expected result holds just
  // when that row is 600000.
  ASSERT_EQ(grid->GetFocusStock(), stocks[0]);
  Command(30044);
  EXPECT_EQ(BlockCodes("MenuRemove"), (std::vector<std::string>{"600001", "600002"}));
  // Four rows before, the fixed one and three securities, and three after, so the table on screen
  // follows the stored block.
  EXPECT_EQ(grid->GetRowStocks().GetSize(), 3) << "the fixed row and the two securities left";
  EXPECT_EQ(NewLog().find(TEXT_NOT_PROVIDED), std::string::npos);
}

TEST_F(PageMenuCommands, ExportWritesTheTablesSecuritiesToTheFileChosen) {
  CKPGridTable* grid = ShowBlockReport("MenuExport");
  ASSERT_TRUE(grid);
  // An earlier run's file is deleted, or its codes could make the check below pass without any
  // export.
  const CString path = GetPathOfType(PATH_SETTING) + "menu-export.txt";
  ::DeleteFile(path);
  ModalAnswer boxes(0);
  // Writes the full path into the dialog's name box and presses OK, as a user typing it would.
  boxes.Next(IDOK, nullptr, [&](HWND dialog) { ::SetDlgItemText(dialog, IDC_FILEDLG_NAME, path); });
  Command(30064);
  const std::string text = ReadBytes(path);
  for (const char* code : {"600000", "600001", "600002"}) EXPECT_NE(text.find(code), std::string::npos) << code;
  EXPECT_EQ(NewLog().find(TEXT_NOT_PROVIDED), std::string::npos);
}

TEST_F(PageMenuCommands, AdvancedExRightsOpensItsOneWindowForTheSecurity) {
  ASSERT_TRUE(ShowBlockReport("MenuExRights"));
  // Counts top-level windows by caption. The callback must be a plain function and cannot capture,
  // so the counter travels through the LPARAM. Hidden windows are left out, and returning TRUE
  // keeps the enumeration going.
  auto windows = [] {
    int n = 0;
    EnumWindows(
        [](HWND hwnd, LPARAM p) {
          char caption[64] = "";
          GetWindowText(hwnd, caption, sizeof caption);
          if (IsWindowVisible(hwnd) && std::string(caption) == TEXT_ADVANCED_EX_RIGHTS) ++*reinterpret_cast<int*>(p);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&n));
    return n;
  };
  Command(29927);
  EXPECT_EQ(windows(), 1);
  Command(29927);
  EXPECT_EQ(windows(), 1) << "asked again, the same window shows";
  EXPECT_EQ(NewLog().find(TEXT_NOT_PROVIDED), std::string::npos);
}

TEST_F(PageMenuCommands, TheIntervalDialogStartsThirtyDaysBeforeTheLastWorkday) {
  // Dates are integers in the form year, month, day: dividing by 10000 leaves the year, / 100 %
  // 100 the month and % 100 the day. The thirty days are taken off through CTime because plain
  // subtraction would break at a month's or year's start.
  const int nEnd = GetPreviousWorkday(GetTodayDate());
  const CTime end(nEnd / 10000, nEnd / 100 % 100, nEnd % 100, 0, 0, 0);
  const CTime start = end - CTimeSpan(30, 0, 0, 0);
  const int nStart = start.GetYear() * 10000 + start.GetMonth() * 100 + start.GetDay();
  const CTime now = CTime::GetCurrentTime();
  const int nToday = now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
  // The second command uses the same dialog but starts and ends on today's date, even when that is
  // not a workday.
  const struct {
    UINT command;
    int start, end;
  } cases[] = {{29918, nStart, nEnd}, {29895, nToday, nToday}};
  for (const auto& c : cases) {
    std::vector<int> dates;
    {
      // Lives in its own block, so that each command starts with a fresh list of boxes and the
      // count of one holds for the second command too.
      ModalAnswer boxes(0);
      boxes.Next(IDCANCEL, nullptr, [&](HWND dialog) {
        CWnd* wnd = CWnd::FromHandle(dialog);
        dates = {GetPickerDate(wnd, IDC_DATERANGE_START), GetPickerDate(wnd, IDC_DATERANGE_END)};
      });
      Command(c.command);
      EXPECT_EQ(boxes.Boxes().size(), 1u) << c.command;
    }
    EXPECT_EQ(dates, (std::vector<int>{c.start, c.end})) << c.command;
  }
  EXPECT_EQ(NewLog().find(TEXT_NOT_PROVIDED), std::string::npos);
}

TEST_F(PageMenuCommands, ThePageIsCutInTwoAndBecomesOneAgain) {
  // 30002 cuts into two rows, 30003 into two columns; the same command sent again undoes its own
  // cut.
  const struct {
    UINT command;
    int rows, cols;
  } cases[] = {{30002, 2, 1}, {30003, 1, 2}};
  for (const auto& c : cases) {
    // Asked for anew in each round, because after the first round the former first pane has become
    // the frame's page and the old top page no longer exists.
    CViewCutPage* top = frame->GetCurrentCutPage();
    ASSERT_TRUE(top);
    Command(c.command);
    ASSERT_TRUE(top->HasSplitter()) << c.command;
    EXPECT_EQ(top->GetSplitter()->GetRowCount(), c.rows) << c.command;
    EXPECT_EQ(top->GetSplitter()->GetColumnCount(), c.cols) << c.command;
    CViewCutPage* first = top->GetFirstPane();
    // The handle is saved now because the second command destroys this page; calling a method on
    // top after that would touch a deleted object.
    const HWND topWnd = top->GetSafeHwnd();
    // Asked again, the unit that shows the page takes the whole page frame and the keys.
    Command(c.command);
    EXPECT_FALSE(::IsWindow(topWnd)) << c.command;
    ASSERT_TRUE(::IsWindow(first->GetSafeHwnd())) << c.command;
    // The surviving pane is moved from the splitter to the frame itself. If it kept its old
    // parent, it would be destroyed along with it.
    EXPECT_EQ(first->GetParent(), frame) << c.command;
    EXPECT_FALSE(first->HasSplitter()) << c.command;
    EXPECT_EQ(frame->GetCurrentCutPage(), first) << c.command;
  }
  EXPECT_EQ(NewLog().find(TEXT_NOT_PROVIDED), std::string::npos);
}

TEST_F(PageMenuCommands, TheUnitOfTheCurrentPageTakesTheWholePage) {
  CViewCutPage* top = frame->GetCurrentCutPage();
  Command(30003);
  ASSERT_TRUE(top->HasSplitter());
  CViewCutPage* first = top->GetFirstPane();
  // Makes the pane the current page instead of the cut page around it, since the command works on
  // the unit that is current.
  frame->SetActiveView(first);
  ASSERT_EQ(frame->GetCurrentCutPage(), first);
  Command(30001);
  int cx = 0, cxMin = 0;
  // Unlike a repeated cut command, this one keeps the splitter and takes the width of column 1
  // down to 0.
  top->GetSplitter()->GetColumnInfo(1, cx, cxMin);
  EXPECT_EQ(cx, 0) << "the other unit gives its width up";
  EXPECT_EQ(NewLog().find(TEXT_NOT_PROVIDED), std::string::npos);
}

TEST_F(PageMenuCommands, TheWatchListOpensInTheMultiStockPage) {
  // The watch list opens in a frame of its own, so this template also needs the frame that does
  // not log in.
  AddPageTemplate(29856, RUNTIME_CLASS(CNoLoginChildFrame), RUNTIME_CLASS(CViewMulti));
  ASSERT_TRUE(ShowBlockReport("MenuWatch"));
  GetPublicData()->ReplaceBlockKeys("\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9", {stocks[1]->m_Key, stocks[2]->m_Key});  // 自选板块
  Command(30062);
  CKPChildFrame* opened = GetActiveChildFrame();
  ASSERT_TRUE(opened);
  EXPECT_NE(opened, frame);
  auto* multi = dynamic_cast<CViewMulti*>(opened->GetCurrentCutPage());
  ASSERT_TRUE(multi);
  EXPECT_EQ(multi->GetMultiStyle(), MULTI_STYLE_STOCKS);
  // At least two, because the page may have more panes than the block has securities; the block's
  // order decides which pane shows which.
  ASSERT_GE(multi->GetPaneCount(), 2);
  EXPECT_EQ(multi->GetPaneStock(0), stocks[1]);
  EXPECT_EQ(multi->GetPaneStock(1), stocks[2]);
  EXPECT_EQ(NewLog().find(TEXT_NOT_PROVIDED), std::string::npos);
}

// The commands sent to a window, while it is watched.
class CommandWatcher {
 public:
  // The hook function gets no pointer of ours, so it finds the watcher through a static. That
  // allows one watcher at a time. The hook covers this thread and sees messages that are sent, not
  // those that are posted.
  explicit CommandWatcher(HWND hwnd) : hwnd_(hwnd) {
    s_pSelf = this;
    hook_ = SetWindowsHookEx(WH_CALLWNDPROC, &CommandWatcher::Hook, nullptr, GetCurrentThreadId());
  }
  ~CommandWatcher() {
    // The hook is removed before the static is cleared, so no call can arrive for a watcher that
    // is going away.
    UnhookWindowsHookEx(hook_);
    s_pSelf = nullptr;
  }
  std::vector<UINT> commands;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    // The pointer is followed just for HC_ACTION, which the condition tests first; messages to
    // other windows are passed on uncounted.
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && s_pSelf && cwp->hwnd == s_pSelf->hwnd_ && cwp->message == WM_COMMAND)
      s_pSelf->commands.push_back(LOWORD(cwp->wParam));
    return CallNextHookEx(s_pSelf ? s_pSelf->hook_ : nullptr, code, wParam, lParam);
  }
  static inline CommandWatcher* s_pSelf = nullptr;
  HWND hwnd_;
  HHOOK hook_ = nullptr;
};

// The info browser hands its function keys to the page, before the main window's accelerators
// could see them: on the report, Ctrl+F1 is still the main window's Ctrl+F1 (the info-tree bar),
// not the table's F1 (the row's detail page).
TEST_F(PageMenuCommands, CtrlF1HandedToTheReportIsTheMainWindowsCommandAndNotF1) {
  ASSERT_TRUE(ShowBlockReport("KeysF1"));
  ACCEL accel{FVIRTKEY | FCONTROL, VK_F1, 28508};
  // A table with this one entry replaces the main window's own, so the expected command can come
  // from nowhere else.
  m_pMain->m_hAccelTable = CreateAcceleratorTable(&accel, 1);
  BYTE state[256] = {};
  // The high bit of a key's state byte marks it as held down, which is what a Ctrl test on the
  // keyboard state reads.
  state[VK_CONTROL] = 0x80;
  SetKeyboardState(state);
  std::vector<UINT> commands;
  {
    CommandWatcher watch(m_pMain->GetSafeHwnd());
    // Sent straight to the page, the key bypasses the message loop where accelerators are usually
    // translated, so the page has to consult the main window's table itself.
    page->SendMessage(WM_KEYDOWN, VK_F1, 1);
    commands = watch.commands;
  }
  // Ctrl is released before the queue is pumped, so that later messages are not taken for Ctrl
  // combinations.
  state[VK_CONTROL] = 0;
  SetKeyboardState(state);
  PumpUntilIdle();
  EXPECT_EQ(commands, std::vector<UINT>{28508});
  EXPECT_EQ(GetActiveChildFrame(), frame) << "Ctrl+F1 opened a page";
  // The handle is cleared after it is destroyed, so the main window does not use a dead table
  // while the program closes.
  DestroyAcceleratorTable(m_pMain->m_hAccelTable);
  m_pMain->m_hAccelTable = nullptr;
}

// 系统测试 opens the formula component's window; a command whose window the installed
// component does not have tells the user so in a box, and the run log gets no error line.
TEST_F(PageMenuCommands, FormulaWindowsOpenOrTheUserIsToldTheComponentHasNone) {
  // One OK is prepared, meant for the second command. The first must open its window without any
  // box, which the empty list after it confirms.
  ModalAnswer boxes(0);
  boxes.Next(IDOK);
  Command(29876);
  EXPECT_TRUE(boxes.Texts().empty());
  const HWND hTest = ::FindWindow(nullptr, "\xCF\xB5\xCD\xB3\xB2\xE2\xCA\xD4");  // 系统测试
  ASSERT_NE(hTest, nullptr) << "系统测试 opened no window";
  ::DestroyWindow(hTest);
  Command(29873);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], "\xB5\xB1\xC7\xB0\xB5\xC4\xB9\xAB\xCA\xBD\xD7\xE9\xBC\xFE\xC3\xBB\xD3\xD0\xCC\xE1\xB9\xA9"
                  "\xD5\xE2\xB8\xF6\xB9\xA6\xC4\xDC\xB5\xC4\xB4\xB0\xBF\xDA\xA1\xA3");  // 当前的公式组件没有提供这个功能的窗口。
  EXPECT_EQ(NewLog(), "");
}

TEST_F(PageMenuCommands, TheWorkspacesAreLeftToTheMainFrame) {
  // The page frame takes the page commands around it and lets the workspaces go on.
  AFX_CMDHANDLERINFO info{};
  // With a handler-info pointer, OnCmdMsg tells whether a handler exists without running it. The
  // numbers on both sides of 40530 are taken; 40530 itself gives false, so routing can carry on to
  // the main frame.
  EXPECT_TRUE(frame->OnCmdMsg(40529, CN_COMMAND, nullptr, &info));
  EXPECT_TRUE(frame->OnCmdMsg(40531, CN_COMMAND, nullptr, &info));
  EXPECT_FALSE(frame->OnCmdMsg(40530, CN_COMMAND, nullptr, &info));
}

}  // namespace
