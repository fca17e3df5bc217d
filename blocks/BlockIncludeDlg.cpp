/*
 * Shows which blocks hold one security, and offers a separate choice of a block category. ShowFor
 * makes or reuses the single modeless window kept in InstanceSlot and hands it the security;
 * Refresh then lists the block names with a number for each. Activating a row sends that block's
 * name to the active frame as drag data. The category dialog stands apart: it fills its list from
 * a catalogue's section names and leaves the chosen text in selectedCategory when it ends with
 * IDOK.
 */
#include "blocks/BlockIncludeDlg.h"

#include <cstring>

#include "blocks/BlockMessages.h"
#include "blocks/DlgSelectStock.h"
#include "blocks/res/BlockIds.h"
#include "core/base/Folders.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"

namespace {

#define TEXT_BELONGS "\xCB\xF9\xCA\xF4\xB0\xE5\xBF\xE9"                  // 所属板块
#define TEXT_ALL_BLOCK_STOCKS "\xC8\xAB\xB2\xBF\xB0\xE5\xBF\xE9\xB9\xC9"  // 全部板块股
#define TEXT_SUBTYPE_CAPTION "\xB0\xE5\xBF\xE9\xC0\xE0\xD0\xCD\xD1\xA1\xD4\xF1"  // 板块类型选择

constexpr WPARAM kShowBlockReport = 4101;

// Returned by reference, so that ShowFor, the destructor and PostNcDestroy read and change the
// same pointer.
CBlockIncludeDlg*& InstanceSlot() {
  static CBlockIncludeDlg* pInstance = nullptr;
  return pInstance;
}

}  // namespace

// ---- The blocks of a security ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CBlockIncludeDlg, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CBlockIncludeDlg, CQevBaseDialog)
  ON_BN_CLICKED(IDC_INCLUDE_REFRESH, OnRefresh)
  ON_NOTIFY(LVN_ITEMACTIVATE, IDC_INCLUDE_LIST, OnActivateItem)
  ON_NOTIFY(NM_DBLCLK, IDC_INCLUDE_LIST, OnActivateItem)
END_MESSAGE_MAP()

CBlockIncludeDlg::CBlockIncludeDlg(StockRecord* pSecurity, CWnd* pParent)
    : CQevBaseDialog(IDD_BLOCK_INCLUDE, pParent), security(pSecurity) {
  // The window is made inside the constructor, so OnInitDialog runs before the constructor
  // returns. A failure shows only as a missing window handle, which ShowFor tests.
  Create(IDD_BLOCK_INCLUDE, pParent);
  ShowWindow(SW_SHOW);
}

CBlockIncludeDlg::~CBlockIncludeDlg() {
  if (InstanceSlot() == this) InstanceSlot() = nullptr;
}

// While the constructor runs the slot is still null, so a window lost inside Create does not
// delete the object here; ShowFor deletes it instead.
void CBlockIncludeDlg::PostNcDestroy() {
  // The instance is the frame's until the window goes; then its slot is free again.
  if (InstanceSlot() == this) {
    InstanceSlot() = nullptr;
    delete this;
  }
}

void CBlockIncludeDlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_INCLUDE_LIST, blockList);
}

BOOL CBlockIncludeDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  CenterWindow(GetParent());
  if (!imageList.GetSafeHandle()) imageList.Create(IDB_BLOCK_CALC, 16, 0, RGB(0, 128, 128));
  blockList.SetImageList(&imageList, LVSIL_SMALL);
  blockList.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL);
  // One-click and two-click activation are alternatives, so the first is cleared before the second
  // is set. Hot underlining works only with one of them.
  DWORD dwExtended = blockList.GetExtendedStyle() & ~DWORD(LVS_EX_ONECLICKACTIVATE);
  blockList.SetExtendedStyle(dwExtended | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_TWOCLICKACTIVATE |
                             LVS_EX_UNDERLINEHOT);
  blockList.InsertColumn(0, "\xB0\xE5\xBF\xE9\xC3\xFB\xB3\xC6", LVCFMT_CENTER, 150);  // 板块名称
  blockList.InsertColumn(1, "\xD6\xA7\xCA\xFD", LVCFMT_CENTER, 60);                  // 支数
  // FALSE keeps the dialog manager from moving the focus to the first control.
  return FALSE;
}

// A null security is refused and the old one stays; ShowFor ignores the result, so it then shows
// the previous security again.
BOOL CBlockIncludeDlg::SetSecurity(StockRecord* pSecurity) {
  if (!pSecurity) return FALSE;
  security = pSecurity;
  return TRUE;
}

void CBlockIncludeDlg::Refresh() {
  if (!security) return;
  const CString strName = ShortStockName(*security);
  SetWindowText(strName + "(" + security->GetCode() + ")" + TEXT_BELONGS);
  blockList.DeleteAllItems();
  CStringArray names;
  GetPublicData()->GetBlocksOfStock(security, names, nullptr);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    const int nRow = blockList.InsertItem(LVIF_TEXT | LVIF_IMAGE, blockList.GetItemCount(), names[i], 0, 0, 4, 0);
    CString strCount;
    // Only the return value is used, as the row's count; this is one call for each listed block.
    strCount.Format("%i", GetPublicData()->ReadBlockFile(nullptr, names[i], FALSE, nullptr, nullptr, nullptr));
    blockList.SetItemText(nRow, 1, strCount);
  }
}

// Takes the application's current security, not the one the window was opened for; without one the
// list stays as it is.
void CBlockIncludeDlg::OnRefresh() {
  if (StockRecord* pStock = GetHookedCurrentStock()) {
    security = pStock;
    Refresh();
  }
}

void CBlockIncludeDlg::OnActivateItem(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // The row comes from the selection, not from the notification, so one handler can serve both
  // activation and double-click.
  const int nItem = blockList.GetNextItem(-1, LVNI_SELECTED);
  CWnd* pFrame = GetHookedActiveFrame();
  if (nItem < 0 || !pFrame) return;
  static const UINT s_nDragMessage = RegisterWindowMessage("Compile Drag Data");
  DragData drag;
  drag.SetText(blockList.GetItemText(nItem, 0));
  // SendMessage returns only after the frame has handled the message, so the local drag object
  // outlives its use; a posted message would carry a dangling pointer.
  pFrame->SendMessage(s_nDragMessage, kShowBlockReport, reinterpret_cast<LPARAM>(&drag));
}

CBlockIncludeDlg* CBlockIncludeDlg::Instance() { return InstanceSlot(); }

CBlockIncludeDlg* CBlockIncludeDlg::ShowFor(StockRecord* pSecurity, CWnd* pParent) {
  CBlockIncludeDlg*& pInstance = InstanceSlot();
  if (!pInstance) {
    pInstance = new CBlockIncludeDlg(pSecurity, pParent);
    if (!pInstance->GetSafeHwnd()) {
      delete pInstance;
      pInstance = nullptr;
      return nullptr;
    }
  } else {
    pInstance->SetSecurity(pSecurity);
  }
  // Needed for a new window too, because the constructor creates it with an empty list.
  pInstance->Refresh();
  pInstance->AnimateShowWindow(SW_SHOW);
  return pInstance;
}

// ---- The block category choice ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CBlockSubTypeSelect, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CBlockSubTypeSelect, CQevBaseDialog)
  ON_MESSAGE(CQevListCtrlBase::kReportMessage, OnListNotify)
END_MESSAGE_MAP()

CBlockSubTypeSelect::CBlockSubTypeSelect(CWnd* pParent, const char* pszCaption)
    : CQevBaseDialog(IDD_BLOCK_SUBTYPE, pParent), caption(pszCaption ? pszCaption : TEXT_SUBTYPE_CAPTION) {}

void CBlockSubTypeSelect::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SUBTYPE_LIST, categoryList);
}

BOOL CBlockSubTypeSelect::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  SetWindowText(caption);
  categoryList.SetStyleType(0x10);
  CStringArray sections;
  CPublicData::ReadSectionKeys(nullptr, sections, SystemCataloguePath(), "");
  // The user catalogue stands in only when the system one is missing; a system catalogue that
  // exists without sections leaves just the first row.
  if (sections.GetSize() == 0 && !PathExists(SystemCataloguePath()))
    CPublicData::ReadSectionKeys(nullptr, sections, UserCataloguePath(), "");
  categoryList.InsertItem(LVIF_TEXT | LVIF_IMAGE, 0, TEXT_ALL_BLOCK_STOCKS, 0, 0, 31, 0);
  for (INT_PTR i = 0; i < sections.GetSize(); ++i)
    categoryList.InsertItem(LVIF_TEXT | LVIF_IMAGE, categoryList.GetItemCount(), sections[i], 0, 0, 31, 0);
  SelectListRow(categoryList, 0);
  return TRUE;
}

void CBlockSubTypeSelect::OnOK() {
  const int nMark = categoryList.GetSelectionMark();
  // Without a marked row the dialog stays open and selectedCategory is unchanged.
  if (nMark < 0) return;
  selectedCategory = categoryList.GetItemText(nMark, 0);
  EndDialog(IDOK);
}

LRESULT CBlockSubTypeSelect::OnListNotify(WPARAM wParam, LPARAM lParam) {
  if (wParam == WM_LBUTTONDBLCLK && lParam) OnOK();
  return 0;
}
