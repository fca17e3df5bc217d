/*
 * Shows information on a security in one page, with a text pane, a browser and an item list
 * sharing the space under a title bar. A change of security, page or provider leads to
 * MakeRequest, which builds a record for the active frame to send, or turns to the browser and
 * returns null. An answered title list fills the bar, and the selected title is then requested as
 * text. RecalcLayout shows panes by m_nWebMode, m_nF10Mode, m_bListMode and the focused pane, so
 * these must be set before it runs.
 */
#include "views/info/ViewInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/PageTemplateMap.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/QevComm.h"
#include "core/base/Folders.h"
#include "info/web/InfoPageView.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoItemFile.h"
#include "core/info/InfoListEntry.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/securities/DragData.h"
#include "frames/KPChildFrame.h"
#include "info/service/InfoRecords.h"
#include "views/info/InfoTextCtrl.h"
#include "views/info/KPHtmlManView.h"
#include "views/info/KPTabManagerView.h"

namespace {
constexpr int kInfoPageType = 80;
const char kInfoPathFile[] = "infopath.ini";
const char kUserInfoFile[] = "userdefinfo.ini";
const char kProviderTabText[] = "\xC5\xE4\xD6\xC3^";  // 配置^
const char kSettingsItem[] = "\xC9\xE8\xD6\xC3...";    // 设置...
const char kViewSource[] = "ViewInfo";

// Requester keys of the info views: never 0, never an info type, never given twice.
INT32 NextRequesterKey() {
  static INT32 s_lNext = 0x00100000;
  return ++s_lNext;
}

CString SettingFile(LPCSTR pszName) { return GetPathOfType(PATH_SETTING) + pszName; }

// The first share of the markets, for a page that was given no security.
StockRecord* FirstListedShare() {
  // Market 0x1100 is searched to its end first, so a share of 0x1200 is taken only when the first
  // market has none or is not there. A null market ends the inner loop at once.
  for (WORD wMarket : {WORD(0x1100), WORD(0x1200)}) {
    MarketInfo* pMarket = GetMarketInfo(wMarket);
    for (int i = 0; pMarket && i < pMarket->GetStockCount(); ++i) {
      StockRecord* pStock = pMarket->GetStockAt(i);
      if (pStock && (pStock->m_Key.m_wMarketType & 0xF) == 1) return pStock;
    }
  }
  return nullptr;
}

CString SixCharCode(const StockKey& key) {
  CString strCode = key.GetCode();
  strCode.Trim();
  return strCode.Left(6);
}
}  // namespace

// Swaps two index codes for their numeric twins in the same market type and returns any other key
// unchanged. The request code here applies it to a copy, so the page keeps the key it was given.
StockKey GetTwinIndexKey(const StockKey& key) {
  StockKey twin = key;
  const CString strCode = key.GetCode().Trim();
  if (strCode == "1A0001") twin.Set(key.m_wMarketType, "000001");
  if (strCode == "2A01") twin.Set(key.m_wMarketType, "399001");
  return twin;
}

// Counts only entries that have a value, straight through all sections in file order. With x=1 and
// an empty y in the first section and z=2 in the second, index 0 is x and index 1 is z. Either
// output pointer may be null.
BOOL ReadUserInfoEntry(int nIndex, CString* pName, CString* pValue) {
  if (nIndex < 0) return FALSE;
  const CString strFile = SettingFile(kUserInfoFile);
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, strFile);
  int nCount = 0;
  for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
    CStringArray keys;
    ReadIniSectionKeys(sections[s], keys, strFile);
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
      const CString strValue = GetIniString(sections[s], keys[k], "", strFile);
      if (strValue.IsEmpty()) continue;
      if (nCount++ != nIndex) continue;
      if (pName) *pName = keys[k];
      if (pValue) *pValue = strValue;
      return TRUE;
    }
  }
  return FALSE;
}

// The entry's m_dwId is read as a time in the form hhmmss: 93005 gives 93005 / 10000 = 9, 930 %
// 100 = 30 and 93005 % 100 = 5, so 09:30:05. A date or time of zero or less is left out, and with
// neither the title stands alone.
CString FormatInfoRowText(const InfoListEntry& entry) {
  CString strDate, strTime;
  const INT32 lDate = entry.m_lDate;
  const INT32 lTime = INT32(entry.m_dwId);
  if (lDate > 0) strDate.Format("%04d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5", lDate / 10000, lDate / 100 % 100, lDate % 100);  // 年月日
  if (lTime > 0) strTime.Format("%02d:%02d:%02d", lTime / 10000, lTime / 100 % 100, lTime % 100);
  const CString strWhen = strDate + strTime;
  return strWhen.IsEmpty() ? entry.GetTitle() : strWhen + "   " + entry.GetTitle();
}

// ---- CInfoListPane ----

BEGIN_MESSAGE_MAP(CInfoListPane, CListCtrl)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

const BYTE* CInfoListPane::GetSelectedRecord() {
  const int nRow = GetNextItem(-1, LVNI_SELECTED);
  return nRow >= 0 ? reinterpret_cast<const BYTE*>(GetItemData(nRow)) : nullptr;
}

void CInfoListPane::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CListCtrl::OnLButtonDblClk(nFlags, point);
  const int nRow = HitTest(point);
  if (nRow < 0) return;
  // The parent's OnListActivate finds the row by the selection mark and not by the selection, so
  // the mark has to be set before the message is sent.
  SetSelectionMark(nRow);
  if (CWnd* pParent = GetParent())
    pParent->SendMessage(WM_USER + 10, INFOLIST_ACTIVATE, LPARAM(GetItemData(nRow)));
}

void CInfoListPane::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Return is used up here even when no row is selected; the list control never sees it.
  if (nChar == VK_RETURN) {
    const int nRow = GetNextItem(-1, LVNI_SELECTED);
    if (nRow >= 0) {
      SetSelectionMark(nRow);
      if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_USER + 10, INFOLIST_ACTIVATE, LPARAM(GetItemData(nRow)));
    }
    return;
  }
  CListCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

IMPLEMENT_DYNCREATE(CViewInfo, CViewCutPage)

namespace {
// The info browser's text pane: an info view in its list-and-text kind.
CWnd* MakeInfoTextPane(CWnd* pParent, UINT nID) {
  auto* pView = new CViewInfo;
  pView->SetInfoKind(0);
  if (!pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), pParent, nID, nullptr)) {
    // A view whose window was made deletes itself when the window goes.
    if (!pView->m_hWnd) delete pView;
    return nullptr;
  }
  return pView;
}

// Installed when the page views are loaded: the info windows below make the pane through it.
const bool g_bInfoTextPaneInstalled = (SetInfoPageViewMaker(&MakeInfoTextPane), true);
}  // namespace

BEGIN_MESSAGE_MAP(CViewInfo, CViewCutPage)
  ON_REGISTERED_MESSAGE(g_nMsgTabChangeActive, OnTitleBarChange)
  ON_WM_CHAR()
  ON_MESSAGE(WM_USER + 10, OnListActivate)
END_MESSAGE_MAP()

CViewInfo::CViewInfo() : m_strKeyFormat(INFO_KEY_F10), m_lRequesterKey(NextRequesterKey()) {}

// A view that never had a window gets no OnDestroy, so its lists are freed here as well. After
// OnDestroy the title bar pointer is null and ClearTitles leaves the bar alone.
CViewInfo::~CViewInfo() {
  ClearTitles();
  FreeListRecords();
}

// ---- Panes ----

void CViewInfo::CreateInfoControls() {
  // Both OnCreate and OnInitialUpdate come here; one existing pane is enough to make the second
  // call do nothing.
  if (m_pTitleBar || m_pTextCtrl || !m_hWnd) return;
  m_pTitleBar = new CQevCoolTab(0x88000);
  if (!m_pTitleBar->Create(nullptr, "", WS_CHILD | WS_VISIBLE | COOLTAB_STYLE_TOP, CRect(0, 0, 0, 0), this, 0)) {
    delete m_pTitleBar;
    m_pTitleBar = nullptr;
  } else {
    // This tab keeps index 0, and FillTitles relies on that: title i sits at tab i + 1. Fixed tabs
    // carry a small code as item data, title tabs the address of their entry, and this is how the
    // rest of the view tells them apart.
    m_pTitleBar->InsertItem(COOLTAB_TEXT | COOLTAB_PARAM | COOLTAB_RECLICK, 0, "^", -1, INFOTAB_TITLES, 0);
    CStringArray providers;
    ReadIniSectionKeys(nullptr, providers, SettingFile(kInfoPathFile));
    if (providers.GetSize() > 1)
      m_pTitleBar->InsertItem(COOLTAB_TEXT | COOLTAB_PARAM | COOLTAB_RECLICK, 1, kProviderTabText, -1, INFOTAB_PROVIDER, 0);
    m_pTitleBar->m_dwValue |= 0x4000;
  }
  m_strKeyFormat = INFO_KEY_F10;
  m_pTextCtrl = new CInfoTextCtrl;
  if (!m_pTextCtrl->Create(nullptr, "", 0x50000000, CRect(0, 0, 0, 0), this, INFOVIEW_TEXT_ID, nullptr)) {
    // With a window made, the control deletes itself when that window goes; only without one is
    // the object still ours to delete.
    if (!m_pTextCtrl->m_hWnd) delete m_pTextCtrl;
    m_pTextCtrl = nullptr;
  }
}

// Returns the browser pane, making it on the first call with bCreate set. The result is null when
// the page has no window yet or the pane could not be made, so callers have to test it.
CKPHtmlManView* CViewInfo::GetBrowser(BOOL bCreate) {
  if (m_pBrowser || !bCreate || !m_hWnd) return m_pBrowser;
  auto* pBrowser = new CKPHtmlManView;
  // The page and the browser clip what they hold: painting their backgrounds over the address
  // bar and the web page, whose windows are not asked to paint again, left them black.
  if (!pBrowser->Create(nullptr, "", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this, 0xE901, nullptr)) {
    if (!pBrowser->m_hWnd) delete pBrowser;
    return nullptr;
  }
  ModifyStyle(0, WS_CLIPCHILDREN);
  // Stored before RecalcLayout, because the pane is created hidden with an empty rectangle and it
  // is the layout that places and shows it.
  m_pBrowser = pBrowser;
  RecalcLayout();
  return m_pBrowser;
}

int CViewInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CViewCutPage::OnCreate(lpCreateStruct) == -1) return -1;
  CreateInfoControls();
  if (CQevCoolTab* pTabs = GetTabBar(); pTabs && pTabs->GetSafeHwnd()) pTabs->ShowWindow(SW_HIDE);
  return 0;
}

void CViewInfo::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  SetViewScrollSizes(0, 0, 1);
  CreateInfoControls();
  if (m_PageParams.selector == INFOPAGE_BROWSER) {
    m_nInfoKind = 1;
    GetBrowser(TRUE);
  }
}

void CViewInfo::OnSize(UINT nType, int cx, int cy) {
  CViewCutPage::OnSize(nType, cx, cy);
  // A minimized window reports a size of zero; the panes then keep their last layout.
  if (cx && cy) RecalcLayout();
}

void CViewInfo::OnDestroy() {
  ClearTitles();
  if (m_pTextCtrl && m_pTextCtrl->m_hWnd) m_pTextCtrl->DestroyWindow();  // deletes itself
  m_pTextCtrl = nullptr;
  if (m_pBrowser && m_pBrowser->m_hWnd) m_pBrowser->DestroyWindow();
  m_pBrowser = nullptr;
  // Unlike the text pane, the list control does not delete itself, so its window and its object
  // are both ended here.
  if (m_pList) {
    if (m_pList->m_hWnd) m_pList->DestroyWindow();
    delete m_pList;
    m_pList = nullptr;
  }
  m_pFocusPane = nullptr;
  // Only after the list is gone: each row's item data points into these records.
  FreeListRecords();
  if (m_pTitleBar) {
    if (m_pTitleBar->m_hWnd) m_pTitleBar->DestroyWindow();
    delete m_pTitleBar;
    m_pTitleBar = nullptr;
  }
  CViewCutPage::OnDestroy();
}

// Places the panes from the current state and may be called at any time once the window exists. It
// changes no mode, so a caller that switches panes sets the modes first and then calls it.
void CViewInfo::RecalcLayout() {
  if (!m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  SubtractBars(&rc);
  const BOOL bListShown = IsListFocused();
  const BOOL bWeb = m_nWebMode && m_pBrowser;
  // The title bar hides in list mode, and also in web mode unless F10 mode is on.
  const BOOL bTitleShown = m_pTitleBar && !(m_nWebMode && !m_nF10Mode) && !m_bListMode;
  if (m_pList) m_pList->ShowWindow(bListShown ? SW_SHOW : SW_HIDE);
  // The list wins over both other panes. Without it, web mode decides between the browser and the
  // text pane; in web mode the text pane is hidden even if no browser has been made yet.
  if (m_pTextCtrl) m_pTextCtrl->ShowWindow(m_nWebMode || bListShown ? SW_HIDE : SW_SHOW);
  if (m_pTitleBar) m_pTitleBar->ShowWindow(bTitleShown ? SW_SHOW : SW_HIDE);
  if (m_pBrowser) {
    m_pBrowser->ShowWindow(m_nWebMode && !bListShown ? SW_SHOW : SW_HIDE);
    m_pBrowser->m_nInfoKind = m_nInfoKind;
  }
  CRect rcBody = rc;
  if (bTitleShown && !(bWeb && !m_nF10Mode)) {
    const int nBar = m_pTitleBar->CalcTabSize().cy;
    m_pTitleBar->MoveWindow(rc.left, rc.top, rc.Width(), nBar);
    // Limited to the bottom edge, so that an area lower than the bar gives an empty body instead
    // of a negative height: a bar of 30 in an area from 0 to 20 puts the body's top at 20.
    rcBody.top = std::min<LONG>(rc.bottom, rc.top + nBar);
  }
  if (bWeb) {
    m_pBrowser->MoveWindow(&rcBody);
  } else if (m_pTextCtrl) {
    m_pTextCtrl->MoveWindow(&rcBody);
  }
  if (m_pList) {
    m_pList->MoveWindow(&rcBody);
    // The single column is 20 pixels narrower than the body, and a body narrower than that gives
    // 0: 300 makes 280, 15 makes 0.
    m_pList->SetColumnWidth(0, std::max(0, rcBody.Width() - 20));
  }
  Invalidate(FALSE);
}

int CViewInfo::TogglePanes(int nMode) {
  // The title bar's list-box mode is not part of this bar: without it only mode 2 toggles.
  if (!m_pTitleBar || nMode != 2) return 0;
  CRect rc;
  GetClientRect(&rc);
  SubtractBars(&rc);
  if (nMode == 0) {
    m_pTitleBar->MoveWindow(&rc);
    if (m_pTextCtrl) m_pTextCtrl->MoveWindow(rc.left, rc.bottom, rc.Width(), 0);
  } else {
    // Nothing is remembered about the collapse: the bar is only shrunk to no size, and the next
    // RecalcLayout that shows it gives it its height back.
    m_pTitleBar->MoveWindow(rc.left, rc.top, 0, 0);
    if (m_pTextCtrl) m_pTextCtrl->MoveWindow(&rc);
  }
  return 1;
}

// ---- The info list ----

CInfoListPane* CViewInfo::GetListPane(BOOL bCreate) {
  // The list is made on demand and without WS_VISIBLE, so it stays out of sight until RecalcLayout
  // finds it to be the focused pane.
  if (m_pList || !bCreate || !m_hWnd) return m_pList;
  auto* pList = new CInfoListPane;
  if (!pList->Create(WS_CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, CRect(0, 0, 0, 0),
                     this, 257)) {
    delete pList;
    return nullptr;
  }
  pList->InsertColumn(0, "", LVCFMT_LEFT, 200);
  pList->SetBkColor(GetInfoPublicColour(INFO_BACK_COLOUR, RGB(0, 0, 0)));
  pList->SetTextBkColor(GetInfoPublicColour(INFO_BACK_COLOUR, RGB(0, 0, 0)));
  pList->SetTextColor(GetInfoPublicColour(INFO_TEXT_COLOUR, RGB(255, 255, 0)));
  if (CPublicData* pData = GetPublicData())
    if (FontItem* pFont = pData->FindListEntry(INFO_FONT); pFont && pFont->font) pList->SetFont(pFont->font);
  m_pList = pList;
  return m_pList;
}

// The two arrays run in parallel, one size per record, and are emptied together. The list's rows
// must be gone first, as they hold these addresses as item data.
void CViewInfo::FreeListRecords() {
  for (INT_PTR i = 0; i < m_ListRecords.GetSize(); ++i) delete[] static_cast<BYTE*>(m_ListRecords[i]);
  m_ListRecords.RemoveAll();
  m_ListSizes.RemoveAll();
}

// Puts the page in list mode and fills the list, either from pRecords, which come first, or from
// the two arrays. Without any of the three it only empties the rows and keeps the keys. The shown
// records are copied, so the caller's data need not outlive the call.
void CViewInfo::ShowInfoList(LPCSTR pszKey1, const InfoListEntry* pSelected, const StockKey* pStock,
                             const CPtrArray* pArrayA, const CPtrArray* pArrayB, LPCSTR pszCaption, LPCSTR pszKey2,
                             LPCSTR pszKey3, LPCSTR pszKey4, const InfoItemRecord* pRecords, int nCount) {
  m_bListMode = TRUE;
  m_nF10Mode = 0;
  CInfoListPane* pList = GetListPane(TRUE);
  m_pFocusPane = pList;
  // The rows go before FreeListRecords below, so that no row is left pointing at a freed record.
  if (pList) pList->DeleteAllItems();
  m_strListKey1 = pszKey1 ? pszKey1 : "";
  m_strListKey2 = pszKey2 ? pszKey2 : "";
  m_strListKey3 = pszKey3 ? pszKey3 : "";
  m_strListKey4 = pszKey4 ? pszKey4 : "";
  m_pSelectedItem = reinterpret_cast<const BYTE*>(pSelected);
  RecalcLayout();
  if (!pArrayA && !pArrayB && !pRecords) return;
  m_bHasListStock = FALSE;
  StockRecord* pListStock = pStock ? FindStockByCode(pStock, FALSE) : nullptr;
  // A named security that cannot be found leaves the list empty while a child frame is active.
  // Without a frame the rows are still filled, but no security is kept for their requests.
  if (pStock && !pListStock && GetActiveChildFrame()) return;
  if (pListStock) {
    m_ListStock = pListStock->m_Key;
    m_bHasListStock = TRUE;
  }
  CString strCaption = pszCaption ? pszCaption : "";
  if (strCaption.IsEmpty() && pListStock)
    strCaption.Format("%s-\xD7\xCA\xD1\xB6\xD0\xC5\xCF\xA2", (LPCSTR)pListStock->GetName());  // %s-资讯信息
  m_strStockName = strCaption;
  FreeListRecords();
  if (!pList) return;
  int nSelectedRow = -1;
  // Each row owns nothing itself: its item data is the address of a copy held in m_ListRecords.
  // The text is made by reading that copy as an InfoListEntry, so an InfoItemRecord has to begin
  // with the same layout. A row that cannot be inserted frees its copy and the rest go on.
  auto addRow = [&](const void* pSource, int nSize, int nImage) {
    auto* pCopy = new BYTE[nSize];
    std::memcpy(pCopy, pSource, size_t(nSize));
    const int nRow = pList->InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, pList->GetItemCount(),
                                       FormatInfoRowText(*reinterpret_cast<const InfoListEntry*>(pCopy)), 0, 0,
                                       nImage, LPARAM(pCopy));
    if (nRow < 0) {
      delete[] pCopy;
      WriteQuelboError(kViewSource, __LINE__, "\xB2\xE5\xC8\xEB\xCA\xA7\xB0\xDC");  // 插入失败
      return;
    }
    m_ListRecords.Add(pCopy);
    // OnListActivate tells the two record types apart by this size.
    m_ListSizes.Add(DWORD(nSize));
    // Compared by address with the caller's own record, then redirected to the copy, which lives
    // as long as the list's contents. An equal record at another address does not match.
    if (pSource == m_pSelectedItem) {
      nSelectedRow = nRow;
      m_pSelectedItem = pCopy;
    }
  };
  if (pRecords) {
    for (int i = 0; i < nCount; ++i) addRow(&pRecords[i], int(sizeof(InfoItemRecord)), 1);
  } else {
    // Drops null entries and sorts newest or highest first; the stable sort keeps the array's
    // order among equals. By time, day 2 at 0 gives 2000000 and goes before day 1 at 235959, which
    // gives 1235959. The product is 64 bits wide because an eight-digit date times 1000000 does
    // not fit in 32.
    auto sorted = [](const CPtrArray* pArray, bool bByTime) {
      std::vector<const InfoListEntry*> entries;
      for (INT_PTR i = 0; pArray && i < pArray->GetSize(); ++i)
        if (pArray->GetAt(i)) entries.push_back(static_cast<const InfoListEntry*>(pArray->GetAt(i)));
      std::stable_sort(entries.begin(), entries.end(), [bByTime](const InfoListEntry* a, const InfoListEntry* b) {
        if (bByTime)
          return INT64(a->m_lDate) * 1000000 + INT32(a->m_dwId) > INT64(b->m_lDate) * 1000000 + INT32(b->m_dwId);
        // The second array is ordered by the entry's first four bytes, read as a signed number.
        INT32 la = 0, lb = 0;
        std::memcpy(&la, a, 4);
        std::memcpy(&lb, b, 4);
        return la > lb;
      });
      return entries;
    };
    // The arrays are sorted separately and not merged: all rows of pArrayA stand above those of
    // pArrayB.
    for (const InfoListEntry* pEntry : sorted(pArrayA, true)) addRow(pEntry, int(sizeof(InfoListEntry)), 0);
    for (const InfoListEntry* pEntry : sorted(pArrayB, false)) addRow(pEntry, int(sizeof(InfoListEntry)), 0);
  }
  // With no match for the wanted item the first row is selected, so a list with rows has a
  // selection.
  if (nSelectedRow < 0 && pList->GetItemCount() > 0) nSelectedRow = 0;
  if (nSelectedRow >= 0) {
    pList->SetItemState(nSelectedRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    pList->SetSelectionMark(nSelectedRow);
    pList->EnsureVisible(nSelectedRow, FALSE);
  }
  RecalcLayout();
}

void CViewInfo::ToggleListFocus() {
  if (!m_bListMode) return;
  if (IsListFocused()) {
    // Leaving the list goes to the pane the current mode shows: the browser in web mode if it
    // exists, else the text pane.
    m_pFocusPane = m_nWebMode && m_pBrowser ? static_cast<CWnd*>(m_pBrowser) : static_cast<CWnd*>(m_pTextCtrl);
  } else {
    m_pFocusPane = m_pList;
  }
  // The layout reads m_pFocusPane, so it runs after the change, and it shows the pane before that
  // pane is given the focus.
  RecalcLayout();
  if (m_pFocusPane && m_pFocusPane->m_hWnd) m_pFocusPane->SetFocus();
}

// Asks for the text of the row that a double click or Return picked. The row is taken from the
// selection mark and has to be found in m_ListRecords; otherwise the result is 0 and nothing is
// sent.
LRESULT CViewInfo::OnListActivate(WPARAM wParam, LPARAM lParam) {
  if (wParam != INFOLIST_ACTIVATE || !m_pList) return 0;
  m_pSelectedItem = reinterpret_cast<const BYTE*>(lParam);
  WriteInfoHtml("\xCA\xFD\xBE\xDD\xB4\xAB\xCA\xE4\xD6\xD0,\xC7\xEB\xC9\xD4\xBA\xF2...", -1, nullptr);  // 数据传输中,请稍候...
  const int nRow = m_pList->GetSelectionMark();
  const BYTE* pRow = nRow >= 0 ? reinterpret_cast<const BYTE*>(m_pList->GetItemData(nRow)) : nullptr;
  INT_PTR nAt = -1;
  for (INT_PTR i = 0; pRow && i < m_ListRecords.GetSize(); ++i)
    if (m_ListRecords[i] == pRow) nAt = i;
  if (nAt < 0) return 0;
  CString strKey1 = m_strListKey1, strKey2 = m_strListKey2, strKey3 = m_strListKey3, strKey4 = m_strListKey4;
  StockKey key{};
  // Null when the list was filled without a security; the request then names none.
  const StockKey* pKey = m_bHasListStock ? &m_ListStock : nullptr;
  if (m_ListSizes[nAt] == sizeof(InfoItemRecord)) {
    // A saved record names its own info key and security.
    const auto* pRecord = reinterpret_cast<const InfoItemRecord*>(lParam ? m_pSelectedItem : pRow);
    SplitInfoKeyFields(FieldText(pRecord->m_szKey, sizeof pRecord->m_szKey), strKey1, strKey2, strKey3, strKey4);
    std::memcpy(&key, pRecord->m_value, sizeof key);
    pKey = &key;
  }
  // For a saved record pKey points at key itself. That works because the function returns its
  // result by value before key is overwritten. From here on pKey only tells whether there is a
  // security; the request reads key.
  if (pKey) key = GetTwinIndexKey(*pKey);
  int nLength = 0;
  BYTE* pRequest = BuildInfoRequest(pKey ? &key : nullptr, NextPacketSequence(1), &nLength, INFO_ANSWER_TEXT, strKey1,
                                    m_lRequesterKey, reinterpret_cast<const InfoListEntry*>(pRow),
                                    strKey2.IsEmpty() ? nullptr : (LPCSTR)strKey2,
                                    strKey3.IsEmpty() ? nullptr : (LPCSTR)strKey3, strKey4);
  // Requests based on these two tree files are sent with flag 5 instead of 1. The test comes after
  // a saved record has put its own fields into strKey4, and it ignores case.
  const BOOL bProtected = strKey4.CompareNoCase("secrettree.ini") == 0 || strKey4.CompareNoCase("baseinfotree.ini") == 0;
  // The record is deleted in this call and must not be used afterwards.
  SendInfoRequest(pRequest, nLength, bProtected ? 5 : 1);
  m_pFocusPane = m_pList;
  if (m_pList->m_hWnd) m_pList->SetFocus();
  return 1;
}

void CViewInfo::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (m_bListMode) {
    ToggleListFocus();
    return;
  }
  CViewCutPage::OnLButtonDblClk(nFlags, point);
}

// ---- Showing ----

void CViewInfo::SetInfoKind(int nKind) {
  m_nInfoKind = nKind;
  if (m_pBrowser) m_pBrowser->m_nInfoKind = nKind;
  // MakeInfoTextPane sets the kind before the window exists, when there is nothing to lay out yet.
  if (m_hWnd) RecalcLayout();
}

int CViewInfo::ShowInfoPage(LPCSTR pszAddress, int nInfoKind) {
  m_nInfoKind = nInfoKind;
  m_PageParams.type = kInfoPageType;
  // An embedded page keeps its selector; any other page becomes the browser page. SetStock then
  // treats later securities as web addresses instead of asking for titles.
  if (m_PageParams.selector != INFOPAGE_EMBEDDED) m_PageParams.selector = INFOPAGE_BROWSER;
  // Set before GetBrowser, which lays out the page when it makes the pane.
  m_nWebMode = 1;
  CKPHtmlManView* pBrowser = GetBrowser(TRUE);
  if (!pBrowser) return 0;
  pBrowser->m_nInfoKind = nInfoKind;
  pBrowser->Navigate(pszAddress);
  RecalcLayout();
  // The page is now the browser page: the main title says so.
  AfterPageChange();
  return 1;
}

// Selector 7 gives 7.htm, while 0 or less gives content.htm. Pages with the same selector
// therefore write to the same file.
CString CViewInfo::GetHtmlFileName() const {
  CString strName;
  if (m_PageParams.selector > 0)
    strName.Format("%d.htm", m_PageParams.selector);
  else
    strName = "content.htm";
  return GetPathOfType(PATH_HTML) + strName;
}

// Sends a text to the pane it belongs in: an address goes straight to the browser, a web text is
// wrapped in a head, written to a file and opened from there, and anything else goes to the text
// pane. The trimmed copy serves the first two; the text pane gets the text as it came.
void CViewInfo::WriteInfoHtml(const CString& strRaw, int nMode, LPCSTR pszTitle) {
  CString strText = strRaw;
  strText.Trim();
  const InfoTextKind kind = ClassifyInfoText(strText);
  // HTML turns web mode on whatever nMode says. For other text nMode decides, and -1 means the
  // text pane.
  m_nWebMode = kind.bHtml ? 1 : (nMode != -1 ? nMode : 0);
  if (m_nWebMode && kind.bAddress) {
    ShowInfoPage(strText, 0);
    return;
  }
  if (m_nWebMode) {
    InfoHtmlHead head;
    head.crText = GetInfoPublicColour(INFO_TEXT_COLOUR, RGB(255, 255, 0));
    head.crBack = GetInfoPublicColour(INFO_BACK_COLOUR, RGB(0, 0, 0));
    if (pszTitle) head.strTitle = pszTitle;
    CPublicData* pData = GetPublicData();
    if (FontItem* pFont = pData ? pData->FindListEntry(INFO_FONT) : nullptr) {
      LOGFONT lf{};
      if (pFont->font && pFont->font->GetLogFont(&lf)) {
        head.strFace = lf.lfFaceName;
        // The sign of the font height is dropped first: a height of -16 gives 16 - 12 = 4.
        head.nFontSize = std::abs(int(lf.lfHeight)) - 12;
      }
    }
    if (const InfoListEntry* pTitle = GetSelectedTitle()) {
      head.bTitleSelected = TRUE;
      // The selected title's byte at offset 199 decides whether the head is made for Big5.
      head.bBig5 = reinterpret_cast<const BYTE*>(pTitle)[199] != 0;
    }
    const CString strFile = GetHtmlFileName();
    CFile file;
    if (!file.Open(strFile, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary | CFile::shareDenyNone)) {
      WriteQuelboError(kViewSource, __LINE__, "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB" + strFile);  // 无法写入
      return;
    }
    const CString strPage = BuildInfoHtmlHead(head) + strText;
    file.Write((LPCSTR)strPage, UINT(strPage.GetLength()));
    // Closed, and so written out, before the browser is told to open the file.
    file.Close();
    ShowInfoPage(strFile, 0);
    return;
  }
  // Plain text: the title bar is hidden, and shows again with the next titles.
  if (m_pTitleBar && !m_nF10Mode) m_pTitleBar->ShowWindow(SW_HIDE);
  RecalcLayout();
  if (m_pTitleBar && !m_nF10Mode && m_Titles.GetSize() == 0) m_pTitleBar->ShowWindow(SW_HIDE);
  if (m_pTextCtrl) m_pTextCtrl->SetInfoText(strRaw);
}

// ---- The security and the requests ----

void CViewInfo::SetStock(const StockKey& key, DWORD dwFlags, const PageParams* pFrom) {
  // Decided anew on each call: only a source page of type 105 or 36 gives the after-hours key, and
  // a call without a source page goes back to the F10 key.
  if (pFrom && (pFrom->type == 105 || pFrom->type == 36))
    m_strKeyFormat = INFO_KEY_AFTER_HOURS;
  else
    m_strKeyFormat = INFO_KEY_F10;
  m_PageParams.stock = key;
  // Outside the browser pages the old titles belong to the former security and are dropped at
  // once. The new list is asked for only when the low word of the flags is set: 1 asks, 0x10000
  // only changes the security.
  if (m_PageParams.selector != INFOPAGE_BROWSER && m_PageParams.selector != INFOPAGE_EMBEDDED) {
    ClearTitles();
    m_PageParams.selector = INFOPAGE_F10;
    if (LOWORD(dwFlags)) RefreshData();
    return;
  }
  CKPHtmlManView* pBrowser = GetBrowser(TRUE);
  // The browser's own association string comes before the stored home address. Its %s takes the
  // trimmed code, at most six characters long; with neither string the page stays as it is.
  CString strAddress = pBrowser ? pBrowser->GetAssociationString() : CString();
  if (strAddress.IsEmpty()) strAddress = m_strHomeAddress;
  if (strAddress.Find("%s") >= 0) strAddress.Replace("%s", SixCharCode(key));
  if (!strAddress.IsEmpty()) ShowInfoPage(strAddress, m_nInfoKind);
}

int CViewInfo::ChangeStock(StockRecord* pRecord, DWORD dwFlags, int, CPtrArray*) {
  if (!pRecord) return 0;
  // Zero flags become 1, so that a plain change of security also passes SetStock's test of the low
  // word and asks for data.
  SetStock(pRecord->m_Key, dwFlags ? dwFlags : 1, nullptr);
  return 1;
}

// Builds the request the page needs now and gives the record to the caller, who deletes it with
// delete[] or hands it to SendInfoRequest. Null does not always mean failure: for a web page the
// browser has already been set up and nothing needs sending. It also changes the page's selector,
// security, name and web mode on the way.
BYTE* CViewInfo::MakeRequest(int* pLength, BYTE cSequence) {
  if (pLength) *pLength = 0;
  if (!GetActiveChildFrame()) return nullptr;
  if (m_PageParams.selector == 0) {
    // Opened by its template alone: the profile of the security the program shows.
    CKPChildFrame* pFrame = GetActiveChildFrame();
    // The search goes from the frame's current security to the program's default and then to the
    // first listed share; the page keeps what was found, so this runs only while the selector is
    // 0.
    StockRecord* pStock = pFrame ? pFrame->GetCurrentStock() : nullptr;
    if (!pStock) pStock = FindStockByCode(&GetDefaultStock()->m_Key, FALSE);
    if (!pStock) pStock = FirstListedShare();
    if (!pStock) return nullptr;
    m_PageParams.type = kInfoPageType;
    m_PageParams.selector = INFOPAGE_F10;
    m_PageParams.stock = pStock->m_Key;
  }
  const int nPage = m_PageParams.selector;
  // F10 mode takes this path whatever the selector is, so a browser page can ask for titles too.
  if (nPage == INFOPAGE_F10 || nPage == INFOPAGE_F10_LIST || m_nF10Mode) {
    const InfoListEntry* pTitle = GetSelectedTitle();
    // The same code serves both steps of an F10 page: with no title selected it asks for the list
    // of titles, and with one selected it asks for that title's text.
    const WORD wKind = pTitle ? INFO_ANSWER_TEXT : INFO_ANSWER_LIST;
    StockRecord* pStock = FindStockByCode(&m_PageParams.stock, FALSE);
    // The program's default security stands for none; a page that names a security the list
    // does not hold shows nothing.
    if (!pStock && m_PageParams.stock == GetDefaultStock()->m_Key) pStock = FirstListedShare();
    if (!pStock) return nullptr;
    m_PageParams.stock = pStock->m_Key;
    m_strStockName = pStock->GetName();
    m_nWebMode = 0;
    RecalcLayout();
    CString strKey = m_strKeyFormat;
    // The market's name fills the key's %s, so a provider can have a separate entry for each
    // market.
    strKey.Replace("%s", GetMarketName(m_PageParams.stock.m_wMarketType));
    CString strValue = GetIniString(GetInfoProviderConfig(), strKey, "", SettingFile(kInfoPathFile));
    strValue.Trim();
    if (strValue.Find("http:") >= 0 && strValue.Find("%s") >= 0) {
      // The provider is a web site: its page of the security, no request.
      m_nWebMode = 1;
      RecalcLayout();
      strValue.Replace("%s", SixCharCode(m_PageParams.stock));
      m_strHomeAddress = strValue;
      ShowInfoPage(strValue, 0);
      SetTitleTabText(m_strStockName + "^");
      return nullptr;
    }
    if (m_pTextCtrl) {
      // Both notes carry addresses, the name's and the key's. SendMessage returns only after the
      // pane has handled them, so the pointers are valid throughout.
      m_pTextCtrl->SendMessage(WM_INFOTEXT_NOTE, 0, reinterpret_cast<LPARAM>((LPCSTR)m_strStockName));
      m_pTextCtrl->SendMessage(WM_INFOTEXT_NOTE, INFOTEXT_STOCK_KEY, reinterpret_cast<LPARAM>(&m_PageParams.stock));
    }
    const StockKey key = GetTwinIndexKey(m_PageParams.stock);
    return BuildInfoRequest(&key, cSequence, pLength, wKind, m_strKeyFormat, m_lRequesterKey, pTitle, nullptr, nullptr,
                            kInfoPathFile);
  }
  if (nPage == INFOPAGE_BROWSER) {
    m_nWebMode = 1;
    if (!m_pBrowser) GetBrowser(TRUE);
    RecalcLayout();
    return nullptr;
  }
  if (nPage < INFOPAGE_USER_FIRST || nPage > INFOPAGE_USER_LAST) return nullptr;
  CString strName, strEntry;
  // Selector INFOPAGE_USER_FIRST + 1 is entry 0. INFOPAGE_USER_FIRST itself gives index -1, which
  // ReadUserInfoEntry turns down, so no request is made.
  if (!ReadUserInfoEntry(nPage - INFOPAGE_USER_FIRST - 1, &strName, &strEntry)) return nullptr;
  m_strStockName = strName;
  CStringArray fields;
  SplitString(strEntry, ",", fields);
  // An entry of the form "1,address" opens its second field in the browser. Any other entry goes
  // whole into the request as its key.
  if (fields.GetSize() >= 2 && fields[0] == "1") {
    m_nWebMode = 1;
    if (CKPHtmlManView* pBrowser = GetBrowser(TRUE)) pBrowser->Navigate(fields[1]);
    RecalcLayout();
    return nullptr;
  }
  m_nWebMode = 0;
  RecalcLayout();
  const StockKey key = GetTwinIndexKey(m_PageParams.stock);
  return BuildInfoRequest(&key, cSequence, pLength, INFO_ANSWER_USER_FILE, strEntry, m_lRequesterKey, nullptr,
                          nullptr, nullptr, kInfoPathFile);
}

// Adds the page's request to a batch the caller sends. The count is 0 unless a record was added,
// and then the packet list holds the record; without a list, or with no length, the record is
// deleted here.
int CViewInfo::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray*, int,
                            LPARAM) {
  if (pCount) *pCount = 0;
  int nLength = 0;
  BYTE* pRecord = MakeRequest(&nLength, BYTE(nSequence));
  if (!pRecord) return 0;
  if (!pPackets || nLength <= 0) {
    delete[] pRecord;
    return 0;
  }
  pPackets->Add(pRecord);
  if (pLengths) pLengths->Add(WORD(nLength));
  if (pCount) *pCount = 1;
  return 1;
}

void CViewInfo::SetPageParams(const PageParams* pParams) {
  CViewCutPage::SetPageParams(pParams);
  ClearTitles();
  // A new page starts at its first title; a position kept from the former page would select an
  // unrelated one.
  m_nRememberedTitle = -1;
  if (m_hWnd && m_pTextCtrl) RefreshData();
}

// Takes over pRecord in every case: it is deleted after sending, and also when its length is 0 or
// no frame is active. Null is allowed, so the result of MakeRequest can be passed on untested.
void CViewInfo::SendInfoRequest(BYTE* pRecord, int nLength, int nFlags) {
  if (!pRecord) return;
  if (nLength > 0)
    if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendRequestRouted(pRecord, nLength, nFlags, 0);
  delete[] pRecord;
}

void CViewInfo::RefreshData() {
  int nLength = 0;
  BYTE* pRecord = MakeRequest(&nLength, NextPacketSequence(1));
  if (pRecord) {
    SendInfoRequest(pRecord, nLength, 1);
    return;
  }
  const int nPage = m_PageParams.selector;
  if (!m_nF10Mode && (nPage == INFOPAGE_BROWSER || (nPage == INFOPAGE_EMBEDDED && !m_pTitleBar)))
    ShowInfoPage("", nPage == INFOPAGE_EMBEDDED ? 0 : m_nInfoKind);
}

// ---- Answers and titles ----

LRESULT CViewInfo::OnCommData(WPARAM wParam, LPARAM lParam) {
  // The text control handles the answers for the whole page. Without its window they are dropped
  // with 0.
  if (m_pTextCtrl && m_pTextCtrl->m_hWnd) return m_pTextCtrl->OnCommData(wParam, lParam);
  return 0;
}

// Looks the answer up under the type that fits the key format of the request: 80 by default, 105
// for after-hours and 96 for intraday. When that fails, the tabs stay as they are; otherwise the
// bar is filled and a title's text is asked for at once.
void CViewInfo::OnTitleListAnswer(const CommNotify* pNotify) {
  int nKind = kInfoPageType;
  if (m_strKeyFormat == INFO_KEY_AFTER_HOURS) nKind = 105;
  if (m_strKeyFormat == INFO_KEY_INTRADAY) nKind = 96;
  if (!GetInfoTypePath(nKind, pNotify, &m_Titles, nullptr)) return;
  FillTitles(TRUE);
  RecalcLayout();
}

void CViewInfo::ClearTitles() {
  FreeInfoEntryList(m_Titles);
  if (!m_pTitleBar) return;
  // Runs from the last tab down, so that a deletion does not shift the tabs still to be visited.
  // The entries are already freed here; their addresses are only compared, never followed.
  for (int i = m_pTitleBar->GetItemCount() - 1; i >= 0; --i) {
    const DWORD_PTR dwData = m_pTitleBar->GetItemData(i);
    if (dwData != INFOTAB_TITLES && dwData != INFOTAB_PROVIDER) m_pTitleBar->DeleteItem(i);
  }
}

void CViewInfo::FillTitles(BOOL bRequest) {
  if (!m_pTitleBar) return;
  for (int i = m_pTitleBar->GetItemCount() - 1; i >= 0; --i) {
    const DWORD_PTR dwData = m_pTitleBar->GetItemData(i);
    if (dwData != INFOTAB_TITLES && dwData != INFOTAB_PROVIDER) m_pTitleBar->DeleteItem(i);
  }
  // The titles go after the "^" tab, before the provider tab.
  for (INT_PTR i = 0; i < m_Titles.GetSize(); ++i) {
    const auto* pEntry = static_cast<const InfoListEntry*>(m_Titles[i]);
    m_pTitleBar->InsertItem(COOLTAB_TEXT | COOLTAB_PARAM, int(i) + 1, pEntry->GetTitle(), -1,
                            reinterpret_cast<DWORD_PTR>(pEntry), 0);
  }
  m_pTitleBar->ShowWindow(SW_SHOW);
  if (m_Titles.GetSize() == 0) return;
  // The remembered title is selected again if the new list is long enough, else the first one.
  // With 3 titles a remembered 2 stays, while a remembered 5 falls back to 0.
  int nIndex = 0;
  if (m_nRememberedTitle >= 0 && m_nRememberedTitle < m_Titles.GetSize())
    nIndex = m_nRememberedTitle;
  else if (m_Titles.GetSize() > 1)
    m_nRememberedTitle = 0;
  // One further than the title's index, because the fixed "^" tab comes first.
  m_pTitleBar->SetCurSel(nIndex + 1, TRUE);
  if (bRequest) RequestSelectedTitle();
}

// Searches m_Titles for the tab's item data instead of casting it, so a fixed tab, no selection or
// an address no longer in the list gives null.
const InfoListEntry* CViewInfo::GetSelectedTitle() const {
  if (!m_pTitleBar || m_Titles.GetSize() == 0) return nullptr;
  const int nSel = m_pTitleBar->GetCurSel();
  if (nSel < 0) return nullptr;
  const DWORD_PTR dwData = m_pTitleBar->GetItemData(nSel);
  for (INT_PTR i = 0; i < m_Titles.GetSize(); ++i)
    if (reinterpret_cast<DWORD_PTR>(m_Titles[i]) == dwData) return static_cast<const InfoListEntry*>(m_Titles[i]);
  return nullptr;
}

// Asks for the text of the title selected in the bar. MakeRequest reads the selection again by
// itself, so the tab has to be selected before this call.
void CViewInfo::RequestSelectedTitle() {
  if (!m_pTitleBar || !GetSelectedTitle()) return;
  if (m_nWebMode && m_pBrowser) {
    m_nWebMode = 0;
    RecalcLayout();
  }
  // Mode 2 lets one request pass unsent: it drops to 1, turns web mode on again and clears the
  // selection. The next title chosen is then requested as usual.
  if (m_nF10Mode == 2) {
    m_nF10Mode = 1;
    m_nWebMode = 1;
    m_pTitleBar->SetCurSel(-1, TRUE);
    return;
  }
  if (m_pTextCtrl) m_pTextCtrl->SendMessage(WM_INFOTEXT_NOTE, INFOTEXT_CLEAR);
  int nLength = 0;
  BYTE* pRecord = MakeRequest(&nLength, NextPacketSequence(1));
  SendInfoRequest(pRecord, nLength, 1);
}

void CViewInfo::SelectTitle(int nIndex) {
  if (!m_pTitleBar || nIndex < 0 || nIndex >= m_Titles.GetSize()) return;
  // Found by item data, so the result does not depend on where the title stands in the bar.
  const int nTab = m_pTitleBar->FindItemByData(reinterpret_cast<DWORD_PTR>(m_Titles[nIndex]));
  if (nTab < 0) return;
  m_pTitleBar->SetCurSel(nTab, TRUE);
  m_nRememberedTitle = nIndex;
  RequestSelectedTitle();
}

void CViewInfo::SetTitleTabText(LPCSTR pszText) {
  if (!m_pTitleBar) return;
  const int nTab = m_pTitleBar->FindItemByData(INFOTAB_TITLES);
  if (nTab >= 0) m_pTitleBar->SetItem(nTab, pszText);
}

LRESULT CViewInfo::OnTitleBarChange(WPARAM wParam, LPARAM lParam) {
  const auto* pNotice = reinterpret_cast<const CoolTabNotice*>(lParam);
  // The message is registered and can come from another tab bar; such notices go on to the default
  // handling.
  if (!m_pTitleBar || !pNotice || pNotice->pBar != m_pTitleBar) return Default();
  const int nTab = int(wParam);
  const DWORD_PTR dwData = m_pTitleBar->GetItemData(nTab);
  CRect rcBar;
  m_pTitleBar->GetWindowRect(&rcBar);
  if (dwData == INFOTAB_TITLES || dwData == INFOTAB_PROVIDER) {
    // A fixed tab opens its menu and leaves the title's selection as it was.
    m_pTitleBar->SetCurSel(pNotice->code, TRUE);
    if (dwData == INFOTAB_TITLES)
      PopupTitleList(CPoint(rcBar.left, rcBar.bottom));
    else
      PopupProviderMenu(CPoint(rcBar.left, rcBar.bottom));
    return 0;
  }
  // Remembered by position and not by address, since the entries are replaced when a new list
  // arrives.
  for (INT_PTR i = 0; i < m_Titles.GetSize(); ++i)
    if (reinterpret_cast<DWORD_PTR>(m_Titles[i]) == dwData) m_nRememberedTitle = int(i);
  RequestSelectedTitle();
  return 1;
}

void CViewInfo::PopupTitleList(CPoint point) {
  CMenu menu;
  if (m_Titles.GetSize() == 0 || !menu.CreatePopupMenu()) return;
  const InfoListEntry* pCurrent = GetSelectedTitle();
  for (INT_PTR i = 0; i < m_Titles.GetSize(); ++i) {
    const auto* pEntry = static_cast<const InfoListEntry*>(m_Titles[i]);
    CString strItem;
    strItem.Format("%i\xA1\xA2%s", int(i) + 1, (LPCSTR)pEntry->GetTitle());  // %i、%s
    // Item numbers start at 1, because TrackPopupMenu with TPM_RETURNCMD returns 0 when the menu
    // is left without a choice. Title 0 has number 1, and the pick is lowered by one again.
    menu.AppendMenu(MF_STRING | (pEntry == pCurrent ? MF_CHECKED : 0), UINT(i) + 1, strItem);
  }
  const UINT nPicked = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, point.x, point.y, this);
  if (nPicked) SelectTitle(int(nPicked) - 1);
}

void CViewInfo::PopupProviderMenu(CPoint point) {
  CStringArray providers;
  ReadIniSectionKeys(nullptr, providers, SettingFile(kInfoPathFile));
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  const CString strCurrent = GetInfoProviderConfig();
  for (INT_PTR i = 0; i < providers.GetSize(); ++i) {
    CString strItem;
    strItem.Format("%i\xA1\xA2%s", int(i) + 1, (LPCSTR)providers[i]);  // %i、%s
    menu.AppendMenu(MF_STRING | (providers[i] == strCurrent ? MF_CHECKED : 0), UINT(i) + 1, strItem);
  }
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, ID_INFO_PROVIDER_SETTINGS, kSettingsItem);
  const UINT nPicked = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, point.x, point.y, this);
  if (nPicked == ID_INFO_PROVIDER_SETTINGS) {
    // The provider settings dialog is a window of its own command.
    if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendMessage(WM_COMMAND, 28502);
    // SendMessage comes back only after the command has been handled, so the reload already works
    // with the provider as it then stands.
    Reload();
  } else if (nPicked >= 1 && INT_PTR(nPicked) <= providers.GetSize()) {
    SetInfoProviderConfig(providers[nPicked - 1], TRUE);
    Reload();
  }
}

// The titles go first: with none selected, MakeRequest asks for a new title list instead of the
// text of an old title. Leaving web mode brings the text pane back before the request.
void CViewInfo::Reload() {
  ClearTitles();
  m_nWebMode = 0;
  RecalcLayout();
  RefreshData();
}

// ---- Keys, drags, state ----

void CViewInfo::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // In list mode Return switches between the list and the other pane, while Escape only leads back
  // to the list. With the list already in focus, Escape falls through to the page's own handling
  // below.
  if (m_bListMode && nChar == VK_RETURN) {
    ToggleListFocus();
    return;
  }
  if (m_bListMode && nChar == VK_ESCAPE && !IsListFocused()) {
    ToggleListFocus();
    return;
  }
  if (nChar == VK_ESCAPE || nChar == VK_RETURN) {
    CViewCutPage::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  // A key that arrives with exactly these flags puts the page in F10 mode, and it stays there
  // after the key is done.
  if (nFlags == 0x1000) m_nF10Mode = 1;
  if (m_pTextCtrl && !m_nWebMode) {
    m_pTextCtrl->SetFocus();
    // The repeat count goes in the low word and the flags in the high word, as WM_KEYDOWN packs
    // them.
    m_pTextCtrl->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
    return;
  }
  CViewCutPage::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CViewInfo::OnChar(UINT nChar, UINT, UINT nFlags) {
  // Only a Tab sent with the flags 0xFFFF steps; one with other flags is ignored, as is any Tab
  // while the title bar is hidden.
  if (nChar == VK_TAB && nFlags == 0xFFFF && m_pTitleBar && m_pTitleBar->IsWindowVisible()) {
    // Tab steps through the titles.
    const int nCount = int(m_Titles.GetSize());
    // Wraps at the end: with 3 titles, 2 goes to (2 + 1) % 3 = 0, and with nothing remembered -1
    // goes to 0. An empty list is tested first, as it would divide by zero.
    if (nCount) SelectTitle((std::max(m_nRememberedTitle, -1) + 1) % nCount);
  }
}

void CViewInfo::OpenQuotePageWithKey(UINT nChar) {
  CKPChildFrame* pFrame = OpenPageByTemplate(-1, TRUE);
  if (!pFrame) return;
  if (CViewCutPage* pPage = pFrame->GetCurrentCutPage()) {
    // The security is changed before the key is sent, so that the key acts on the opened page with
    // this security in place.
    if (StockRecord* pStock = FindStockByCode(&m_PageParams.stock, FALSE)) pPage->ChangeStock(pStock, 1, 0, nullptr);
    pPage->SendMessage(WM_KEYDOWN, nChar);
  }
  pFrame->ActivateFrame(-1);
}

LRESULT CViewInfo::OnDragData(WPARAM wCode, LPARAM lData) {
  if (wCode == 4105 && lData) {
    const auto* pData = reinterpret_cast<const DragData*>(lData);
    ShowInfoPage(pData->text, 0);
    // The dragged address belongs to none of the titles, so none stays selected. Any title can
    // then be picked as a change.
    if (m_pTitleBar) m_pTitleBar->SetCurSel(-1, TRUE);
    return 1;
  }
  return CViewCutPage::OnDragData(wCode, lData);
}

CString CViewInfo::GetTitle() {
  // The host's style comes before everything else, then the browser page outside F10 mode; the
  // stored name is used only when neither applies.
  if (TestHostStyle(0x20000)) return "\xBB\xF9\xB1\xBE\xC3\xE6\xB7\xD6\xCE\xF6";  // 基本面分析
  if (m_PageParams.selector == INFOPAGE_BROWSER && !m_nF10Mode) return "\xE4\xAF\xC0\xC0\xC6\xF7";  // 浏览器
  return m_strStockName.IsEmpty() ? CString("\xD0\xC5\xCF\xA2\xE4\xAF\xC0\xC0") : m_strStockName;  // 信息浏览
}

void CViewInfo::SerializeViewState(CArchive& ar) {
  CViewCutPage::SerializeViewState(ar);
  if (ar.IsStoring()) {
    // Web mode takes the low byte and F10 mode the next: web 1 and F10 2 are stored as 0x0201.
    // Values above 255 would be cut.
    const DWORD dwState = DWORD(m_nWebMode & 0xFF) | (DWORD(m_nF10Mode & 0xFF) << 8);
    ar << dwState;
  } else {
    DWORD dwState = 0;
    ar >> dwState;
    m_nWebMode = int(dwState & 0xFF);
    m_nF10Mode = int((dwState >> 8) & 0xFF);
    // Web mode needs its pane, or the layout would hide the text pane and show nothing in its
    // place. GetBrowser makes none while the page has no window.
    if (m_nWebMode) GetBrowser(TRUE);
  }
}

BOOL CViewInfo::CollapseListPane() {
  // Shrinks the title bar in favour of the text pane. The result is TRUE even without a bar, when
  // nothing was moved.
  TogglePanes(2);
  return TRUE;
}
