/*
 * Lets the user pick securities, or a whole class or block as a page's data set, and passes the
 * choice on according to m_flags. Tabs choose the source of the groups, which appear in a list or,
 * for system blocks, in a tree; picking a group fills the list of securities. List reports arrive
 * in OnListNotify, and a chosen security goes through DeliverChoice to a view, a frame, the
 * caller's array or the page parameters. A data set is instead written to the page parameters as
 * soon as its row is reported. The windows and the current security to work with come from hooks
 * shared by the whole module, so these are to be set before a dialog opens.
 */
#include "blocks/DlgSelectStock.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockMessages.h"
#include "blocks/res/BlockIds.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/SmallTables.h"
#include "core/securities/DragData.h"
#include "core/securities/PageParams.h"

namespace {

#define TEXT_SYSTEM_CLASSES "\xCF\xB5\xCD\xB3\xB7\xD6\xC0\xE0"         // 系统分类
#define TEXT_SYSTEM_BLOCKS "\xCF\xB5\xCD\xB3\xB0\xE5\xBF\xE9"          // 系统板块
#define TEXT_USER_BLOCKS "\xD7\xD4\xB6\xA8\xB0\xE5\xBF\xE9"            // 自定板块
#define TEXT_OVERLAY_INDEX "\xB5\xFE\xBC\xD3\xB4\xF3\xC5\xCC"           // 叠加大盘
#define TEXT_ALL_CLASSES "\xCB\xF9\xD3\xD0\xB7\xD6\xC0\xE0"            // 所有分类
#define TEXT_CAPTION_OVERLAY "\xB5\xFE\xBC\xD3%s"                       // 叠加%s
#define TEXT_CAPTION_SELECT "\xD1\xA1\xD4\xF1%s"                        // 选择%s

constexpr UINT kOverlayMessage = WM_USER + 101;
constexpr WPARAM kShowStockCommand = 4096;
constexpr int kGroupImage = 9;
constexpr WORD kBlockDataSet = 0x1401;

// One set for all dialogs, replaced as a whole by SetSelectStockHooks. Each hook may be null, and
// its callers test for that.
SelectStockHooks g_hooks;

UINT SelectDragMessage() {
  static const UINT message = RegisterWindowMessage("Compile Drag Data");
  return message;
}


void AddGroup(CListCtrl& list, const CString& text, LPARAM data) {
  list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, list.GetItemCount(), text, 0, 0, kGroupImage, data);
}


// A null list excludes nothing. Types are compared exactly, so an entry 0x1100 leaves 0x1101 on
// offer.
BOOL Excluded(const CWordArray* pExcluded, WORD wType) {
  for (INT_PTR i = 0; pExcluded && i < pExcluded->GetSize(); ++i)
    if (pExcluded->GetAt(i) == wType) return TRUE;
  return FALSE;
}


}  // namespace

// RegisterWindowMessage gives the same number for the same text, so this equals the value
// SelectDragMessage returns. The message map needs a variable to point at, hence the second copy.
static const UINT s_nSelectDragMessage = RegisterWindowMessage("Compile Drag Data");

BEGIN_MESSAGE_MAP(CDlgSelectStock, CQevBaseDialog)
  ON_WM_SIZE()
  ON_NOTIFY(TCN_SELCHANGE, IDC_SELECT_TABS, OnTabSelChange)
  ON_NOTIFY(TVN_SELCHANGED, IDC_SELECT_TREE, OnTreeSelChanged)
  ON_MESSAGE(CQevListCtrlBase::kReportMessage, OnListNotify)
  ON_REGISTERED_MESSAGE(s_nSelectDragMessage, OnDragData)
END_MESSAGE_MAP()

CDlgSelectStock::CDlgSelectStock(CWnd* pParent) : CQevBaseDialog(IDD_SELECT_STOCK, pParent) {}

CDlgSelectStock::~CDlgSelectStock() = default;

void CDlgSelectStock::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SELECT_STOCKS, m_listStocks);
  DDX_Control(pDX, IDC_SELECT_GROUPS, m_listGroups);
  DDX_Control(pDX, IDC_SELECT_TABS, m_tab);
  DDX_Control(pDX, IDC_SELECT_TREE, m_tree);
}

// ---- Targets ---------------------------------------------------------------------------------

void SetSelectStockHooks(const SelectStockHooks& hooks) { g_hooks = hooks; }

// Without a hook the window of the default data provider stands in; the result is null when there
// is no provider either.
CWnd* GetHookedActiveFrame() {
  if (g_hooks.activeFrame) return g_hooks.activeFrame();
  CDataProvider* pProvider = GetDataProvider(nullptr);
  return pProvider ? pProvider->GetProviderWindow() : nullptr;
}

StockRecord* GetHookedCurrentStock() { return g_hooks.currentStock ? g_hooks.currentStock() : nullptr; }

// FALSE without a hook, so PreTranslateMessage then gives the key its normal handling.
BOOL OfferKeyToKeyboardWizard(CWnd* pDialog, const MSG* pMsg) {
  return g_hooks.keyboardWizard && g_hooks.keyboardWizard(pDialog, pMsg);
}

CWnd* CDlgSelectStock::GetTargetFrame() { return GetHookedActiveFrame(); }

CWnd* CDlgSelectStock::GetTargetView() { return g_hooks.currentView ? g_hooks.currentView() : nullptr; }

CDataProvider* CDlgSelectStock::GetTargetProvider() { return GetDataProvider(nullptr); }

StockRecord* CDlgSelectStock::GetCurrentStock() { return g_hooks.currentStock ? g_hooks.currentStock() : nullptr; }

// ---- Opening ---------------------------------------------------------------------------------

BOOL CDlgSelectStock::OnInitDialog() {
  // The base call has to come first: it leads to DoDataExchange, which attaches the controls used
  // below.
  CQevBaseDialog::OnInitDialog();
  CRect groups;
  // The tree takes over the place of the group list. GetWindowRect answers in screen coordinates
  // while MoveWindow expects the dialog's client coordinates, hence the conversion.
  m_listGroups.GetWindowRect(&groups);
  ScreenToClient(&groups);
  m_tree.MoveWindow(&groups);
  m_tree.ShowWindow(SW_HIDE);
  if (m_flags & SELECT_SEVERAL) m_listStocks.ModifyStyle(LVS_SINGLESEL, 0);
  FitListColumn(m_listGroups);
  FitListColumn(m_listStocks);

  m_listGroups.SetStyleType(4);
  if (m_flags & SELECT_DATA_SET)
    m_listStocks.ShowWindow(SW_HIDE);
  else
    m_listStocks.SetStyleType(2);

  CString strCaption;
  strCaption.Format((m_flags & SELECT_OVERLAY) ? TEXT_CAPTION_OVERLAY : TEXT_CAPTION_SELECT,
                    GetMarketGroupWord(m_marketFilter));
  SetWindowText(strCaption);

  // The sections of block.def become the tree's categories. This precedes the tabs because
  // OnTabChange may select and list the tree's first block; under another filter the tree stays
  // empty.
  if (IsStockFilter()) {
    m_categories.RemoveAll();
    CPublicData::ReadSectionKeys(nullptr, m_categories, GetPathOfType(PATH_BLOCK, 0) + "block.def", "");
    FillBlockTree();
  }

  // A data set needs page parameters to write to. Without them the ordinary tabs are built, and
  // OnTabSelChange tests the same two conditions to stay in step.
  if ((m_flags & SELECT_DATA_SET) && m_pPageParams) {
    CWordArray excluded;
    if (m_pPageParams->type != 0x110) {
      excluded.Add(0x1100);
      excluded.Add(0x1200);
    }
    // Only the third hex digit of the selector decides which groups are offered: 0x0315 gives
    // 0x300, the user blocks.
    const int nKind = m_pPageParams->selector & 0xF00;
    auto addTab = [&](LPCSTR text) { m_tab.InsertItem(0, text); };
    switch (nKind) {
      case 0x100:
      case 0x400:
        addTab(TEXT_SYSTEM_CLASSES);
        FillMarketList(&excluded);
        break;
      case 0x200:
        addTab(TEXT_SYSTEM_BLOCKS);
        m_listGroups.SetStyleType(8);
        GetPublicData()->GetBlockList(BLOCK_LIST_SYSTEM, nullptr, &m_listGroups, "");
        break;
      case 0x300:
        addTab(TEXT_USER_BLOCKS);
        m_listGroups.SetStyleType(8);
        GetPublicData()->GetBlockList(BLOCK_LIST_USER, nullptr, &m_listGroups, "");
        break;
      case 0x800:
      case 0x900: {
        addTab(nKind == 0x800 ? TEXT_USER_BLOCKS "/" TEXT_SYSTEM_BLOCKS : TEXT_ALL_CLASSES);
        m_listGroups.SetStyleType(8);
        if (nKind == 0x900) FillMarketList(&excluded);
        CStringArray names;
        GetPublicData()->GetBlockList(BLOCK_LIST_SYSTEM, &names, nullptr, "");
        GetPublicData()->GetBlockList(BLOCK_LIST_USER, &names, nullptr, "");
        // Blocks carry data 0 while the sub-types from FillMarketList carry their type.
        // OnListNotify tells the two apart by this when both share the list.
        for (INT_PTR i = 0; i < names.GetSize(); ++i) AddGroup(m_listGroups, names[i], 0);
        break;
      }
      default:
        break;
    }
    SelectListRow(m_listGroups, 0);
  } else {
    m_tab.InsertItem(0, TEXT_SYSTEM_CLASSES);
    m_tab.InsertItem(1, TEXT_SYSTEM_BLOCKS);
    m_tab.InsertItem(2, TEXT_USER_BLOCKS);
    if ((m_flags & SELECT_OVERLAY) && IsStockFilter()) {
      m_tab.InsertItem(3, TEXT_OVERLAY_INDEX);
      m_tab.SetCurSel(3);
    } else {
      m_tab.SetCurSel(0);
    }
    // SetCurSel sends no TCN_SELCHANGE, so the first tab's content has to be filled by a direct
    // call.
    OnTabChange();
  }
  LayOut();
  EnableOK();
  return TRUE;
}

// Reads the tree's own visible bit. IsWindowVisible would also depend on the dialog, which is
// still hidden during OnInitDialog.
BOOL CDlgSelectStock::TreeShown() const { return m_tree.GetSafeHwnd() && (m_tree.GetStyle() & WS_VISIBLE); }

// The tree and the group list lie on the same rectangle, so showing one must hide the other.
void CDlgSelectStock::ShowTree(BOOL bShow) {
  m_tree.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  m_listGroups.ShowWindow(bShow ? SW_HIDE : SW_SHOW);
}

void CDlgSelectStock::FillMarketList(const CWordArray* pExcluded) {
  // Held until the function returns, so the whole walk over the markets runs under the lock.
  CStockListLock lock;
  for (MarketInfo* pMarket : GetAllMarketInfos()) {
    const WORD wTable = pMarket->GetTableType();
    if (wTable == 0x1400 || wTable >= 0xF000) continue;
    if (m_marketFilter != 0 && !IsSameMarket(m_marketFilter, wTable)) continue;
    // The count is also checked against MARKET_MAX_SUBTYPES, so a larger count cannot lead past
    // the array. A filter of 0 above lets all markets through.
    for (int i = 0; i < pMarket->m_nSubTypeCount && i < MARKET_MAX_SUBTYPES; ++i) {
      const MarketSubType& sub = pMarket->m_SubTypes[i];
      const CString strName = SubTypeDisplayName(*pMarket, i);
      // A sub-type is offered when it is named and holds securities (the first sub-type of a
      // market starts at index 0, so the start index says nothing).
      if (strName.IsEmpty() || sub.m_nStockCount <= 0 || Excluded(pExcluded, sub.m_wType)) continue;
      AddGroup(m_listGroups, strName, sub.m_wType);
    }
  }
}

void CDlgSelectStock::FillBlockTree() {
  // Created once and shared by all dialogs. The tree does not own its normal image list, so the
  // list must outlive it, which the static storage ensures.
  static CImageList s_images;
  if (!s_images.GetSafeHandle()) s_images.Create(28601, 16, 0, RGB(0, 128, 128));
  m_tree.SetImageList(&s_images, TVSIL_NORMAL);
  m_tree.DeleteAllItems();
  const CString strFile = GetPathOfType(PATH_BLOCK, 0) + "block.def";
  for (INT_PTR c = 0; c < m_categories.GetSize(); ++c) {
    if (m_categories[c].IsEmpty()) continue;
    HTREEITEM hRoot = m_tree.InsertItem(m_categories[c], kGroupImage, kGroupImage);
    CStringArray keys;
    CPublicData::ReadSectionKeys(m_categories[c], keys, strFile, "");
    for (INT_PTR k = 0; k < keys.GetSize(); ++k)
      if (!keys[k].IsEmpty()) m_tree.InsertItem(keys[k], kGroupImage, kGroupImage, hRoot);
  }
  // Expanding waits until the children are in, because an item without children cannot be
  // expanded.
  for (HTREEITEM h = m_tree.GetRootItem(); h; h = m_tree.GetNextSiblingItem(h)) m_tree.Expand(h, TVE_EXPAND);
}

// A selection mark of -1 means none. OK needs a mark in at least one of the two lists, so this is
// called again whenever their content or selection changes here.
void CDlgSelectStock::EnableOK() {
  CWnd* pOK = GetDlgItem(IDOK);
  if (!pOK) return;
  const BOOL bGroup = m_listGroups.GetSafeHwnd() && m_listGroups.GetSelectionMark() != -1;
  const BOOL bStock = m_listStocks.GetSafeHwnd() && m_listStocks.GetSelectionMark() != -1;
  pOK->EnableWindow(bGroup || bStock);
}

// ---- Tabs and lists --------------------------------------------------------------------------

void CDlgSelectStock::OnTabSelChange(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // A data set has a single tab filled by OnInitDialog; OnTabChange would clear it and load the
  // ordinary groups instead.
  if (!(m_flags & SELECT_DATA_SET) || !m_pPageParams) OnTabChange();
}

void CDlgSelectStock::OnTabChange() {
  m_listGroups.DeleteAllItems();
  m_listStocks.DeleteAllItems();
  switch (m_tab.GetCurSel()) {
    case 1: {
      ShowTree(TRUE);
      HTREEITEM hFirst = m_tree.GetRootItem();
      if (hFirst) {
        m_tree.Expand(hFirst, TVE_EXPAND);
        if (HTREEITEM hBlock = m_tree.GetChildItem(hFirst)) {
          // A selection made by code reaches OnTreeSelChanged with neither the mouse nor the
          // keyboard action and is ignored there, so the block is listed by hand below.
          m_tree.SelectItem(hBlock);
          const CString strName = m_tree.GetItemText(hBlock);
          if (IsStockFilter() && !strName.IsEmpty()) ListBlock(strName);
        }
      }
      m_tree.SetFocus();
      EnableOK();
      return;
    }
    case 2:
      ShowTree(FALSE);
      // User blocks use style type 4, as the market classes do; OnListNotify looks at the current
      // tab to know which of them a report is about.
      m_listGroups.SetStyleType(4);
      GetPublicData()->GetBlockList(BLOCK_LIST_USER, nullptr, &m_listGroups, "");
      break;
    case 3:
      ShowTree(FALSE);
      m_listGroups.SetStyleType(8);
      // OnListNotify recognises this row by its text, so both places must use the same constant.
      AddGroup(m_listGroups, TEXT_OVERLAY_INDEX, 0);
      break;
    default:
      ShowTree(FALSE);
      m_listGroups.SetStyleType(4);
      FillMarketList(nullptr);
      break;
  }
  SelectListRow(m_listGroups, 0);
  EnableOK();
}

// Adds one row whose item data is the record pointer itself, so the record must live as long as
// the row. A null record is skipped; a nameless one shows its code if asked, otherwise a blank
// row.
void CDlgSelectStock::ListStock(StockRecord* pStock, BOOL bCodeWhenNameless) {
  if (!pStock) return;
  CString strText = pStock->GetName();
  if (strText.IsEmpty() && bCodeWhenNameless) strText = StockCodeText(pStock->m_Key);
  m_listStocks.InsertItem(LVIF_TEXT | LVIF_PARAM, m_listStocks.GetItemCount(), strText, 0, 0, 0, LPARAM(pStock));
}

void CDlgSelectStock::ListBlock(const CString& strName) {
  m_listStocks.DeleteAllItems();
  CPtrArray stocks;
  GetPublicData()->ReadBlockFile(&stocks, strName, FALSE, nullptr, nullptr, nullptr);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) ListStock(static_cast<StockRecord*>(stocks[i]), FALSE);
}

// wParam comes in three forms: a double-click message, the plain value 2 with a record in lParam,
// or a kind in the low word with the row's data in the high word and a CString pointer in lParam.
// The kinds 2, 4 and 8 match the style types set on the lists.
LRESULT CDlgSelectStock::OnListNotify(WPARAM wParam, LPARAM lParam) {
  EnableOK();
  if (wParam == WM_LBUTTONDBLCLK) {
    if (m_flags & SELECT_DATA_SET) EndDialog(IDOK);
    return 0;
  }
  // This must be settled before lParam is read as a CString below, since here it is a StockRecord.
  // The dialog stays open for overlay and show requests, so several securities can be sent in
  // turn.
  if (wParam == 2) {
    DeliverChoice(reinterpret_cast<StockRecord*>(lParam));
    return 0;
  }
  const WORD wKind = LOWORD(wParam);
  const WORD wData = HIWORD(wParam);
  const CString strText = lParam ? *reinterpret_cast<const CString*>(lParam) : CString();
  if (wKind == 4) {
    if (m_flags & SELECT_DATA_SET) {
      if (m_pPageParams) m_pPageParams->stock.m_wMarketType = wData;
    } else if (m_tab.GetCurSel() == 2) {
      ListBlock(strText);
      SelectListRow(m_listStocks, 0);
    } else {
      m_listStocks.DeleteAllItems();
      CPtrArray stocks;
      ExpandSubType(GetTargetProvider(), wData, stocks);
      // Records without a name are listed by code here, unlike those of a block.
      for (INT_PTR i = 0; i < stocks.GetSize(); ++i) ListStock(static_cast<StockRecord*>(stocks[i]), TRUE);
      SelectListRow(m_listStocks, 0);
    }
  } else if (wKind == 8) {
    if ((m_flags & SELECT_OVERLAY) && strText == TEXT_OVERLAY_INDEX) {
      m_listStocks.DeleteAllItems();
      for (LPCSTR pszCode : {"1A0001", "2A01  "})
        if (StockRecord* pIndex = FindStock(pszCode, 0, FIND_BY_CODE | FIND_NO_DEFAULT, TRUE)) ListStock(pIndex, FALSE);
      // The index of the current security's exchange comes preselected.
      const StockRecord* pCurrent = GetCurrentStock();
      // Clearing the low hex digit reduces a type to its market: 0x1101 becomes 0x1100 and selects
      // 1A0001. The listed code is trimmed before comparing because the second index is looked up
      // as "2A01" padded to six characters. With no current security nothing is preselected.
      const WORD wMarket = pCurrent ? WORD(pCurrent->m_Key.m_wMarketType & 0xFFF0) : 0;
      LPCSTR pszWanted = wMarket == 0x1100 ? "1A0001" : wMarket == 0x1200 ? "2A01" : nullptr;
      for (int i = 0; pszWanted && i < m_listStocks.GetItemCount(); ++i) {
        const auto* pIndex = reinterpret_cast<const StockRecord*>(m_listStocks.GetItemData(i));
        if (StockCodeText(pIndex->m_Key).Trim() == pszWanted) SelectListRow(m_listStocks, i);
      }
    } else if (!(m_flags & SELECT_DATA_SET)) {
      ListBlock(strText);
    } else if (m_pPageParams) {
      if (wData != 0) {
        // A market sub-type listed beside the blocks: the data set is that sub-type.
        m_pPageParams->stock.m_wMarketType = wData;
      } else {
        // A block is identified by its name, so the name is stored along with the one type that
        // stands for all blocks.
        m_pPageParams->SetName(strText);
        m_pPageParams->stock.m_wMarketType = kBlockDataSet;
      }
    }
  }
  EnableOK();
  return 0;
}

void CDlgSelectStock::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* pTree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
  // Only the user's own selections count; those made while filling or switching tabs are handled
  // where they are made.
  if (pTree->action != TVC_BYMOUSE && pTree->action != TVC_BYKEYBOARD) return;
  m_listStocks.DeleteAllItems();
  HTREEITEM hItem = m_tree.GetSelectedItem();
  if (!hItem) {
    CRect rect;
    m_tree.GetWindowRect(&rect);
    ScreenToClient(&rect);
    m_tree.MoveWindow(&rect);
    return;
  }
  // An item with children is a category: it is expanded, and the list of securities stays empty.
  if (!m_tree.ItemHasChildren(hItem)) ListBlock(m_tree.GetItemText(hItem));
  m_tree.Expand(hItem, TVE_EXPAND);
  EnableOK();
}

// ---- Choices ---------------------------------------------------------------------------------

void CDlgSelectStock::DeliverChoice(StockRecord* pStock) {
  // The flags are tested in a fixed order and the first match alone acts: with both SELECT_SHOW
  // and SELECT_SEVERAL set, the security is shown and m_pResult is left untouched.
  if (m_flags & SELECT_OVERLAY) {
    CWnd* pView = GetTargetView();
    if (!pView || !pStock) return;
    OverlayRequest request;
    request.view = pView;
    request.stock = pStock;
    // The request lives on the stack. SendMessage waits for the view to finish, so the view may
    // use it during the call but must not keep its address.
    pView->SendMessage(kOverlayMessage, OVERLAY_REQUEST, reinterpret_cast<LPARAM>(&request));
  } else if (m_flags & SELECT_SHOW) {
    CWnd* pFrame = GetTargetFrame();
    if (!pFrame || !pStock) return;
    DragData record;
    record.SetData(&pStock->m_Key);
    pFrame->SendMessage(SelectDragMessage(), kShowStockCommand, reinterpret_cast<LPARAM>(&record));
  } else if (m_flags & SELECT_SEVERAL) {
    // The selected rows are the answer here and pStock is ignored. The array receives record
    // pointers, not copies, and loses what it held before.
    if (!m_pResult) return;
    m_pResult->RemoveAll();
    for (int i = 0; i < m_listStocks.GetItemCount(); ++i)
      if (m_listStocks.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)
        m_pResult->Add(reinterpret_cast<void*>(m_listStocks.GetItemData(i)));
  } else if (m_flags & SELECT_PICK_ONE) {
    if (!pStock) return;
    if (m_pPageParams) m_pPageParams->stock = pStock->m_Key;
    EndDialog(IDOK);
  }
}

void CDlgSelectStock::OnOK() {
  const int nMark = m_listStocks.GetSafeHwnd() ? m_listStocks.GetSelectionMark() : -1;
  // A data set was already written by OnListNotify, so there is nothing to deliver. In the other
  // modes the marked row is delivered before the dialog closes.
  if (nMark != -1 && !(m_flags & SELECT_DATA_SET)) {
    DeliverChoice(reinterpret_cast<StockRecord*>(m_listStocks.GetItemData(nMark)));
  }
  EndDialog(IDOK);
}

BOOL CDlgSelectStock::PreTranslateMessage(MSG* pMsg) {
  // Typing a code or initials opens the keyboard wizard, whose answer closes the dialog.
  if (pMsg->message == WM_KEYDOWN && ::IsChild(m_hWnd, pMsg->hwnd) &&
      ::GetDlgCtrlID(pMsg->hwnd) != IDC_SELECT_TREE && OfferKeyToKeyboardWizard(this, pMsg))
    return TRUE;
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

// Takes a security handed over by message and treats it as the choice. The result is 0 without
// data, 1 without a target frame, and otherwise the frame's window handle.
LRESULT CDlgSelectStock::OnDragData(WPARAM, LPARAM lParam) {
  if (!lParam) return 0;
  CWnd* pFrame = GetTargetFrame();
  if (!pFrame) return 1;
  const auto* pRecord = reinterpret_cast<const DragData*>(lParam);
  StockRecord* pStock = FindStockByCodeText(&pRecord->stock);
  // A code that is not found falls back to the default security.
  if (!pStock) pStock = GetDefaultStock();
  // The array is filled directly because DeliverChoice would collect the rows selected in the list
  // instead of this security.
  if ((m_flags & SELECT_SEVERAL) && m_pResult) {
    m_pResult->RemoveAll();
    m_pResult->Add(pStock);
  } else {
    DeliverChoice(pStock);
  }
  if (GetSafeHwnd()) EndDialog(IDOK);
  return LRESULT(pFrame->GetSafeHwnd());
}

// ---- Layout ----------------------------------------------------------------------------------

void CDlgSelectStock::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  LayOut();
}

void CDlgSelectStock::LayOut() {
  CWnd* pOK = GetDlgItem(IDOK);
  CWnd* pCancel = GetDlgItem(IDCANCEL);
  // WM_SIZE can arrive before the controls are attached, so the layout waits until they exist.
  if (!pOK || !pCancel || !m_listGroups.GetSafeHwnd() || !m_tab.GetSafeHwnd()) return;
  // The designed sizes are measured once, before the first move. For a data set the group list is
  // widened below, and measuring again would take that width for the original.
  if (!m_bLaidOut) {
    CRect button, groups;
    pOK->GetWindowRect(&button);
    m_listGroups.GetWindowRect(&groups);
    m_nButtonHeight = button.Height();
    m_nButtonWidth = button.Width();
    m_nGroupsWidth = groups.Width();
    m_bLaidOut = TRUE;
  }
  CRect client;
  GetClientRect(&client);
  const int cx = client.Width();
  const int cy = client.Height();
  m_tab.MoveWindow(4, 2, cx - 4, m_nButtonHeight - 3);
  const int top = 2 + m_nButtonHeight;
  const int bottom = cy - m_nButtonHeight - 12;
  // With a button height of 23 and a client height of 300, the lists run from 25 to 265. At a
  // height of 50 the bottom would be 15, above the top, so the height is held at 0.
  const int height = std::max(0, bottom - top);
  const BOOL bStocksHidden = (m_flags & SELECT_DATA_SET) != 0;
  const int groupsWidth = bStocksHidden ? cx - 8 : m_nGroupsWidth;
  m_listGroups.MoveWindow(6, top, groupsWidth, height);
  m_tree.MoveWindow(6, top, groupsWidth, height);
  const int stocksLeft = m_nGroupsWidth + 10;
  m_listStocks.MoveWindow(stocksLeft, top, std::max(0, cx - 6 - stocksLeft), height);
  FitListColumn(m_listGroups);
  FitListColumn(m_listStocks);
  const int buttonTop = cy - m_nButtonHeight - 6;
  // For a client width of 400 and buttons 75 wide, Cancel starts at 319 and OK at 238, which
  // leaves 6 pixels between them.
  pCancel->MoveWindow(cx - 6 - m_nButtonWidth, buttonTop, m_nButtonWidth, m_nButtonHeight);
  pOK->MoveWindow(cx - 6 - 2 * m_nButtonWidth - 6, buttonTop, m_nButtonWidth, m_nButtonHeight);
}
