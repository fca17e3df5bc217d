#include "frames/DataSideServices.h"

#include <iterator>

#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarNav.h"
#include "app/bars/DlgToolBarStatus.h"
#include "core/base/RegisteredMessages.h"
#include "views/info/DlgPrompt.h"
#include "tools/common/FormulaDllLoader.h"
#include "app/startup/prompts/PromptWindow.h"
#include "app/views/IndexTicker.h"
#include "app/views/StatusWnd.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "controls/periphery/QevSystemTray.h"
#include "core/info/NegativeIndexTables.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/FinanceData.h"
#include "core/securities/MarketInitWorker.h"
#include "core/base/Paths.h"
#include "core/securities/PinyinTable.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "datastore/files/MarketInitFile.h"
#include "frames/KeyboardWizard.h"
#include "frames/PageFrameServices.h"
#include "frames/comm/ReceivedFiles.h"
#include "grid/ColumnCatalogue.h"
#include "info/web/DlgAutoInfoPrompt.h"
#include "info/web/QevDynNews.h"
#include "tools/analysis/DlgBrokerList.h"
#include "tools/analysis/DlgUniteAnalysis.h"
#include "tools/analysis/Stock2HKDlg.h"

CDataSideServices& GetDataSideServices() {
  static CDataSideServices s_services;
  return s_services;
}

void CDataSideServices::PreparePinyinTable() { ::ReadPinyinTableAtFirstUse(); }
void CDataSideServices::CreateReservedMarkets() { ::CreateReservedMarkets(); }

void CDataSideServices::ReadMarketFiles() {
  // Markets applied from the servers later are saved to the local store as well.
  SetMarketStoreSaver(&SaveMarketInitFile);
  ReadStockByFile("");
}

void CDataSideServices::SaveMarketInitFiles() { SaveAllMarketInitFiles(); }

// The star-map axis menus and the settings dialogs name columns before any report table
// (which builds the catalogue too) may have been made.
void CDataSideServices::BuildColumnCatalogue() { ::BuildColumnCatalogue(); }

CString CDataSideServices::GetColumnName(WORD wId) {
  ::BuildColumnCatalogue();
  const CColumnDef* pDef = LookupColumnDef(wId);
  return pDef ? pDef->name : CString();
}

void CDataSideServices::LoadFinanceAndExRights() {
  LoadCurrentFinance("");
  LoadExRightData("");
}

void CDataSideServices::CollectTickerKeys(std::vector<StockKey>& keys) { ::CollectTickerKeys(keys); }

// ---- The status window ----

namespace {
// A floating vertical ticker's caption band shows the status window's index strip.
void PaintTickerCaption(CDC* pDC, CRect& rect, int) {
  if (g_pStatusWnd && ::IsWindow(g_pStatusWnd->GetSafeHwnd())) g_pStatusWnd->DrawIndexTickers(pDC, rect, FALSE);
}
}  // namespace

CWnd* CDataSideServices::CreateNewsTicker(CWnd* pHost) { return CreateDynNews(pHost, AfxGetMainWnd(), &PaintTickerCaption); }

void CDataSideServices::CloseNewsTickers() { CloseAllDynNews(); }

CWnd* CDataSideServices::GetStatusWindow() { return g_pStatusWnd; }

void CDataSideServices::ShowStatusActivity(float fValue) {
  if (g_pStatusWnd) g_pStatusWnd->SetConnectionActivity(fValue);
}

// ---- The tray icon ----

namespace {

// The notices of the icon come to the tray object's own window with this message.
constexpr UINT kTrayNoticeMessage = WM_USER + 0x101;
constexpr UINT kTrayIconId = 1;

// The public pictures that show a connection state, as the status window draws them: 71
// connected, 72 receiving, 104 partly connected, 73 not connected.
constexpr int kTrayPictures[] = {73, 71, 72, 71, 104, 73};
// The icons made from those pictures, by picture, made on first use.
constexpr int kTrayPictureCount = 105;
HICON s_trayIcons[kTrayPictureCount] = {};

HICON TrayIconOf(CDataSideServices::TrayIcon nIcon) {
  const size_t n = static_cast<size_t>(nIcon);
  if (n >= std::size(kTrayPictures)) return nullptr;
  const int nPicture = kTrayPictures[n];
  if (!s_trayIcons[nPicture]) {
    CPublicData* pData = GetPublicData();
    CImageList* pList = pData ? pData->m_pPictureList : nullptr;
    if (pList && pList->GetSafeHandle() && pList->GetImageCount() > nPicture)
      s_trayIcons[nPicture] = pList->ExtractIcon(nPicture);
  }
  return s_trayIcons[nPicture];
}

}  // namespace

void CDataSideServices::ShowTrayIcon(TrayIcon nIcon) {
  // Without the public pictures there is nothing to show; the status window still shows the
  // state.
  HICON hIcon = TrayIconOf(nIcon);
  if (!hIcon) return;
  CQevSystemTray& tray = GetQevSystemTray();
  if (tray.m_bIconAdded) {
    tray.SetIcon(hIcon);
    return;
  }
  // The icon's notices go to the tray object's own hidden window, which brings the main
  // window forward.
  if (!tray.GetSafeHwnd() && !tray.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) {
    WriteQuelboError("DataSideServices", __LINE__, "the tray icon's window could not be made");
    return;
  }
  tray.m_nid.cbSize = sizeof tray.m_nid;
  tray.m_nid.hWnd = tray.GetSafeHwnd();
  tray.m_nid.uID = kTrayIconId;
  tray.m_nid.uFlags = NIF_MESSAGE | NIF_ICON;
  tray.m_nid.uCallbackMessage = kTrayNoticeMessage;
  tray.m_nid.hIcon = hIcon;
  tray.m_bIconAdded = ::Shell_NotifyIcon(NIM_ADD, &tray.m_nid);
}

void CDataSideServices::RemoveTrayIcon() {
  CQevSystemTray& tray = GetQevSystemTray();
  if (tray.m_bIconAdded) ::Shell_NotifyIcon(NIM_DELETE, &tray.m_nid);
  tray.m_bIconAdded = FALSE;
  if (tray.GetSafeHwnd()) tray.DestroyWindow();
  for (HICON& hIcon : s_trayIcons) {
    if (hIcon) ::DestroyIcon(hIcon);
    hIcon = nullptr;
  }
}

void CDataSideServices::UpdatePushQuotes(const BYTE* pAnswer, int nLength) {
  UpdateTickersFromPush(pAnswer, nLength);
  if (g_pStatusWnd) g_pStatusWnd->UpdateMarketBreadth(pAnswer, nLength);
}

void CDataSideServices::ApplyNavToolBarDisplaySettings() {
  if (CDlgToolBarNav* pBar = GetNavigationBar(FALSE)) pBar->RefreshDisplay();
}

void CDataSideServices::NavigateStatusStrip(LPCSTR pszUrl) {
  if (auto* pBar = dynamic_cast<CDlgToolBarStatus*>(GetMainFrameDialogBar(BAR_STATUS))) pBar->NavigateStrip(pszUrl);
}

void CDataSideServices::ShowTip(CPoint ptScreen, LPCSTR pszKey, LPCSTR pszText) {
  ShowTipDialog(ptScreen.x, ptScreen.y, pszKey, pszText, 0, FALSE);
}

void CDataSideServices::ShowMessage(LPCSTR pszText, LPCSTR pszCaption) {
  CWnd* pMain = AfxGetMainWnd();
  ::MessageBox(pMain ? pMain->GetSafeHwnd() : nullptr, pszText, pszCaption, MB_OK | MB_ICONWARNING);
}

BOOL CDataSideServices::GetSetting(int nId, CString& strValue) {
  const OptionItem* pItem = GetPublicData()->FindCommandEntry(static_cast<DWORD>(nId));
  if (!pItem) return FALSE;
  strValue = pItem->defaultValue;
  return TRUE;
}

void CDataSideServices::LoadNegativeIndex() { LoadNegativeIndexSettings(); }

void CDataSideServices::RouteToFixedWindows(CWnd*, WPARAM wParam, CommNotify* pNotify) {
  CWnd* pAlarm = AlarmListWindow();
  if (pAlarm && ::IsWindow(pAlarm->GetSafeHwnd()) && pAlarm->SendMessage(g_nMsgCompileData, 5, 0) == 1)
    pAlarm->SendMessage(g_nMsgCommData, wParam, reinterpret_cast<LPARAM>(pNotify));
  CDlgBrokerList* pBrokers = CDlgBrokerList::Instance();
  if (pBrokers && ::IsWindow(pBrokers->GetSafeHwnd()))
    pBrokers->SendMessage(g_nMsgCommData, wParam, reinterpret_cast<LPARAM>(pNotify));
  CDlgUniteAnalysis* pUnite = CDlgUniteAnalysis::Instance();
  if (pUnite && ::IsWindow(pUnite->GetSafeHwnd()) && pUnite->IsWindowVisible()) pUnite->OnQuoteAnswer(pNotify);
}

void CDataSideServices::CollectPriceComparisonKeys(std::vector<StockKey>& keys) {
  const CPtrArray& list = AHPushList();
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (const auto* pStock = static_cast<const StockRecord*>(list[i])) keys.push_back(pStock->m_Key);
}

void CDataSideServices::StoreAnswerLocally(const BYTE* pAnswer, int nLength) {
  ::StoreAnswerLocally(pAnswer, nLength, nLength);
}

void CDataSideServices::ShowPromptText(LPCSTR pszText) {
  if (pszText && *pszText) ShowPromptWindowText(pszText);
}

void CDataSideServices::ShowAutoInfoPrompt(CommNotify* pNotify) { ShowInfoPromptPush(AfxGetMainWnd(), pNotify); }

void CDataSideServices::GetControlColors(COLORREF colors[16]) {
  // The face and text colours of the system until the public data's colour items exist.
  for (int i = 0; i < 8; ++i) {
    colors[2 * i] = GetSysColor(COLOR_BTNFACE);
    colors[2 * i + 1] = GetSysColor(COLOR_BTNTEXT);
  }
}

// "键盘精灵顺序"
CString CDataSideServices::GetKeyboardOrderSection() { return "\xbc\xfc\xc5\xcc\xbe\xab\xc1\xe9\xcb\xb3\xd0\xf2"; }

// The hot-block market and the former names come from the chart library's public data.
void CDataSideServices::LoadBlocks(int nFlag) { GetPublicData()->LoadBlocks(nFlag); }

void CDataSideServices::LoadOldNames() { LoadFormerNames(FALSE); }

// ---- The formula component ----

BOOL CDataSideServices::HasFormulaLoader() { return GetFormulaDllLoader().Load(); }

void CDataSideServices::SetControlColor(int nKind, const void* pBlock) { GetFormulaDllLoader().SetControlColor(nKind, pBlock); }

void CDataSideServices::OpenExpress(int nWindowType, void* pRecord) {
  GetFormulaDllLoader().OpenExpress(reinterpret_cast<void*>(static_cast<INT_PTR>(nWindowType)), pRecord);
}

CWnd* CDataSideServices::GetFormulaOpenWindow() { return GetFormulaDllLoader().GetOpenWindow(); }

void CDataSideServices::CloseFormulaComponent() { GetFormulaDllLoader().CloseCompile(nullptr); }

