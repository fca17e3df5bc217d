/*
 * Runs one modeless window whose tree shows either the favourites folder or the browser history,
 * and sends the address of a chosen item to the active page frame. ShowFor makes or reuses the
 * single object; its window may be destroyed and created again while the object stays. m_nMode
 * tells OnSelChanged how to read an item's data, and it is MODE_REBUILD while the tree is filled,
 * so that selection changes caused by the filling open nothing.
 */
#include "views/info/KPDialogFavHis.h"

#include "app/mainframe/MainFrame.h"
#include "core/securities/DragData.h"
#include "frames/KPChildFrame.h"
#include "info/web/KPHtmlDlg.h"
#include "views/info/KPHtmlManView.h"
#include "views/info/KPIEView.h"
#include "views/res/WebBrowserIds.h"

namespace {
const char kPlaceSection[] = "Favorite";
constexpr WPARAM kOpenAddress = 0x1009;
const char kCannotOpen[] = "\xB2\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xA3\xA1";  // 不能打开！
}  // namespace

IMPLEMENT_DYNAMIC(CKPDialogFavHis, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CKPDialogFavHis, CQevBaseDialog)
  ON_BN_CLICKED(IDC_FAV_FAVOURITES, OnFavourites)
  ON_BN_CLICKED(IDC_FAV_HISTORY, OnHistory)
  ON_BN_CLICKED(IDC_FAV_ORGANISE, OnOrganise)
  ON_BN_CLICKED(IDC_FAV_BROWSER_SETTINGS, OnBrowserSettings)
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_NOTIFY(TVN_SELCHANGED, IDC_FAV_TREE, OnSelChanged)
END_MESSAGE_MAP()

CKPDialogFavHis::CKPDialogFavHis(CWnd* pOwnerObject, CKPDialogFavHis** ppOwnerSlot)
    : CQevBaseDialog(IDD_FAV_HIS, nullptr), m_pOwnerObject(pOwnerObject), m_ppOwnerSlot(ppOwnerSlot) {}

CKPDialogFavHis*& CKPDialogFavHis::Instance() {
  static CKPDialogFavHis* pDialog = nullptr;
  return pDialog;
}

CKPDialogFavHis* CKPDialogFavHis::ShowFor(CWnd* pOwnerObject, LPCSTR pszFavouritesFolder) {
  CKPDialogFavHis*& pDialog = Instance();
  if (pDialog && ::IsWindow(pDialog->GetSafeHwnd())) {
    // A window that still exists gets the new owner and is shown again; its tree and favourites
    // folder stay as they are.
    pDialog->m_pOwnerObject = pOwnerObject;
    pDialog->ShowWindow(SW_SHOWNORMAL);
    return pDialog;
  }
  if (!pDialog) pDialog = new CKPDialogFavHis(pOwnerObject, &pDialog);
  pDialog->m_pOwnerObject = pOwnerObject;
  pDialog->m_strFavouritesFolder = pszFavouritesFolder ? pszFavouritesFolder : "";
  // If the window cannot be made, the object remains in Instance() and the next call tries again
  // with it.
  if (!pDialog->Create(IDD_FAV_HIS, nullptr)) return nullptr;
  pDialog->ShowWindow(SW_SHOW);
  return pDialog;
}

void CKPDialogFavHis::PostNcDestroy() {
  // The owner keeps the object and shows it again later with a new window.
  CDialog::PostNcDestroy();
}

BOOL CKPDialogFavHis::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // The tree object must have its window before Populate can insert items.
  m_Tree.SubclassDlgItem(IDC_FAV_TREE, this);
  m_nMode = MODE_REBUILD;
  m_Tree.Populate(m_strFavouritesFolder, TRUE);
  m_nMode = MODE_FAVOURITES;
  CWinApp* pApp = AfxGetApp();
  const int nLeft = pApp ? pApp->GetProfileInt(kPlaceSection, "NormalLeft", 400) : 400;
  const int nTop = pApp ? pApp->GetProfileInt(kPlaceSection, "NormalTop", 200) : 200;
  const int nRight = pApp ? pApp->GetProfileInt(kPlaceSection, "NormalRight", 650) : 650;
  const int nBottom = pApp ? pApp->GetProfileInt(kPlaceSection, "NormalBottom", 500) : 500;
  // The stored values are edges, not sizes. The defaults 400, 200, 650, 500 give a window 250 wide
  // and 300 high.
  MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop);
  char szCurrent[256] = {};
  if (::GetCurrentDirectory(sizeof szCurrent, szCurrent)) m_Tree.SelectPath(szCurrent);
  return TRUE;
}

void CKPDialogFavHis::OpenAddress(LPCSTR pszAddress) {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame || !pFrame->GetSafeHwnd()) return;
  DragData drag;
  drag.command = -1;
  drag.SetText(pszAddress);
  // The drag data lives on the stack, so it must be sent and not posted.
  pFrame->SendMessage(g_nMsgCompileDragData, kOpenAddress, reinterpret_cast<LPARAM>(&drag));
}

void CKPDialogFavHis::OnFavourites() {
  m_nMode = MODE_REBUILD;
  m_Tree.Populate(m_strFavouritesFolder, TRUE);
  m_nMode = MODE_FAVOURITES;
}

void CKPDialogFavHis::OnHistory() {
  m_nMode = MODE_REBUILD;
  m_Tree.ShowHistory();
  m_nMode = MODE_HISTORY;
}

void CKPDialogFavHis::OnOrganise() {
  // An owner of another class is ignored. dynamic_cast reads the object, so m_pOwnerObject must
  // still point to a live window object or be null.
  if (auto* pBrowser = dynamic_cast<CKPHtmlManView*>(m_pOwnerObject)) pBrowser->OrganizeFavorites();
}

void CKPDialogFavHis::OnBrowserSettings() {
  if (auto* pBrowser = dynamic_cast<CKPHtmlManView*>(m_pOwnerObject)) pBrowser->OpenBrowserSettings();
}

void CKPDialogFavHis::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  // Size messages also come before OnInitDialog has attached the tree.
  if (!m_Tree.GetSafeHwnd()) return;
  CRect tree;
  m_Tree.GetWindowRect(&tree);
  ScreenToClient(&tree);
  // The tree keeps its place and grows to the bottom edge: in a client area of 250 by 300 with the
  // tree's top at 40 it becomes 249 by 260.
  m_Tree.SetWindowPos(nullptr, 0, 0, cx - 1, cy - tree.top, SWP_NOMOVE | SWP_NOZORDER);
}

void CKPDialogFavHis::OnClose() {
  // A minimised window's rectangle is not its normal place, so the stored place is left unchanged
  // then.
  if (!IsIconic()) {
    CRect place;
    GetWindowRect(&place);
    if (CWinApp* pApp = AfxGetApp()) {
      pApp->WriteProfileInt(kPlaceSection, "NormalLeft", place.left);
      pApp->WriteProfileInt(kPlaceSection, "NormalTop", place.top);
      pApp->WriteProfileInt(kPlaceSection, "NormalRight", place.right);
      pApp->WriteProfileInt(kPlaceSection, "NormalBottom", place.bottom);
    }
  }
  CQevBaseDialog::OnClose();
}

void CKPDialogFavHis::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  HTREEITEM hItem = reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemNew.hItem;
  if (!hItem) return;
  if (m_nMode == MODE_FAVOURITES) {
    const CString strPath = m_Tree.GetFullPath(hItem);
    // In favourites mode item data is 1 for a folder and 0 for a shortcut. In history mode it is a
    // HistoryEntry pointer, so the mode must match the tree's content before the data is read.
    if (m_Tree.GetItemData(hItem) != 0) {
      m_Tree.Expand(hItem, TVE_EXPAND);
      return;
    }
    const CString strAddress = CKPIEView::ReadUrlShortcut(strPath);
    if (!strAddress.IsEmpty()) OpenAddress(strAddress);
    else if (HtmlDlgMessageBox()) HtmlDlgMessageBox()(this, kCannotOpen);
  } else if (m_nMode == MODE_HISTORY) {
    if (auto* pEntry = reinterpret_cast<HistoryEntry*>(m_Tree.GetItemData(hItem))) OpenAddress(pEntry->strUrl);
  }
}
