// The report and block menus of the page frame (26201-28401), the dynamic block menus made from
// the category files block.1-block.3 (41223-41437), the indicator-category popups, the import of
// a block from a text file, the page history and the text of an alarm time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/PageTemplateMap.h"
#include "blocks/StockRange.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "core/securities/PageParams.h"
#include "core/settings/DamagedSettings.h"
#include "frames/KPChildFrame.h"
#include "app/views/KPBaseView.h"
#include "frames/PageFrameServices.h"
#include "frames/PageOpening.h"
#include "frames/commands/FrameCommands.h"
#include "frames/commands/MainCommandServices.h"
#include "reports/tables/TableBaseWnd.h"
#include "toolkit/menus/commands/TkCommandItem.h"
#include "views/pagefiles/PageMenus.h"

namespace {

#define TEXT_SYSTEM_POOL "\xCF\xB5\xCD\xB3\xB9\xC9\xC6\xB1\xB3\xD8"                     // 系统股票池
#define TEXT_OWN_STOCKS "\xD7\xD4\xD1\xA1\xB9\xC9"                                     // 自选股
#define TEXT_TXT_FILTER "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE(*.txt)|*.txt||"               // 文本文件(*.txt)|*.txt||
#define TEXT_IMPORT_FAILED "\xB5\xBC\xC8\xEB\xB0\xE5\xBF\xE9\xCA\xA7\xB0\xDC, \xC7\xEB\xD6\xD8\xCA\xD4!"  // 导入板块失败, 请重试!
#define TEXT_TREND_INDICATORS "\xC7\xF7\xCA\xC6\xD6\xB8\xB1\xEA"                       // 趋势指标
#define TEXT_SWING_INDICATORS "\xB0\xDA\xB6\xAF\xD6\xB8\xB1\xEA"                       // 摆动指标
#define TEXT_VOLUME_INDICATORS "\xC1\xBF\xB2\xD6\xD6\xB8\xB1\xEA"                      // 量仓指标

constexpr UINT kReportPageTemplate = 26201;
constexpr UINT kReloadBlockDrag = 4101;
constexpr INT32 kServerBlockRequester = 27190;
constexpr int kPageHistoryMax = 21;

// The page history, oldest first, and the switch that keeps one name out of the history text.
CStringArray& PageHistoryList() {
  static CStringArray s_names;
  return s_names;
}
BOOL s_bSkipHistoryText = FALSE;

// A page of the frame that can take report commands: not an info page.
CViewCutPage* ReportCapablePage(CKPChildFrame* pFrame) {
  CViewCutPage* pPage = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
  if (pPage && IsKindOfClassName(pPage, "CViewInfo")) return nullptr;
  return pPage;
}

// Sends a block name as a "reload and show this block" drag to the frame.
void SendBlockDrag(CWnd* pFrame, LPCSTR pszBlock) {
  DragData drag;
  drag.SetText(pszBlock);
  pFrame->SendMessage(g_nMsgCompileDragData, kReloadBlockDrag, reinterpret_cast<LPARAM>(&drag));
}

// Moves the items of a popup built apart into a menu at the position of a placeholder, which
// then goes; the number of items moved. Sub-menus change owner with their items.
int ReplacePlaceholderWith(CCmdUI* pCmdUI, CMenu& built) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  const int nItems = built.GetMenuItemCount();
  if (nItems <= 0) return 0;
  UINT nAt = pCmdUI->m_nIndex;
  for (int i = 0; i < nItems; ++i) {
    CString text;
    built.GetMenuString(UINT(i), text, MF_BYPOSITION);
    const UINT nState = built.GetMenuState(UINT(i), MF_BYPOSITION);
    if (CMenu* pSub = built.GetSubMenu(i)) {
      pMenu->InsertMenu(nAt++, MF_BYPOSITION | MF_POPUP, UINT_PTR(pSub->GetSafeHmenu()), text);
    } else if (nState & MF_SEPARATOR) {
      pMenu->InsertMenu(nAt++, MF_BYPOSITION | MF_SEPARATOR);
    } else {
      pMenu->InsertMenu(nAt++, MF_BYPOSITION | MF_STRING | (nState & (MF_CHECKED | MF_GRAYED | MF_DISABLED)),
                        built.GetMenuItemID(i), text);
    }
  }
  // The sub-menus now belong to the menu: the built popup lets go of them before it goes.
  while (built.GetMenuItemCount() > 0) built.RemoveMenu(0, MF_BYPOSITION);
  pMenu->DeleteMenu(nAt, MF_BYPOSITION);
  pCmdUI->m_nIndexMax = UINT(pMenu->GetMenuItemCount());
  pCmdUI->m_nIndex += UINT(nItems - 1);
  return nItems;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Page history and alarm time

void AddPageHistory(CKPChildFrame* pFrame, LPCSTR pszName) {
  if (!pFrame || !pszName) return;
  CStringArray& names = PageHistoryList();
  if (!names.IsEmpty() && names[names.GetSize() - 1] == pszName) return;
  // Pages opened from a template are named by it; the others also go to the history text.
  if (pFrame->GetTemplateId() == -1 && !s_bSkipHistoryText) AppendHistoryText(pszName);
  s_bSkipHistoryText = FALSE;
  if (names.GetSize() >= kPageHistoryMax) names.RemoveAt(0);
  names.Add(pszName);
}

void AddFrameToPageHistory(CKPChildFrame* pFrame) {
  if (!pFrame) return;
  for (const auto& [strName, pKnown] : PageNameMap())
    if (pKnown == pFrame) return AddPageHistory(pFrame, strName.c_str());
}

const CStringArray& PageHistory() { return PageHistoryList(); }
BOOL& SkipPageHistoryTextOnce() { return s_bSkipHistoryText; }
void ForgetPageHistory() {
  PageHistoryList().RemoveAll();
  s_bSkipHistoryText = FALSE;
}

void FormatAlarmTime(const void* pAlarmRecord, CString& strText) {
  strText.Empty();
  if (!pAlarmRecord) return;
  INT32 nStamp = 0;
  std::memcpy(&nStamp, pAlarmRecord, sizeof nStamp);
  const int nMonth = nStamp / 1000000 % 100, nDay = nStamp / 10000 % 100;
  const int nHour = nStamp / 100 % 100, nMinute = nStamp % 100;
  strText.Format("%02d-%02d %02d:%02d", nMonth, nDay, nHour, nMinute);
}

// ---------------------------------------------------------------------------------------------
// Server blocks

void RequestServerBlock(LPCSTR pszName, INT32 nRequester) {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame || !pszName) return;
  BYTE request[64] = {};
  RequestHeader head{};
  head.m_wType = 0x0408;
  head.m_cSequence = NextPacketSequence(1);
  head.m_lRequester = nRequester;
  head.m_nCount = 64;
  WriteRequestHeader(head, request, sizeof request);
  std::strncpy(reinterpret_cast<char*>(request + 24), pszName, 32);
  pFrame->SendRequest(request, int(sizeof request), 1, 1);
}

// ---------------------------------------------------------------------------------------------
// Report and block commands

void CKPChildFrame::OnReportCommand(UINT nID) {
  m_nLastReportCommand = nID;
  CMainCommandServices& services = GetMainCommandServices();
  switch (nID) {
    case 27331: {
      char text[32];
      std::snprintf(text, sizeof text, "%i;%i", 272, 74);
      services.OpenMenuPage(text);
      return;
    }
    case 27191: services.OpenWindow(nID, "CCatchScreenDlg", this); return;
    case 27192: {
      CWinApp* pApp = AfxGetApp();
      auto* pManager = pApp ? dynamic_cast<CKPDocManager*>(pApp->m_pDocManager) : nullptr;
      if (!pManager || !pManager->OpenStartPage("", nullptr)) return;
      CKPChildFrame* pActive = GetActiveChildFrame();
      if (!pActive) return;
      if (CViewCutPage* pPage = pActive->GetCurrentCutPage()) {
        pPage->SendMessage(WM_SIZE, 0, 0);
        if (pPage->m_pTableWnd && ::IsWindow(pPage->m_pTableWnd->GetSafeHwnd())) {
          CQevCoolTab& tabs = pPage->m_pTableWnd->GetTabBar();
          if (tabs.GetSafeHwnd() && tabs.GetItemCount() > 0) {
            tabs.SetCurSel(0, TRUE);
            pPage->m_pTableWnd->SendMessage(g_nMsgTabChangeActive, 0, 0);
          }
        }
      }
      pActive->RefreshPageData();
      return;
    }
    case 27190:
      RequestServerBlock(TEXT_SYSTEM_POOL, kServerBlockRequester);
      SendBlockDrag(this, TEXT_SYSTEM_POOL);
      return;
    case 27189: services.OpenWindow(nID, "MekDlgSrvCondition", this); return;
    case 26227: return;
    default: break;
  }
  CViewCutPage* pPage = ReportCapablePage(this);
  if (!pPage) {
    CKPChildFrame* pReport = OpenPageByTemplate(kReportPageTemplate, TRUE);
    pPage = ReportCapablePage(pReport);
    if (!pPage) return;
  }
  if ((nID >= 26576 && nID <= 26636) || (nID >= 27797 && nID <= 27817) || (nID >= 26637 && nID <= 27107) ||
      (nID >= 27818 && nID <= 27868) || (nID >= 27108 && nID <= 27188)) {
    pPage->OpenReportPageByCommand(nID);
    return;
  }
  if (nID == 27220) {
    services.OpenWindow(30842, "CDlgDisplayFields", this);
    return;
  }
  if (nID >= 27221 && nID <= 27280) {
    CKPChildFrame* pReport = OpenPageByTemplate(kReportPageTemplate, TRUE);
    CViewCutPage* pReportPage = ReportCapablePage(pReport);
    (pReportPage ? pReportPage : pPage)->OpenReportPageByCommand(nID);
    return;
  }
  if (nID >= 26257 && nID <= 26262) {
    if (nID == 26257) return;
    CStringArray names;
    // The common blocks as the user chose them (an emptied list names none).
    ReadCommonBlocks(names);
    const INT_PTR i = INT_PTR(nID) - 26258;
    CPublicData* pData = GetPublicData();
    if (i < names.GetSize() && pData) pData->SaveBlockFile(names[i], BLOCK_ADD_RECORD, nullptr, "", FALSE);
    return;
  }
  if (nID >= 26565 && nID <= 26575) {
    // The block menu numbers the system blocks from 26566 in the catalogue's order.
    if (nID < 26566) return;
    PageParams params{};
    AppendBlockMenu(&params, nullptr, BLOCK_CMD_SYSTEM_FIRST + (nID - 26566), nullptr, BLOCK_MENU_SYSTEM, nullptr, 0,
                    "", "block.def");
    const CString name = params.GetName();
    CPublicData* pData = GetPublicData();
    if (!name.IsEmpty() && pData) pData->SaveBlockFile(name, BLOCK_ADD_RECORD, nullptr, "", FALSE);
    return;
  }
  pPage->OpenReportPageByCommand(nID);
}

void CKPChildFrame::OnUpdateReportCommand(CCmdUI* pCmdUI) {
  const UINT nID = pCmdUI->m_nID;
  if (nID == 26263) {
    // The user blocks in place of the placeholder.
    if (!pCmdUI->m_pMenu || pCmdUI->m_pSubMenu) return;
    CMenu built;
    built.CreatePopupMenu();
    AppendBlockMenu(nullptr, &built, BLOCK_CMD_SYSTEM_FIRST, nullptr, BLOCK_MENU_USER, nullptr, 0, "", "block.def");
    ReplacePlaceholderWith(pCmdUI, built);
    return;
  }
  CViewCutPage* pPage = GetCurrentCutPage();
  if (!pPage) return;
  PageParams* pParams = pPage->GetPageParams();
  if (nID >= 27818 && nID <= 27868) {
    if (pPage->GetPageKind(pParams) == 15) pCmdUI->SetCheck(nID == m_nLastReportCommand ? 1 : 0);
  } else if (nID >= 27321 && nID <= 27331) {
    pCmdUI->SetRadio(pParams && pParams->type == 272 && UINT(pParams->selector) == (nID | 0x100));
  } else if (nID == 27332) {
    pCmdUI->SetCheck(pParams && (pParams->selector & 0x100000) ? 1 : 0);
  } else if (nID == 26233) {
    pCmdUI->Enable(!pParams || pParams->type != 144);
  }
}

// ---------------------------------------------------------------------------------------------
// Dynamic block menus

void CKPChildFrame::OnUpdateBlockMenu(CCmdUI* pCmdUI) {
  const UINT nID = pCmdUI->m_nID;
  if (nID < 41223 || nID > 41225 || !pCmdUI->m_pMenu || pCmdUI->m_pSubMenu) return;
  char file[16];
  std::snprintf(file, sizeof file, "block.%u", nID - 41222);
  CMenu built;
  built.CreatePopupMenu();
  AppendBlockMenu(nullptr, &built, nID, nullptr, BLOCK_MENU_USER, nullptr, 0, "", file);
  ReplacePlaceholderWith(pCmdUI, built);
}

LRESULT CKPChildFrame::OnAllMenuMessage(WPARAM wParam, LPARAM lParam) {
  const auto* pRecord = reinterpret_cast<const TkMenuCommandRecord*>(lParam);
  if (wParam < 41237 || wParam > 41437 || !pRecord || pRecord->strText.IsEmpty()) return 0;
  SendBlockDrag(this, pRecord->strText);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Indicator menus and the finance chart item

int CKPChildFrame::BuildIndicatorMenu(CMenu* pMenu, UINT nButton) {
  if (!pMenu) return 0;
  if (nButton == 30049) return BuildHKRankingMenu(pMenu);
  LPCSTR pszSection = nButton == 28775 ? TEXT_TREND_INDICATORS
                      : nButton == 28776 ? TEXT_SWING_INDICATORS
                                         : TEXT_VOLUME_INDICATORS;
  const CString file = GetPathOfType(PATH_SETTING) + "TechList.ini";
  // Each popup reads the file again: a damaged one is told once, and its sound entries listed.
  CheckSettingsFileOnce(file, DamagedFileAction::kCopyAside,
                        "\xB6\xC1\xC8\xA1\xC6\xE4\xD6\xD0\xCD\xEA\xBA\xC3\xB5\xC4\xD6\xB8\xB1\xEA");  // 读取其中完好的指标
  CStringArray keys;
  CPublicData::ReadSectionKeys(pszSection, keys, file, "");
  UINT nId = 1;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    CString value;
    if (!CPublicData::ReadProfileString(pszSection, keys[i], value, file, "") || value.IsEmpty()) continue;
    pMenu->AppendMenu(MF_STRING, nId++, keys[i] + "\t" + value);
  }
  return 1;
}

void CKPChildFrame::OnUpdateFinanceChart(CCmdUI* pCmdUI) {
  if (pCmdUI->m_nID != 30648) return;
  CViewCutPage* pPage = GetCurrentCutPage();
  if (!pPage) return;
  const StockRecord* pStock = pPage->GetCurrentStock();
  const WORD wType = pStock ? pStock->m_Key.m_wMarketType : 0;
  pCmdUI->Enable(pStock && (wType & 0xF000) == 0x1000 && !IsStockIndexType(wType));
}

// ---------------------------------------------------------------------------------------------
// Import of a block from a text file

int ImportBlockTextFile(LPCSTR pszPath, LPCSTR pszBlock) {
  // Read only: a file the user may not write to is imported all the same.
  CFile file;
  if (!pszPath || !file.Open(pszPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return -1;
  std::string text;
  try {
    const ULONGLONG nSize = file.GetLength();
    if (nSize == 0) return 0;
    // A block file of a million lines is some 15 MB; larger is no list of securities.
    if (nSize > 64u * 1024 * 1024) return -1;
    text.resize(size_t(nSize));
    text.resize(file.Read(text.data(), UINT(nSize)));
    file.Close();
  } catch (CFileException* e) {
    e->Delete();
    return -1;
  }
  CPtrArray stocks;
  int nLines = 0;
  size_t nStart = 0;
  while (nStart < text.size()) {
    size_t nEnd = text.find("\r\n", nStart);
    if (nEnd == std::string::npos) nEnd = text.size();
    const std::string line = text.substr(nStart, nEnd - nStart);
    nStart = nEnd + 2;
    CStringArray fields;
    CPublicData::SplitText(line.c_str(), " ", fields);
    ++nLines;
    if (fields.GetSize() < 2) continue;
    StockKey key{};
    key.Set(WORD(std::strtol(fields[0], nullptr, 10)), fields[1].Left(6));
    if (StockRecord* pStock = FindStockByCodeText(&key)) stocks.Add(pStock);
  }
  if (nLines == 0) return 0;
  CPublicData* pData = GetPublicData();
  if (!pData || !pData->ReplaceBlockFile(pszBlock, &stocks)) return -1;
  return int(stocks.GetSize());
}

void CKPChildFrame::ImportBlockFromText() {
  CString strBlock = TEXT_OWN_STOCKS;
  if (CViewCutPage* pPage = GetCurrentCutPage();
      pPage && pPage->IsTableShown() && pPage->m_pTableWnd->GetTabBar().GetSafeHwnd()) {
    CQevCoolTab& tabs = pPage->m_pTableWnd->GetTabBar();
    if (tabs.GetCurSel() >= 0) strBlock = tabs.GetItemText(tabs.GetCurSel());
  }
  CMainCommandServices& services = GetMainCommandServices();
  const CString strPath = services.ChooseOpenFile(this, "txt", TEXT_TXT_FILTER);
  if (strPath.IsEmpty()) return;
  if (ImportBlockTextFile(strPath, strBlock) < 0) services.ShowMessage(this, TEXT_IMPORT_FAILED, nullptr, MB_OK);
}
