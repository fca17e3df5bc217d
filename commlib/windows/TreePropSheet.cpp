/*
 * Turns a property sheet into one that is steered by a tree on its left. The tab control stays,
 * hidden, as the source of titles, images and page indexes; FillPageTree splits each title at "::"
 * into tree levels and stores the page index as item data. A selection in the tree passes through
 * OnTreeSelChanging, which switches or hides the page and can be refused by it, and then through
 * OnTreeSelChanged, which renews the caption. In the other direction, page messages reach the
 * sheet first and the tree is synchronized after them. m_bSelectionGuard keeps the two directions
 * from triggering each other.
 */
#include "commlib/windows/TreePropSheet.h"

#include <vector>

#include "commlib/windows/SheetPageFrame.h"

namespace {

constexpr DWORD kFrameStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_TRACKSELECT | TVS_SHOWSELALWAYS;
constexpr UINT kMeasureTabId = 0x1234;
constexpr int kTreeGap = 5;
constexpr int kTreeExtraHeight = 28;
// Item data of a tree node that stands for no page. Cast to int it is -1, which fails the page
// range checks, so selecting such a node hides the current page and FindTreeItemOfPage never
// returns it.
constexpr DWORD_PTR kGroupingItem = static_cast<DWORD_PTR>(-1);

// The characters of a GBK text, so that a trail byte is never read as a backslash or colon.
std::vector<CString> Characters(const CString& text) {
  std::vector<CString> chars;
  for (int i = 0; i < text.GetLength();) {
    // A lead byte at the very end of the text has no partner and counts as a single character, so
    // Mid never asks for more than is there.
    int n = ::IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.GetLength() ? 2 : 1;
    chars.push_back(text.Mid(i, n));
    i += n;
  }
  return chars;
}

CString Join(const std::vector<CString>& chars, size_t from, size_t to) {
  CString s;
  for (size_t i = from; i < to && i < chars.size(); ++i) s += chars[i];
  return s;
}

// Replaces every occurrence of a sequence of single-byte characters, character by character.
CString ReplaceChars(const CString& text, const char* from, const char* to) {
  std::vector<CString> chars = Characters(text);
  size_t len = strlen(from);
  CString out;
  for (size_t i = 0; i < chars.size();) {
    bool match = i + len <= chars.size();
    // The length test keeps the first byte of a double-byte character from matching a single-byte
    // one.
    for (size_t k = 0; match && k < len; ++k) match = chars[i + k].GetLength() == 1 && chars[i + k][0] == from[k];
    if (match) {
      out += to;
      i += len;
    } else {
      out += chars[i++];
    }
  }
  return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CTreePropSheet, CKPPropertySheetBase)

BEGIN_MESSAGE_MAP(CTreePropSheet, CKPPropertySheetBase)
ON_WM_DESTROY()
ON_MESSAGE(PSM_SETCURSEL, OnSetCurSel)
ON_MESSAGE(PSM_SETCURSELID, OnSetCurSel)
ON_MESSAGE(PSM_ADDPAGE, OnAddRemovePage)
ON_MESSAGE(PSM_REMOVEPAGE, OnAddRemovePage)
ON_MESSAGE(PSM_ISDIALOGMESSAGE, OnIsDialogMessage)
ON_NOTIFY(TVN_SELCHANGINGA, TREESHEET_TREE_ID, OnTreeSelChanging)
ON_NOTIFY(TVN_SELCHANGINGW, TREESHEET_TREE_ID, OnTreeSelChanging)
ON_NOTIFY(TVN_SELCHANGEDA, TREESHEET_TREE_ID, OnTreeSelChanged)
ON_NOTIFY(TVN_SELCHANGEDW, TREESHEET_TREE_ID, OnTreeSelChanged)
END_MESSAGE_MAP()

CTreePropSheet::CTreePropSheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CKPPropertySheetBase(pszCaption, pParentWnd, iSelectPage) {}

// After OnDestroy both pointers are null and these deletes do nothing; they count only when
// OnDestroy has not run.
CTreePropSheet::~CTreePropSheet() {
  delete m_pPageTree;
  delete m_pPageFrame;
}

// Refused once the window exists, because OnInitDialog builds the layout a single time from these
// settings. Switching the mode off leaves the caption and image settings as they were.
BOOL CTreePropSheet::SetTreeMode(BOOL bTreeMode, BOOL bPageCaption, BOOL bTreeImages) {
  if (m_hWnd) return FALSE;
  m_bTreeMode = bTreeMode;
  if (bTreeMode) {
    m_bPageCaption = bPageCaption;
    m_bTreeImages = bTreeImages;
  }
  return TRUE;
}

BOOL CTreePropSheet::SetTreeWidth(int nWidth) {
  if (m_hWnd) return FALSE;
  m_nTreeWidth = nWidth;
  return TRUE;
}

// Create duplicates the list, so the caller keeps ownership of its own. Null just clears the
// images. OnInitDialog hands the copy to the tab control, so a later call does not pass the new
// list on.
void CTreePropSheet::SetTabImages(CImageList* pImages) {
  m_tabImages.DeleteImageList();
  if (pImages && pImages->GetSafeHandle()) m_tabImages.Create(pImages);
}

CString CTreePropSheet::FormatEmptyPageText(LPCSTR lpszFormat, LPCSTR lpszTitle) {
  CString text;
  if (lpszFormat && *lpszFormat) text.Format(lpszFormat, lpszTitle ? lpszTitle : "");
  return text;
}

CTreeCtrl* CTreePropSheet::NewPageTree() { return new CTreeCtrl; }
CSheetPageFrame* CTreePropSheet::NewPageFrame() { return new CThemedPageFrame; }

// ---- Set-up ----

BOOL CTreePropSheet::OnInitDialog() {
  if (!m_bTreeMode) return CKPPropertySheetBase::OnInitDialog();

  // Has to precede the base call, in which the tab control gets its style. With a single row of
  // tabs the page area does not depend on how many pages there are.
  EnableStackedTabs(FALSE);
  int cx = 16, cy = 16;
  // Tree images take the size of the default images, or 16 by 16 when no such list is set.
  if (m_pDefaultImages && m_pDefaultImages->GetSafeHandle()) {
    cx = cy = 0;
    if (m_pDefaultImages->GetImageCount() > 0) ImageList_GetIconSize(m_pDefaultImages->GetSafeHandle(), &cx, &cy);
  }
  m_treeImages.DeleteImageList();
  m_treeImages.Create(cx, cy, ILC_COLOR32 | ILC_MASK, 0, 1);

  BOOL bResult = CKPPropertySheetBase::OnInitDialog();

  CTabCtrl* pTab = GetTabControl();
  if (!pTab || !pTab->m_hWnd || !::IsWindow(pTab->m_hWnd)) return bResult;
  if (m_tabImages.GetSafeHandle()) pTab->SetImageList(&m_tabImages);
  // Hidden and disabled, the tab control can take neither clicks nor focus, but it must stay
  // alive: FillPageTree and RefreshPageCaption read its items and images.
  pTab->ShowWindow(SW_HIDE);
  pTab->EnableWindow(FALSE);
  CRect frameRect;
  // Taken in client coordinates before the sheet grows. The frame is created here and shifted
  // later with the other children, while the tree takes over this original place.
  pTab->GetWindowRect(&frameRect);
  ScreenToClient(&frameRect);

  m_pPageFrame = NewPageFrame();
  if (!m_pPageFrame || !m_pPageFrame->CreateFrameWindow(kFrameStyle, frameRect, this, TREESHEET_FRAME_ID))
    AfxThrowResourceException();
  m_pPageFrame->SetCaptionShown(m_bPageCaption);
  CWnd* pFrameWnd = m_pPageFrame->FrameWindow();

  // Room for the tree on the left: the sheet grows, everything in it moves right.
  CRect sheet;
  GetWindowRect(&sheet);
  SetWindowPos(nullptr, 0, 0, sheet.Width() + m_nTreeWidth, sheet.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!(GetStyle() & WS_CHILD)) CenterWindow();
  // The list is gathered once, after the frame was created and before the tree and the measuring
  // control exist. Both moves therefore shift the frame and leave the tree alone, whose rectangle
  // is adjusted separately.
  std::vector<HWND> children;
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) children.push_back(h);
  auto moveChildren = [&](int dx, int dy) {
    for (HWND h : children) {
      CRect rc;
      ::GetWindowRect(h, &rc);
      ScreenToClient(&rc);
      ::SetWindowPos(h, nullptr, rc.left + dx, rc.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  };
  moveChildren(m_nTreeWidth, 0);
  CRect treeRect = frameRect;
  // With a tree width of 150 the tree is 145 wide and the frame starts 150 to the right of its old
  // place, which leaves the gap of 5.
  treeRect.right = treeRect.left + m_nTreeWidth - kTreeGap;

  // The caption band is as high as a tab row.
  int nBand = 0;
  // A temporary tab control with one empty item supplies the height of a tab row. If it cannot be
  // created or measured, nBand stays 0 and nothing is cut off below.
  HWND hMeasure = ::CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, frameRect.left,
                                   frameRect.top, frameRect.Width(), frameRect.Height(), m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kMeasureTabId)), nullptr, nullptr);
  if (hMeasure) {
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>("");
    ::SendMessage(hMeasure, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    CRect rc;
    if (::SendMessage(hMeasure, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc))) nBand = rc.Height();
    ::DestroyWindow(hMeasure);
  }
  m_pPageFrame->SetCaptionBandHeight(nBand);

  if (!m_bPageCaption && pFrameWnd) {
    // Without the band the tab row's strip goes: the frame starts lower, then everything
    // moves up and the sheet gets shorter by as much.
    CRect rc;
    pFrameWnd->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // With a band of 21 the frame's top goes down by 21 while its bottom stays. The move that
    // follows lifts all children by 21, so the frame ends at its old top and is 21 shorter.
    pFrameWnd->SetWindowPos(nullptr, rc.left, rc.top + nBand, rc.Width(), rc.Height() - nBand,
                            SWP_NOZORDER | SWP_NOACTIVATE);
    moveChildren(0, -nBand);
    treeRect.bottom -= nBand;
    GetWindowRect(&sheet);
    // A child sheet moves in its parent's client area; a popup (owned or not) on the screen.
    if ((GetStyle() & WS_CHILD) && GetParent()) GetParent()->ScreenToClient(&sheet);
    // The loss is split between top and bottom so that the sheet stays centred: of 21, the top
    // gives 10 and the bottom 11.
    sheet.top += nBand / 2;
    sheet.bottom -= nBand - nBand / 2;
    MoveWindow(&sheet);
  }

  // The tree reaches below the lower edge of the frame by this amount.
  treeRect.bottom += kTreeExtraHeight;
  m_pPageTree = NewPageTree();
  if (!m_pPageTree || !m_pPageTree->CreateEx(WS_EX_NOPARENTNOTIFY, kTreeStyle, treeRect, this, TREESHEET_TREE_ID))
    AfxThrowResourceException();
  // A new control does not take over its parent's font, so the sheet's font is passed on.
  m_pPageTree->SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
  if (m_bTreeImages) {
    m_pPageTree->SetImageList(&m_treeImages, TVSIL_NORMAL);
    m_pPageTree->SetImageList(&m_treeImages, TVSIL_STATE);
  }
  // The items must exist before the synchronizing call, which looks up the active page among them.
  FillPageTree();
  if (pTab->GetCurSel() >= 0) SyncTreeWithActivePage();
  SetDlgItemText(IDOK, "\xC8\xB7\xB6\xA8");      // 确定
  SetDlgItemText(IDCANCEL, "\xC8\xA1\xCF\xFB");  // 取消
  return bResult;
}

// Both windows are destroyed before their objects are deleted. Setting the pointers to null
// afterwards keeps the destructor from deleting twice and lets the methods that test them return
// early.
void CTreePropSheet::OnDestroy() {
  CKPPropertySheetBase::OnDestroy();
  if (m_pPageTree) {
    if (m_pPageTree->m_hWnd) m_pPageTree->DestroyWindow();
    delete m_pPageTree;
    m_pPageTree = nullptr;
  }
  if (m_pPageFrame) {
    if (CWnd* pWnd = m_pPageFrame->FrameWindow(); pWnd && pWnd->m_hWnd) pWnd->DestroyWindow();
    delete m_pPageFrame;
    m_pPageFrame = nullptr;
  }
  m_treeImages.DeleteImageList();
}

// ---- The tree ----

CString CTreePropSheet::SplitTitlePath(CString& strPath) {
  std::vector<CString> chars = Characters(strPath);
  size_t sep = chars.size();
  int backslashes = 0;
  for (size_t i = 0; i + 1 < chars.size(); ++i) {
    bool colon = chars[i] == ":" && chars[i + 1] == ":";
    // A separator counts only after an even number of backslashes. "A\::B" is one level named
    // "A::B", while in "A\\::B" the backslash itself is escaped, so the levels are "A\" and "B".
    if (colon && backslashes % 2 == 0) {
      sep = i;
      break;
    }
    backslashes = chars[i] == "\\" ? backslashes + 1 : 0;
  }
  CString segment = Join(chars, 0, sep);
  strPath = sep < chars.size() ? Join(chars, sep + 2, chars.size()) : CString();
  // The escaped separators are resolved before the doubled backslashes; in the other order, a pair
  // reduced to one backslash could combine with colons behind it.
  segment = ReplaceChars(segment, "\\::", "::");
  return ReplaceChars(segment, "\\\\", "\\");
}

// Walks down one level per call, reusing a sibling with the same text, so "Net::Proxy" and
// "Net::Mail" share the node "Net". Returns the item of the last level, or null when an insertion
// fails.
HTREEITEM CTreePropSheet::InsertPagePath(LPCSTR lpszPath, HTREEITEM hParent) {
  CString strRest = lpszPath ? lpszPath : "";
  CString strSegment = SplitTitlePath(strRest);
  CTreeCtrl& tree = *m_pPageTree;
  HTREEITEM hItem = nullptr;
  for (HTREEITEM h = hParent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(hParent); h;
       h = tree.GetNextSiblingItem(h))
    if (strcmp(tree.GetItemText(h), strSegment) == 0) {
      hItem = h;
      break;
    }
  if (!hItem) {
    hItem = tree.InsertItem(strSegment, hParent, TVI_LAST);
    if (!hItem) return nullptr;
    // Each new node starts as a grouping item; FillPageTree then overwrites the data of the last
    // level with the page index.
    tree.SetItemData(hItem, kGroupingItem);
    int count = m_treeImages.GetSafeHandle() ? m_treeImages.GetImageCount() : 0;
    // The default images are the last two in the list, the first for the normal and the second for
    // the selected state. With three tab images and both defaults, these are 3 and 4.
    if (!strRest.IsEmpty() && m_bTreeImages && m_pDefaultImages && count >= 2)
      tree.SetItemImage(hItem, count - 2, count - 1);
  }
  return strRest.IsEmpty() ? hItem : InsertPagePath(strRest, hItem);
}

// Rebuilds the images and items from the tab control. The selection is lost with the old items, so
// callers synchronize the tree afterwards.
void CTreePropSheet::FillPageTree() {
  if (!m_hWnd || !m_pPageTree || !m_pPageTree->m_hWnd) return;
  m_pPageTree->DeleteAllItems();
  CTabCtrl* pTab = GetTabControl();
  if (!pTab || !pTab->m_hWnd || !::IsWindow(pTab->m_hWnd)) return;
  if (m_bTreeImages && m_treeImages.GetSafeHandle()) {
    m_treeImages.DeleteAllImages();
    // Tab images go in first so that image i belongs to page i; the two defaults must follow them.
    // Add copies the picture, so each extracted icon is destroyed at once.
    if (CImageList* pTabImages = pTab->GetImageList(); pTabImages && pTabImages->GetSafeHandle())
      for (int i = 0; i < pTabImages->GetImageCount(); ++i)
        if (HICON hIcon = pTabImages->ExtractIcon(i)) {
          m_treeImages.Add(hIcon);
          ::DestroyIcon(hIcon);
        }
    if (m_pDefaultImages && m_pDefaultImages->GetSafeHandle())
      for (int i : {0, 1})
        if (HICON hIcon = m_pDefaultImages->ExtractIcon(i)) {
          m_treeImages.Add(hIcon);
          ::DestroyIcon(hIcon);
        }
  }
  for (int i = 0; i < pTab->GetItemCount(); ++i) {
    char text[261] = "";
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text - 1;
    pTab->GetItem(i, &item);
    HTREEITEM hItem = InsertPagePath(text, TVI_ROOT);
    if (!hItem) continue;
    // A title can also name a node that earlier titles created as a grouping item; it becomes a
    // page item here.
    m_pPageTree->SetItemData(hItem, static_cast<DWORD_PTR>(i));
    if (m_bTreeImages) m_pPageTree->SetItemImage(hItem, i, i);
  }
}

// Searches depth first through hStart, its following siblings and everything beneath them. The
// range check also rejects -1, which would otherwise match the grouping items.
HTREEITEM CTreePropSheet::FindTreeItemOfPage(int nPage, HTREEITEM hStart) const {
  if (!m_pPageTree || !m_pPageTree->m_hWnd || nPage < 0 || nPage >= GetPageCount()) return nullptr;
  for (HTREEITEM h = hStart == TVI_ROOT ? m_pPageTree->GetRootItem() : hStart; h;
       h = m_pPageTree->GetNextSiblingItem(h)) {
    if (static_cast<int>(m_pPageTree->GetItemData(h)) == nPage) return h;
    if (HTREEITEM hChild = m_pPageTree->GetChildItem(h))
      if (HTREEITEM hFound = FindTreeItemOfPage(nPage, hChild)) return hFound;
  }
  return nullptr;
}

void CTreePropSheet::SyncTreeWithActivePage() {
  if (!m_pPageTree || !m_pPageTree->m_hWnd) return;
  HTREEITEM hItem = FindTreeItemOfPage(GetActiveIndex());
  if (!hItem) return;
  // SelectItem sends the selection notification straight back to this sheet; the guard stops it
  // from activating a page. The old value is restored, not cleared, since a caller may already
  // hold the guard.
  BOOL bOld = m_bSelectionGuard;
  m_bSelectionGuard = TRUE;
  m_pPageTree->SelectItem(hItem);
  m_bSelectionGuard = bOld;
}

// Follows the last child on every level: the item shown lowest in the fully expanded subtree, or
// hItem itself if it has no children.
HTREEITEM CTreePropSheet::DeepestLast(HTREEITEM hItem) const {
  while (HTREEITEM hChild = m_pPageTree->GetChildItem(hItem)) {
    hItem = hChild;
    while (HTREEITEM hNext = m_pPageTree->GetNextSiblingItem(hItem)) hItem = hNext;
  }
  return hItem;
}

// Moves in the order of a fully expanded tree: first child, then next sibling, then the next
// sibling of the nearest ancestor that has one. With A holding A1 and A2, followed by B, the order
// is A, A1, A2, B and then A again.
void CTreePropSheet::SelectNextTreePage() {
  if (!InTreeMode()) return;
  CTreeCtrl& tree = *m_pPageTree;
  HTREEITEM hSel = tree.GetSelectedItem(), hNext = nullptr;
  if (hSel) {
    hNext = tree.GetChildItem(hSel);
    for (HTREEITEM h = hSel; !hNext && h; h = tree.GetParentItem(h)) hNext = tree.GetNextSiblingItem(h);
  }
  if (!hNext) hNext = tree.GetRootItem();
  if (hNext) tree.SelectItem(hNext);
}

void CTreePropSheet::SelectPreviousTreePage() {
  if (!InTreeMode()) return;
  CTreeCtrl& tree = *m_pPageTree;
  HTREEITEM hSel = tree.GetSelectedItem(), hPrev = nullptr;
  if (hSel) {
    // The item before one with a previous sibling is the lowest one under that sibling, not the
    // sibling itself: from B back to A2, where A holds A1 and A2.
    if (HTREEITEM hSibling = tree.GetPrevSiblingItem(hSel))
      hPrev = DeepestLast(hSibling);
    else
      hPrev = tree.GetParentItem(hSel);
  }
  if (!hPrev) {
    HTREEITEM hLast = tree.GetRootItem();
    while (hLast && tree.GetNextSiblingItem(hLast)) hLast = tree.GetNextSiblingItem(hLast);
    if (hLast) hPrev = DeepestLast(hLast);
  }
  if (hPrev) tree.SelectItem(hPrev);
}

// ---- Pages ----

LRESULT CTreePropSheet::TellPage(CPropertyPage* pPage, UINT nCode) {
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = m_hWnd;
  notify.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
  notify.hdr.code = nCode;
  return pPage->SendMessage(WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}

// Hides the page for a grouping item while it stays the sheet's active page. FALSE means the page
// refused to lose activation, for example because its input is invalid.
BOOL CTreePropSheet::DeactivateCurrentPage() {
  CPropertyPage* pPage = GetActivePage();
  if (!pPage || !pPage->m_hWnd || !pPage->IsWindowVisible()) return TRUE;
  if (TellPage(pPage, PSN_KILLACTIVE) != 0) return FALSE;
  pPage->ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CTreePropSheet::ActivateTreePage(int nPage) {
  CPropertyPage* pPage = GetPage(nPage);
  // The current page hidden by a grouping item comes back without leaving anything.
  if (nPage == GetActiveIndex() && pPage && pPage->m_hWnd && !pPage->IsWindowVisible()) {
    if (TellPage(pPage, PSN_SETACTIVE) != 0) return FALSE;
    pPage->ShowWindow(SW_SHOW);
    return TRUE;
  }
  // Calls the default procedure directly, so the message map and OnSetCurSel are bypassed; the
  // tree is already in the middle of this selection change.
  return CPropertySheet::DefWindowProc(PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0) != 0;
}

void CTreePropSheet::OnTreeSelChanging(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  if (m_bSelectionGuard) return;
  m_bSelectionGuard = TRUE;
  auto* pTree = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  int nPage = static_cast<int>(pTree->itemNew.lParam);
  // Without TVIF_PARAM the lParam in the notification is not valid, and the index is read from the
  // item.
  if (!(pTree->itemNew.mask & TVIF_PARAM) && m_pPageTree)
    nPage = static_cast<int>(m_pPageTree->GetItemData(pTree->itemNew.hItem));
  BOOL bDone = nPage < 0 || nPage >= GetPageCount() ? DeactivateCurrentPage() : ActivateTreePage(nPage);
  // A nonzero result makes the tree keep its old selection, so tree and page stay in step when a
  // page refuses.
  if (!bDone) *pResult = 1;
  // Activating a page can take the focus away; it goes back to the tree so that the arrow keys
  // keep working there.
  if (m_pPageTree) m_pPageTree->SetFocus();
  m_bSelectionGuard = FALSE;
}

void CTreePropSheet::OnTreeSelChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  RefreshPageCaption();
}

void CTreePropSheet::RefreshPageCaption() {
  if (!m_pPageTree || !m_pPageFrame) return;
  CPropertyPage* pPage = GetActivePage();
  bool bShown = pPage && pPage->m_hWnd && pPage->IsWindowVisible();
  HTREEITEM hItem = m_pPageTree->GetSelectedItem();
  if (!hItem) return;
  CString strTitle = m_pPageTree->GetItemText(hItem);
  // The message appears in the empty frame, so it is set only while no page is visible.
  if (!bShown) m_pPageFrame->SetMessageText(FormatEmptyPageText(m_strEmptyPageMessage, strTitle));
  CTabCtrl* pTab = GetTabControl();
  if (!m_pPageFrame->IsCaptionShown() || !pTab || !pTab->m_hWnd) return;
  HICON hIcon = nullptr;
  if (m_bTreeImages) {
    int nImage = 0, nSelected = 0;
    if (m_pPageTree->GetItemImage(hItem, nImage, nSelected)) hIcon = m_treeImages.ExtractIcon(nImage);
  } else if (bShown && pTab->GetImageList() && pTab->GetImageList()->GetSafeHandle()) {
    // Without tree images the icon comes from the tab control, with the item data as index. This
    // holds only for a visible page, as a grouping item carries -1.
    hIcon = pTab->GetImageList()->ExtractIcon(static_cast<int>(m_pPageTree->GetItemData(hItem)));
  }
  m_pPageFrame->SetCaptionText(strTitle, hIcon);
  if (hIcon) ::DestroyIcon(hIcon);
}

// ---- Messages kept in step with the tree ----

LRESULT CTreePropSheet::OnSetCurSel(WPARAM, LPARAM) {
  // The sheet handles the message first, because the active index read afterwards must be the new
  // one.
  LRESULT result = Default();
  if (InTreeMode()) {
    SyncTreeWithActivePage();
    RefreshPageCaption();
  }
  return result;
}

LRESULT CTreePropSheet::OnAddRemovePage(WPARAM, LPARAM) {
  LRESULT result = Default();
  if (InTreeMode()) {
    // Adding or removing a page can shift the indexes of the others, so the stored item data is
    // renewed by a full rebuild.
    FillPageTree();
    SyncTreeWithActivePage();
  }
  return result;
}

// Handles Ctrl+Tab and Ctrl+Shift+Tab; GetKeyState is negative while a key is down. TRUE marks the
// key as used, so the sheet does not also switch pages in tab order.
BOOL CTreePropSheet::TreeKeys(const MSG* pMsg) {
  if (!pMsg || pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_TAB || ::GetKeyState(VK_CONTROL) >= 0) return FALSE;
  if (::GetKeyState(VK_SHIFT) < 0)
    SelectPreviousTreePage();
  else
    SelectNextTreePage();
  return TRUE;
}

LRESULT CTreePropSheet::OnIsDialogMessage(WPARAM, LPARAM lParam) {
  if (InTreeMode() && TreeKeys(reinterpret_cast<const MSG*>(lParam))) return TRUE;
  return Default();
}

// The same keys are caught here for messages that pass through MFC's message loop, and in
// OnIsDialogMessage for loops that ask the sheet by PSM_ISDIALOGMESSAGE.
BOOL CTreePropSheet::PreTranslateMessage(MSG* pMsg) {
  if (InTreeMode() && TreeKeys(pMsg)) return TRUE;
  return CKPPropertySheetBase::PreTranslateMessage(pMsg);
}
