// The detail table window: the grid of each detail kind, the captions, the F1/F2 switch
// between kinds and the one-item switch popup of its tab.
#include "reports/tables/TableBaseWndDetail.h"

#include "core/base/Paths.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockRecord.h"
#include "reports/right/GridHisBuySellOrder.h"
#include "reports/detail/GridMajorIndexDetail.h"
#include "reports/quote/GridSpread.h"
#include "reports/detail/GridTechDetail.h"
#include "reports/detail/GridTrendDetail.h"
#include "chartlib/views/PageView.h"

namespace {

constexpr UINT kDetailGridStyle = 0x50810000;
// Return the command, no notifications, right button.
constexpr UINT kSwitchMenuFlags = 0x182;

// Null parameters count as "not an index", so callers may ask before they have a report.
BOOL IsIndexParams(const PageParams* pp) { return pp && IsStockIndexType(pp->stock.m_wMarketType); }

}  // namespace

IMPLEMENT_DYNCREATE(CTableBaseWndDetail, CTableBaseWnd)

// ---- Grids hosted by table windows ----

BOOL DestroyTableGrid(CTableBaseWnd* pTable) {
  // Returns TRUE when no grid is left, which includes a null table or one that had none. FALSE
  // means the window refused to be destroyed; the table and its records then still point to the
  // old grid.
  CKPGridTable* pGrid = pTable ? pTable->m_pGrid : nullptr;
  if (!pGrid) return TRUE;
  // The old address is kept only to compare with the tab records, because pGrid may be set to null
  // before that loop runs.
  CKPGridTable* const pOld = pGrid;
  pGrid->StopBackgroundJob();
  if (::IsWindow(pGrid->GetSafeHwnd())) {
    // The flag has to be read before DestroyWindow: a grid that deletes itself is gone once that
    // call returns, and its members can no longer be touched.
    const BOOL bDeletesItself = pGrid->m_bAutoDelete;
    if (!pGrid->DestroyWindow()) return FALSE;
    // With null here the delete at the end does nothing, which prevents a second delete of a grid
    // that freed itself.
    if (bDeletesItself) pGrid = nullptr;
  }
  // Every place that can hold the grid is cleared: the table, its scratch tab and each tab record.
  // One left out would keep a dangling pointer.
  pTable->m_pGrid = nullptr;
  pTable->m_ScratchTab.grid = nullptr;
  for (int i = 0; i < pTable->GetTabRecordCount(); ++i)
    if (ReportTabRecord* pRecord = pTable->GetTabRecordAt(i); pRecord && pRecord->grid == pOld)
      pRecord->grid = nullptr;
  delete pGrid;
  return TRUE;
}

// Builds a grid from its run-time class name, makes it the table's grid and gives it one report.
// The table's pointer is overwritten without a look at its old value, so DestroyTableGrid must
// have run first. Null comes back for an unknown class, an object that is no grid table, or a
// window that could not be created; m_pGrid is then not set. With a record given, pp must not be
// null, since it is copied into the record.
CKPGridTable* CreateHostedGrid(CTableBaseWnd* pTable, LPCSTR pszClass, LPCSTR name, const PageParams* pp,
                               ReportTabRecord* pRecord, int nId) {
  CRuntimeClass* pClass = pszClass ? CRuntimeClass::FromName(pszClass) : nullptr;
  CObject* pObject = pClass ? pClass->CreateObject() : nullptr;
  auto* pGrid = dynamic_cast<CKPGridTable*>(pObject);
  if (!pGrid) {
    delete pObject;
    return nullptr;
  }
  // The owner is set before Create, so code that runs during the window's creation can already
  // reach the table.
  if (auto* pDetail = dynamic_cast<CGridTableDetailBase*>(pGrid)) pDetail->m_pOwnerWnd = pTable;
  if (!pGrid->Create(CRect(0, 0, 0, 0), pTable, UINT(nId), kDetailGridStyle)) {
    delete pGrid;
    return nullptr;
  }
  // From here on the table owns the grid, and DestroyTableGrid is what releases it.
  pTable->m_pGrid = pGrid;
  pGrid->SetPageParams(pp);
  pGrid->SetTabKey(name);
  CString heading;
  CString defaultSet = "\xC8\xB1\xCA\xA1";  // 缺省
  pGrid->ReportTabHeadings(heading, &defaultSet);
  if (pRecord) {
    pRecord->SetHeading(heading);
    pRecord->report = *pp;
  }
  // One row in total, and that one fixed: the grid starts with its heading and no data rows, its
  // columns rebuilt from the heading text.
  CGridStyleInfo style;
  style.flags = GSI_REBUILD_COLUMNS;
  style.rowCount = 1;
  style.fixedRowCount = 1;
  style.text = heading;
  pGrid->ApplyStyleInfo(&style);
  return pGrid;
}

// ---- Kinds ----

int CTableBaseWndDetail::NormalDetailKind(int nKind, BOOL bIndex) {
  // Maps a kind to one that suits the security, in both directions: ticks become the index minute
  // list for an index, and the index five-minute list becomes the price table for a share. Kinds
  // without a counterpart, such as bid/ask on an index, fall to the first list of their side. A
  // result passed in again comes back unchanged.
  if (bIndex) {
    switch (nKind) {
      case DETAIL_KIND_TICKS: case DETAIL_KIND_MINUTE_TICKS: case DETAIL_KIND_NONE: return DETAIL_KIND_INDEX_MINUTE;
      case DETAIL_KIND_PRICE_TABLE: return DETAIL_KIND_INDEX_FIVE_MINUTES;
      case DETAIL_KIND_DAILY: case DETAIL_KIND_INDEX_MINUTE: case DETAIL_KIND_INDEX_FIVE_MINUTES: return nKind;
      default: return DETAIL_KIND_INDEX_MINUTE;
    }
  }
  switch (nKind) {
    case DETAIL_KIND_NONE: case DETAIL_KIND_INDEX_MINUTE: return DETAIL_KIND_TICKS;
    case DETAIL_KIND_INDEX_FIVE_MINUTES: return DETAIL_KIND_PRICE_TABLE;
    case DETAIL_KIND_TICKS: case DETAIL_KIND_PRICE_TABLE: case DETAIL_KIND_MINUTE_TICKS: case DETAIL_KIND_DAILY:
    case DETAIL_KIND_BID_ASK:
      return nKind;
    default: return DETAIL_KIND_TICKS;
  }
}

int CTableBaseWndDetail::SwitchDetailKind(PageParams* pp, UINT nKey) {
  // Null parameters and block reports are refused with 0 and left as they are. Otherwise pp is
  // edited in place and 1 is returned, even when the kind comes out the same.
  if (!pp || pp->type == DETAIL_KIND_BLOCK_REPORT) return 0;
  const BOOL bIndex = IsIndexParams(pp);
  if (nKey == VK_F1) {
    // F1 depends on the kind shown, F2 does not. From the daily list F2 leads to the price table,
    // but F1 from there gives ticks, not the daily list again.
    if (pp->type == 0x24 || pp->type == DETAIL_KIND_DAILY || pp->type == 0x69) pp->type = DETAIL_KIND_DAILY;
    else pp->type = bIndex ? DETAIL_KIND_INDEX_MINUTE : DETAIL_KIND_TICKS;
  } else if (nKey == VK_F2) {
    pp->type = bIndex ? DETAIL_KIND_INDEX_FIVE_MINUTES : DETAIL_KIND_PRICE_TABLE;
  } else {
    pp->type = NormalDetailKind(pp->type, bIndex);
  }
  return 1;
}

CString CTableBaseWndDetail::DetailCaption(int nKind) {
  switch (nKind) {
    case DETAIL_KIND_TICKS: return "\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8";                                  // 成交明细
    case DETAIL_KIND_PRICE_TABLE: return "\xB7\xD6\xBC\xDB\xB1\xED";                                    // 分价表
    case DETAIL_KIND_MINUTE_TICKS: return "\xD2\xBB\xB7\xD6\xD6\xD3\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8";  // 一分钟成交明细
    case DETAIL_KIND_DAILY: return "\xC8\xD5\xCF\xDF\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8";                 // 日线成交明细
    case DETAIL_KIND_INDEX_MINUTE:
      return "\xB4\xF3\xC5\xCC\xD2\xBB\xB7\xD6\xD6\xD3\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8";  // 大盘一分钟成交明细
    case DETAIL_KIND_INDEX_FIVE_MINUTES:
      return "\xB4\xF3\xC5\xCC\xCE\xE5\xB7\xD6\xD6\xD3\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8";  // 大盘五分钟成交明细
    case DETAIL_KIND_BID_ASK: return "\xC2\xF2\xC2\xF4\xC5\xCC\xC3\xF7\xCF\xB8";  // 买卖盘明细
    default: return CString();
  }
}

// The caption doubles as the tab key, so pName receives the same text; it is emptied first and
// stays empty for null parameters or an unknown kind. Because pp's type may be rewritten, the
// object behind it must not itself be declared const.
CString CTableBaseWndDetail::TabCaptionOf(const PageParams* pp, CString* pName) {
  if (pName) pName->Empty();
  if (!pp) return CString();
  // The parameters are the caller's report: the kind that suits its security is kept there.
  auto* pWritable = const_cast<PageParams*>(pp);
  if (pWritable->type != DETAIL_KIND_BLOCK_REPORT) {
    pWritable->type = NormalDetailKind(pWritable->type, IsIndexParams(pp));
    // In these two markets the daily list is replaced by ticks. The whole market word is compared,
    // not its group.
    if (pWritable->type == DETAIL_KIND_DAILY &&
        (pp->stock.m_wMarketType == 0x5900 || pp->stock.m_wMarketType == 0x5C00))
      pWritable->type = DETAIL_KIND_TICKS;
  }
  const CString caption = DetailCaption(pp->type);
  if (pName) *pName = caption;
  return caption;
}

// ---- The window ----

int CTableBaseWndDetail::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The base runs first, so the tab bar settings below are the last word over whatever it sets. A
  // result of -1 makes Windows abandon the creation.
  if (CTableBaseWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_bTabBarShown = 0;
  m_dwTabBarFlags = 0;
  return 0;
}

CKPGridTable* CTableBaseWndDetail::CreateGridForTab(LPCSTR name, const PageParams* pp, ReportTabRecord* pRecord,
                                                    int nId, int, int, LPCSTR) {
  // The old grid goes before the new report is looked at, so null parameters or a kind without a
  // case below leave the table with no grid. If the old one cannot be destroyed, it stays and
  // nothing new is made.
  if (!DestroyTableGrid(this)) return nullptr;
  if (::IsWindow(m_TabBar.GetSafeHwnd())) m_TabBar.ShowWindow(SW_HIDE);
  if (!pp) return nullptr;
  LPCSTR pszClass = nullptr;
  // The classes are named through their run-time records, so that the program links them.
  switch (pp->type) {
    case DETAIL_KIND_TICKS: case DETAIL_KIND_MINUTE_TICKS:
      pszClass = RUNTIME_CLASS(CGridTrendDetail)->m_lpszClassName;
      break;
    case DETAIL_KIND_PRICE_TABLE: pszClass = RUNTIME_CLASS(CGridSpread)->m_lpszClassName; break;
    case DETAIL_KIND_DAILY: pszClass = RUNTIME_CLASS(CGridTechDetail)->m_lpszClassName; break;
    case DETAIL_KIND_INDEX_MINUTE: case DETAIL_KIND_INDEX_FIVE_MINUTES:
      pszClass = RUNTIME_CLASS(CGridMajorIndexDetail)->m_lpszClassName;
      break;
    case DETAIL_KIND_BID_ASK: pszClass = RUNTIME_CLASS(CGridHisBuySellOrder)->m_lpszClassName; break;
    default: return nullptr;
  }
  // Emptied before the new grid exists: GetTitle falls back to the base title until SetDetailTitle
  // is called, and a title set while the grid is being built is kept.
  m_strDetailTitle.Empty();
  CKPGridTable* pGrid = CreateHostedGrid(this, pszClass, name, pp, pRecord, nId);
  // Both index kinds use the same grid class, so the object name is set per kind to tell them
  // apart.
  if (pGrid && pp->type == DETAIL_KIND_INDEX_MINUTE)
    pGrid->CNamedObject::SetName("[\xB4\xF3\xC5\xCC-\xD2\xBB\xB7\xD6\xD6\xD3\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8]");  // [大盘-一分钟成交明细]
  if (pGrid && pp->type == DETAIL_KIND_INDEX_FIVE_MINUTES)
    pGrid->CNamedObject::SetName("[\xB4\xF3\xC5\xCC-\xCE\xE5\xB7\xD6\xD6\xD3\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8]");  // [大盘-五分钟成交明细]
  return pGrid;
}

ReportTabRecord* CTableBaseWndDetail::FindOrAddTab(LPCSTR caption, const PageParams* pp, int* pIndex) {
  // Dropping the old records first means the window keeps just the tab of the current report.
  // FALSE spares the grid, which is still in use.
  ClearTabs(FALSE);
  return CTableBaseWnd::FindOrAddTab(caption, pp, pIndex);
}

int CTableBaseWndDetail::ShowDetail(const PageParams* pp, int a, int b, int c, BOOL bShow) {
  if (!pp) return 0;
  if (bShow) ShowReport(pp, 0, 1);
  // The grid is read after ShowReport, which may have replaced it. Without a grid the command is
  // dropped, yet the result is still 1.
  if (m_pGrid) m_pGrid->OnHostCommand(a, b, c);
  return 1;
}

// Gives the text and key of the one switch offered for a kind. The key must agree with
// SwitchDetailKind: for the price table the text names the tick list and the key is F1, which sets
// exactly that kind. 0 means there is nothing to switch to, as for bid/ask.
UINT CTableBaseWndDetail::SwitchMenuItem(int nKind, BOOL bIndex, CString& strText) {
  switch (nKind) {
    case DETAIL_KIND_TICKS: case DETAIL_KIND_MINUTE_TICKS:
      strText = DetailCaption(DETAIL_KIND_PRICE_TABLE);
      return VK_F2;
    case DETAIL_KIND_PRICE_TABLE:
      strText = DetailCaption(DETAIL_KIND_TICKS);
      return VK_F1;
    // Only the daily list serves both indexes and other securities, so only here does bIndex
    // decide.
    case DETAIL_KIND_DAILY:
      strText = DetailCaption(bIndex ? DETAIL_KIND_INDEX_FIVE_MINUTES : DETAIL_KIND_PRICE_TABLE);
      return VK_F2;
    case DETAIL_KIND_INDEX_MINUTE:
      strText = DetailCaption(DETAIL_KIND_INDEX_FIVE_MINUTES);
      return VK_F2;
    case DETAIL_KIND_INDEX_FIVE_MINUTES:
      strText = DetailCaption(DETAIL_KIND_INDEX_MINUTE);
      return VK_F1;
    default:
      strText.Empty();
      return 0;
  }
}

LRESULT CTableBaseWndDetail::OnTabRightClick(WPARAM wParam, LPARAM lParam) {
  // The result is ignored, so a click outside the tabs still opens the popup for the current tab.
  SelectRightClickedTab(wParam, lParam);
  ReportTabRecord* pRecord = GetTabRecord(m_TabBar.GetCurSel());
  CWnd* pParent = GetParent();
  if (!pRecord || !pParent || !::IsWindow(pParent->GetSafeHwnd())) return 0;
  CString text;
  const UINT nKey = SwitchMenuItem(pRecord->report.type, IsIndexParams(&pRecord->report), text);
  if (!nKey) return 0;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return 0;
  // The virtual key serves as the command id. It is never 0 here, so a dismissed popup, which
  // returns 0, cannot be mistaken for a choice.
  menu.AppendMenu(MF_STRING, nKey, text);
  CPoint point;
  ::GetCursorPos(&point);
  const UINT nChosen = UINT(menu.TrackPopupMenu(kSwitchMenuFlags, point.x, point.y, this));
  // The choice goes to the parent as a key press, so it takes the same path as the real F1 or F2.
  // The handler may rebuild the tabs before SendMessage returns, so pRecord must not be used
  // afterwards.
  if (nChosen == nKey) pParent->SendMessage(WM_KEYDOWN, nKey, 0);
  return 0;
}

// ---- Title and menu ----

void CTableBaseWndDetail::SetDetailTitle(LPCSTR text, const StockKey& key) {
  m_strDetailTitle = text;
  m_TitleKey = key;
  // The page's title bar names the security with the list.
  if (IPageView* pView = PageViewOf(GetParent())) pView->SetViewTitle(text, &key);
  if (::IsWindow(m_hWnd)) Invalidate();
}

CString CTableBaseWndDetail::GetTitle() {
  return m_strDetailTitle.IsEmpty() ? CTableBaseWnd::GetTitle() : m_strDetailTitle;
}

void CTableBaseWndDetail::BuildHostMenu(CMenu& menu, CUIntArray* pCommands) {
  // Each item is added to the menu and to pCommands together, with 0 standing for a separator.
  // Positions in the two match only if both were empty at the start.
  auto add = [&](UINT nFlags, UINT nCommand, LPCSTR text) {
    menu.AppendMenu(nFlags, nCommand, text);
    if (pCommands) pCommands->Add(nFlags & MF_SEPARATOR ? 0 : nCommand);
  };
  const PageParams* pp = GetPageParams();
  const WORD wGroup = pp ? GetMarketGroup(pp->stock.m_wMarketType) : 0;
  if (pp && pp->type != DETAIL_KIND_BID_ASK && !IsIndexParams(pp) && (wGroup == 0x1000 || wGroup == DETAIL_GROUP_HONG_KONG))
    add(MF_STRING, ID_BOOK_DETAIL_PAGE, "\xC2\xF2\xC2\xF4\xC5\xCC\xC3\xF7\xCF\xB8");  // 买卖盘明细
  auto* pBook = dynamic_cast<CGridHisBuySellOrder*>(m_pGrid);
  if (!pBook) return;
  // The separator is added only when something stands above it, including items the caller put in
  // the menu beforehand.
  if (menu.GetMenuItemCount() > 0) add(MF_SEPARATOR, 0, nullptr);
  add(MF_STRING, ID_BOOK_CHOOSE_DATE, "\xD1\xA1\xD4\xF1\xC8\xD5\xC6\xDA");  // 选择日期
  // A later day only while the list shows one before the market's date.
  if (pBook->GetDate() < pBook->MarketDate()) add(MF_STRING, ID_BOOK_NEXT_DAY, "\xBA\xF3\xD2\xBB\xC8\xD5");  // 后一日
  add(MF_STRING, ID_BOOK_PREVIOUS_DAY, "\xC7\xB0\xD2\xBB\xC8\xD5");  // 前一日
}

BOOL CTableBaseWndDetail::RunHostCommand(UINT nCommand) {
  if (nCommand == ID_BOOK_DETAIL_PAGE) {
    const PageParams* pp = GetPageParams();
    if (!pp) return FALSE;
    // A copy is needed: GetPageParams may point into the grid, which is destroyed when ShowReport
    // builds the new one.
    PageParams params = *pp;
    params.type = DETAIL_KIND_BID_ASK;
    ShowReport(&params, 0, 1);
    RequestData(-1, -1, 0, 0);
    return TRUE;
  }
  // Other commands belong to the order book grid; with no grid, or one of another class, the cast
  // gives null and the result is FALSE.
  auto* pBook = dynamic_cast<CGridHisBuySellOrder*>(m_pGrid);
  return pBook && pBook->OnDateCommand(nCommand);
}

UINT CTableBaseWndDetail::ShowHostMenu(int, CPoint point) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return 0;
  BuildHostMenu(menu, nullptr);
  // With neither the detail item nor the date items to offer, no popup appears and 0 is returned,
  // as for a dismissed menu.
  if (menu.GetMenuItemCount() == 0) return 0;
  const UINT nChosen = UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, this));
  if (nChosen) RunHostCommand(nChosen);
  // The chosen command is returned whether or not RunHostCommand could carry it out.
  return nChosen;
}
