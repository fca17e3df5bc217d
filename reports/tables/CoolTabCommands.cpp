/*
 * Carries out what a click on a tab bar asks for: fixed tabs open market menus, send drag records
 * or show a page, and the tab-set button changes which tabs a table window has. ShowTabSetMenu
 * builds the menu and stores the label of each tab-set command in m_CommandLabels; OnTabSetCommand
 * looks the chosen one up there, so the menu has to be built first. Labels are turned back into
 * section codes before the table window loads its tabs. The bar may sit in a table window or below
 * a page, and the target table is found from either place.
 */
#include "reports/tables/CoolTabCommands.h"

#include "blocks/BlockWizard.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/views/PageView.h"
#include "chartlib/views/ShellCommands.h"
#include "core/base/Paths.h"
#include "core/base/RegisteredMessages.h"
#include "core/securities/DragData.h"
#include "core/securities/PageParams.h"
#include "core/securities/StockRecord.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "reports/tables/QevCoolTab.h"
#include "core/info/LinkKind.h"
#include "reports/tables/RankingMenus.h"
#include "reports/tables/ReportTabRecord.h"
#include "reports/tables/TableBaseWnd.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

namespace {
// One market's section code in the report-tab file and the label shown for it. The table is
// searched in both directions, so a label used twice would lead back to the first code.
struct TabSetName {
  const char* code;
  const char* label;
};
constexpr TabSetName kTabSetNames[] = {
    {"1000", "\xBB\xA6\xC9\xEE\xB9\xC9\xC6\xB1"}, {"2000", "\xCF\xE3\xB8\xDB\xB9\xC9\xCA\xD0"}, {"4000", "\xB9\xFA\xC4\xDA\xC6\xDA\xBB\xF5"}, {"5000", "\xB9\xFA\xBC\xCA\xD6\xB8\xCA\xFD"}, {"8000", "\xCD\xE2\xBB\xE3\xCA\xD0\xB3\xA1"},  // 沪深股票 香港股市 国内期货 国际指数 外汇市场
};
constexpr char kOwnBlock[] = "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9";  // 自选板块
constexpr char kStyleSection[] = "\xB9\xC9\xC6\xB1\xB7\xE7\xB8\xF1";  // 股票风格
// The eleven tab-set ids run directly into the two commands 27881 and 27882. ShowTabSetMenu relies
// on this, both in its range test and where it adds 10 to the first id.
constexpr UINT kFirstTabSetCommand = 27870;
constexpr UINT kLastTabSetCommand = 27880;
constexpr UINT kSetTabsCommand = 27881;
constexpr UINT kSetClassesCommand = 27882;

// The table window the bar belongs to, when it manages its tab sets.
CTableBaseWnd* TabTableOf(CWnd* pBar) {
  auto* pTable = pBar ? DYNAMIC_DOWNCAST(CTableBaseWnd, pBar->GetParent()) : nullptr;
  return pTable && !pTable->GetTabSection().IsEmpty() ? pTable : nullptr;
}

// The page frame a bar that is no table window's sits in (the page tab bar below a page).
CPageFrame* PageFrameOfBar(CWnd* pBar) {
  return pBar ? dynamic_cast<CPageFrame*>(pBar->GetParentFrame()) : nullptr;
}

// The table window whose tabs the bar's tab sets change: its parent, or for the page tab bar
// the table window of the page its frame shows.
CTableBaseWnd* TargetTableOf(CWnd* pBar) {
  if (!pBar) return nullptr;
  // Unlike TabTableOf, this also gives a table window whose tab section is empty; callers that
  // need a section test for it themselves.
  if (auto* pTable = DYNAMIC_DOWNCAST(CTableBaseWnd, pBar->GetParent())) return pTable;
  CPageFrame* pFrame = PageFrameOfBar(pBar);
  IPageView* pView = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  CWnd* pTable = pView ? pView->GetTableWindow() : nullptr;
  return pTable && ::IsWindow(pTable->GetSafeHwnd()) ? DYNAMIC_DOWNCAST(CTableBaseWnd, pTable) : nullptr;
}

// The category label of the report the bar's table window shows ("沪深股票"); without a table,
// that of the market of the security the bar's page shows; else empty.
CString CurrentTabSetLabel(CWnd* pBar) {
  if (CTableBaseWnd* pTable = TargetTableOf(pBar)) {
    IPageView* pView = PageViewOf(pTable->GetParent());
    return TabSetLabelOfCode(FormatReportTabTitle(pView ? pView->GetPageParams() : nullptr, GetActivePageFrame()));
  }
  CPageFrame* pFrame = PageFrameOfBar(pBar);
  StockRecord* pStock = pFrame ? pFrame->GetCurrentStock() : nullptr;
  if (!pStock) return CString();
  // The security's key is the one field filled in; the rest stays zero.
  PageParams pp{};
  pp.stock = pStock->m_Key;
  return TabSetLabelOfCode(FormatReportTabTitle(&pp, pFrame));
}

// The table window takes a new list of tab-set entries.
void ApplyTabEntries(CTableBaseWnd* pTable, const CStringArray& entries) {
  IPageView* pView = PageViewOf(pTable->GetParent());
  if (!pView) return;
  // The entries go in directly with an empty section name, while ApplyTabSection names a section
  // and passes no entries. Layout follows in both, as the tabs may have changed.
  pTable->LoadTabs(pView->GetPageParams(), 2, "", &entries, pView);
  pTable->Layout(0, 1, 1);
}

// The table window takes the tab set of a market code (a section of the report-tab file).
void ApplyTabSection(CTableBaseWnd* pTable, LPCSTR pszSection) {
  IPageView* pView = PageViewOf(pTable->GetParent());
  if (!pView) return;
  pTable->LoadTabs(pView->GetPageParams(), 2, pszSection, nullptr, nullptr);
  pTable->Layout(0, 1, 1);
}

// Returns the chosen command instead of sending it; callers number their items from 1 up, so that
// 0 matches none of them.
UINT TrackMenuAt(CWnd* pWnd, HMENU hMenu, int x, int y) {
  return TrackToolkitPopupMenu(pWnd, hMenu, x, y, kTrackAnswersChoice);
}

// The market types of a group, ascending.
void GroupMarkets(WORD wGroup, CWordArray& markets) {
  std::vector<WORD> types;
  GetMarketTypesOfGroup(wGroup, types);
  std::sort(types.begin(), types.end());
  for (WORD w : types) markets.Add(w);
}
}  // namespace

CString TabSetLabelOfCode(LPCSTR pszCode) {
  // A code that is not in the table is its own label, and TabSetCodeOfLabel does the same the
  // other way, so a section with a name of its own survives the trip from menu to OnTabSetCommand.
  // Null gives an empty text.
  for (const TabSetName& n : kTabSetNames)
    if (pszCode && strcmp(pszCode, n.code) == 0) return n.label;
  return pszCode ? pszCode : "";
}

CString TabSetCodeOfLabel(LPCSTR pszLabel) {
  for (const TabSetName& n : kTabSetNames)
    if (pszLabel && strcmp(pszLabel, n.label) == 0) return n.code;
  return pszLabel ? pszLabel : "";
}

// A block named ABC gives "ABC=82;200;1101;ABC"; the user's own block gets 300 in place of 200.
// PutTabSetEntry finds an entry again by the part before '='.
CString MakeTabSetEntry(LPCSTR pszBlock) {
  const CString block = pszBlock ? pszBlock : "";
  CString entry;
  entry.Format("%s=82;%s;1101;%s", block.GetString(), block == kOwnBlock ? "300" : "200", block.GetString());
  return entry;
}

// Keeps one entry to a block name: the first entry with that name, compared without regard to
// case, is replaced in its place, so the tab order holds. An entry without '=' is compared as a
// whole. A new name goes to the end.
void PutTabSetEntry(CStringArray& entries, LPCSTR pszBlock) {
  const CString entry = MakeTabSetEntry(pszBlock);
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    const int n = entries[i].Find('=');
    if ((n < 0 ? entries[i] : entries[i].Left(n)).CompareNoCase(pszBlock) == 0) {
      entries[i] = entry;
      return;
    }
  }
  entries.Add(entry);
}

BOOL SplitProgramCommand(LPCSTR pszCommand, CString& strProgram, CString& strArguments) {
  CString line = pszCommand ? pszCommand : "";
  line.Trim();
  strProgram.Empty();
  strArguments.Empty();
  if (line.IsEmpty()) return FALSE;
  // A quoted program may contain blanks: for "a b.exe" -n with its quotes, the closing one is at
  // 8, so Mid(1, 7) gives a b.exe and the rest, trimmed, gives -n. If the closing quote is
  // missing, the whole rest is the program.
  if (line[0] == '"') {
    const int n = line.Find('"', 1);
    strProgram = n < 0 ? line.Mid(1) : line.Mid(1, n - 1);
    strArguments = n < 0 ? CString() : line.Mid(n + 1);
  } else {
    const int n = line.FindOneOf(" \t");
    strProgram = n < 0 ? line : line.Left(n);
    strArguments = n < 0 ? CString() : line.Mid(n + 1);
  }
  strArguments.Trim();
  // An empty pair of quotes ends here with FALSE.
  return !strProgram.IsEmpty();
}

BOOL ChooseTabSetBlock(CWnd* pParent, CString& strBlock) {
  MEKBlockWIZDlg dialog(pParent);
  // On cancel strBlock keeps what the caller had in it.
  if (dialog.DoModal() != IDOK) return FALSE;
  strBlock = dialog.m_strBlock;
  return TRUE;
}

// ---- The bar's commands ----

BOOL CQevCoolTab::RunFixedTabAction(CoolTabRecord& tab) {
  // A menu runs its own message loop, in which another click can arrive; the flag turns that
  // second call away. Being static, it holds for all bars together.
  static BOOL s_bBusy = FALSE;
  if (s_bBusy) return FALSE;
  s_bBusy = TRUE;
  // The destructor clears the flag on each way out of the switch; a return without it would leave
  // the tabs dead.
  struct Clear {
    ~Clear() { s_bBusy = FALSE; }
  } clear;
  CPoint point;
  ::GetCursorPos(&point);
  CPageFrame* pFrame = GetActivePageFrame();
  switch (tab.key) {
    case 256: {
      // A menu list of the table windows: its entries' names, the chosen one's drag record.
      auto* pList = reinterpret_cast<CReportMenuList*>(tab.data);
      if (!pList || !pList->pFrame || pList->entries.empty()) return FALSE;
      CMenu menu;
      if (!menu.CreatePopupMenu()) return FALSE;
      // Commands start at 1 because 0 stands for no choice, so entry n - 1 belongs to command n.
      for (size_t i = 0; i < pList->entries.size(); ++i) menu.AppendMenu(MF_STRING, UINT(i + 1), pList->entries[i].name);
      const UINT n = TrackMenuAt(this, menu.GetSafeHmenu(), point.x, point.y);
      if (n >= 1 && n <= pList->entries.size())
        pList->pFrame->SendMessage(g_nMsgCompileDragData, 4105, reinterpret_cast<LPARAM>(&pList->entries[n - 1].drag));
      return FALSE;
    }
    case 512: {
      if (!tab.data) return TRUE;
      CWordArray markets;
      markets.Add(WORD(tab.data));
      TrackMarketTabMenu(0, this, point, pFrame, markets, nullptr, nullptr);
      return TRUE;
    }
    case 0x40000000: {
      // The text is split at its first comma: "page,notes.txt" gives the kind "page" and the
      // target "notes.txt". Without a comma the whole text is the kind and the target is empty.
      const int n = tab.text2.Find(',');
      const CString kind = n < 0 ? tab.text2 : tab.text2.Left(n);
      const CString target = n < 0 ? CString() : tab.text2.Mid(n + 1);
      if (kind.CompareNoCase("page") == 0) {
        if (IShellCommands* pShell = GetShellCommands())
          if (CPageFrame* pPage = pShell->OpenPageByTemplate(30121, TRUE))
            pShell->ShowInfoPageText(pPage->GetActiveView(), GetPathOfType(PATH_SELF_MENU) + target, TRUE);
        return FALSE;
      }
      const int nLink = GetLinkKind(kind);
      if (nLink > 0 && pFrame) {
        // The record may live on the stack, as SendMessage returns after the frame has handled it.
        // Reset comes before the fields are set, or it would undo them.
        DragData drag;
        drag.Reset();
        drag.command = nLink;
        drag.SetText(target);
        pFrame->SendMessage(::RegisterWindowMessage("Compile Drag Data"), 4105, reinterpret_cast<LPARAM>(&drag));
      }
      return FALSE;
    }
    default:
      break;
  }
  ShowMarketTabMenu(int(tab.key), pFrame, point, this, tab.flags, tab.text);
  return TRUE;
}

// Opens the menu for one tab kind, each kind a single bit from 1 to 128. Either the window or the
// frame may be null, but not both, since the menu needs an owner. An unknown kind gives FALSE.
BOOL ShowMarketTabMenu(int nKind, CPageFrame* pFrame, CPoint point, CWnd* pWnd, DWORD dwTabFlags, LPCSTR pszLabel) {
  if (!pWnd) pWnd = pFrame;
  if (!pWnd) return FALSE;
  CWordArray markets;
  switch (nKind) {
    case 1:
      markets.Add(0x1100), markets.Add(0x1200), markets.Add(0x1140);
      if (dwTabFlags & COOLTAB_EXTENDED) markets.Add(0x40), markets.Add(0x1100), markets.Add(0x1200);
      TrackMarketTabMenu(0, pWnd, point, pFrame, markets, nullptr, nullptr);
      return TRUE;
    case 2: case 4: case 8: case 16: {
      const WORD wGroup = nKind == 2 ? 0x2000 : nKind == 4 ? 0x4000 : nKind == 8 ? 0x5000 : 0x8000;
      GroupMarkets(wGroup, markets);
      // A group without markets opens no menu, yet the kind counts as handled.
      if (markets.GetSize() > 0) TrackMarketTabMenu(0, pWnd, point, pFrame, markets, nullptr, nullptr);
      return TRUE;
    }
    case 32: TrackMarketTabMenu(REPORT_CLASS_BLOCK, pWnd, point, pFrame, markets, nullptr, pszLabel); return TRUE;
    case 64: TrackMarketTabMenu(REPORT_CLASS_USER_BLOCK, pWnd, point, pFrame, markets, nullptr, nullptr); return TRUE;
    case 128: BuildRankingMenu(pWnd, point, pFrame, nullptr); return TRUE;
    default: return FALSE;
  }
}

void CQevCoolTab::ShowTabSetMenu(const CRect& rcButton) {
  if (TabTableOf(this)) {
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    menu.AppendMenu(MF_STRING, 1, "\xC9\xE8\xD6\xC3Tab\xB1\xEA\xC7\xA9");  // 设置Tab标签
    menu.AppendMenu(MF_STRING, 2, "\xC9\xE8\xD6\xC3\xC9\xCC\xC6\xB7\xB7\xD6\xC0\xE0");  // 设置商品分类
    const UINT n = TrackMenuAt(this, menu.GetSafeHmenu(), rcButton.left, rcButton.bottom);
    // Choice 1 becomes 27870 + 10 + 1 = 27881 and choice 2 becomes 27882, the same commands that
    // the longer menu below uses.
    if (n == 1 || n == 2) OnTabSetCommand(kFirstTabSetCommand + 10 + n);
    return;
  }
  // The tab sets go above the two commands.
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  CMenu* pPopup = &menu;
  // The separator and the two commands are appended first; the tab sets are then inserted from
  // position 0 on and so end up above them.
  pPopup->AppendMenu(MF_SEPARATOR);
  pPopup->AppendMenu(MF_STRING, kSetTabsCommand, "\xC9\xE8\xD6\xC3Tab\xB1\xEA\xC7\xA9");           // 设置Tab标签
  pPopup->AppendMenu(MF_STRING, kSetClassesCommand, "\xC9\xE8\xD6\xC3\xC9\xCC\xC6\xB7\xB7\xD6\xC0\xE0");  // 设置商品分类
  const CString userFile = GetUserReportTabIniPath();
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, userFile);
  // A user file without sections is filled from the general report-tab file and read again. FALSE
  // lets CopyFile write over a file that exists but is empty.
  if (sections.GetSize() == 0) {
    ::CopyFile(GetReportTabIniPath(), userFile, FALSE);
    ReadIniSectionKeys(nullptr, sections, userFile);
  }
  const CString current = CurrentTabSetLabel(this);
  // The ids are given out anew each time the menu is built, so labels from the last one must not
  // stay behind.
  m_CommandLabels.clear();
  UINT nCommand = kFirstTabSetCommand;
  int nPosition = 0;
  // The loop ends when the ids up to 27880 are used, at eleven sets; further sections do not
  // appear. The skipped style section uses up no id.
  for (INT_PTR i = 0; i < sections.GetSize() && nCommand <= kLastTabSetCommand; ++i) {
    if (sections[i] == kStyleSection) continue;
    const CString label = TabSetLabelOfCode(sections[i]);
    m_CommandLabels[nCommand] = label;
    pPopup->InsertMenu(UINT(nPosition++), MF_BYPOSITION | MF_STRING, nCommand, label);
    if (!current.IsEmpty() && label == current) pPopup->CheckMenuRadioItem(nCommand, nCommand, nCommand, MF_BYCOMMAND);
    ++nCommand;
  }
  const UINT nChosen = TrackMenuAt(this, pPopup->GetSafeHmenu(), rcButton.left, rcButton.bottom);
  // A dismissed menu gives a number below the range and runs nothing.
  if (nChosen >= kFirstTabSetCommand && nChosen <= kSetClassesCommand) OnTabSetCommand(nChosen);
}

void CQevCoolTab::OnTabSetCommand(UINT nID) {
  CTableBaseWnd* pAnyTable = TargetTableOf(this);
  // Choosing a class needs a table window with a tab section; setting tabs or picking a tab set
  // also works with one that has none.
  CTableBaseWnd* pTable = pAnyTable && !pAnyTable->GetTabSection().IsEmpty() ? pAnyTable : nullptr;
  if (nID == kSetTabsCommand) {
    if (pAnyTable && pAnyTable->KeepsOwnTabs()) {
      CStringArray entries;
      // The manager edits a copy, so a cancel leaves the table's entries as they were.
      entries.Copy(pAnyTable->GetTabEntries());
      if (RunTabManager(entries) == IDOK) ApplyTabEntries(pAnyTable, entries);
      return;
    }
    // The tabs come from the report-tab files: the manager edits the files' tabs of the
    // current category, and the table window reads them again.
    CString category = pAnyTable && !pAnyTable->GetTabSection().IsEmpty() ? TabSetLabelOfCode(pAnyTable->GetTabSection())
                                                                           : CurrentTabSetLabel(this);
    // The files can be edited without a table window; there is then nothing to reload.
    if (RunMarketTabManager(category) == IDOK && pAnyTable) pAnyTable->ReloadTabs();
    return;
  }
  if (nID == kSetClassesCommand) {
    if (!pTable) return;
    CString block;
    if (!ChooseTabSetBlock(this, block) || block.IsEmpty()) return;
    CStringArray entries;
    entries.Copy(pTable->GetTabEntries());
    PutTabSetEntry(entries, block);
    ApplyTabEntries(pTable, entries);
    return;
  }
  // An id that the last menu did not give out, or a bar without a table window, ends here without
  // effect.
  const auto it = m_CommandLabels.find(nID);
  if (it == m_CommandLabels.end() || !pAnyTable) return;
  ApplyTabSection(pAnyTable, TabSetCodeOfLabel(it->second));
}
