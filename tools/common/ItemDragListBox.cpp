/*
 * Runs an owner-drawn list whose rows carry a DragListItem pointer as their item data and can be
 * dragged to a new place. The mode decides which clicks reach the parent, which is asked through
 * CItemDragListOwner if it implements it: a press away from the selected row in mode 2, a double
 * click in modes 1 and 3. A drop takes the row out and inserts it again with the same data, so the
 * owner can read the new order from the list.
 */
#include "tools/common/ItemDragListBox.h"

#include "chartlib/display/PublicData.h"

namespace {

// The frame of a selected drag-list row.
const COLORREF kSelectedFrameColour = RGB(0, 127, 250);

// The height of a row: the window's font's height and its external leading.
int DragRowHeight(CWnd* pWnd) {
  CClientDC dc(pWnd);
  CFont* pOld = nullptr;
  // A new DC has the system font, so the window's font has to be selected before measuring; pOld
  // stays null if the window has none.
  if (CFont* pFont = pWnd->GetFont()) pOld = dc.SelectObject(pFont);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  if (pOld) dc.SelectObject(pOld);
  return tm.tmHeight + tm.tmExternalLeading;
}

void FrameDragRow(CDC* pDC, const RECT& rc, COLORREF colour) {
  CBrush brush(colour);
  pDC->FrameRect(&rc, &brush);
}

}  // namespace

// ---- CItemDragListBox ----

BEGIN_MESSAGE_MAP(CItemDragListBox, CDragListBox)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CItemDragListOwner* CItemDragListBox::Owner() const { return dynamic_cast<CItemDragListOwner*>(GetParent()); }

void CItemDragListBox::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_cMode == 2) {
    const int nSel = GetCurSel();
    BOOL bOutside = TRUE;
    // ItemFromPoint names the nearest row even for a point outside, so bOutside has to be tested
    // too.
    const int nUnder = int(ItemFromPoint(point, bOutside));
    // The owner keeps what was edited on the row before another one takes its place.
    if (nSel >= 0 && (bOutside || nUnder != nSel))
      if (CItemDragListOwner* pOwner = Owner()) pOwner->OnDragListLeaving(this, nSel);
  }
  // The base class moves the selection, so the owner has to be told before this call.
  CDragListBox::OnLButtonDown(nFlags, point);
}

void CItemDragListBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CDragListBox::OnLButtonDblClk(nFlags, point);
  if (m_cMode != 1 && m_cMode != 3) return;
  if (CItemDragListOwner* pOwner = Owner()) pOwner->OnDragListChosen(this, "");
}

CItemDragListBox::~CItemDragListBox() {
  if (m_hWnd) DestroyWindow();
}

void CItemDragListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) { lpMIS->itemHeight = DragRowHeight(this); }

void CItemDragListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (lpDIS->itemData == 0 || lpDIS->itemData == DWORD_PTR(-1)) return;
  const auto* pItem = reinterpret_cast<const DragListItem*>(lpDIS->itemData);
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  CRect rc = lpDIS->rcItem;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  if (lpDIS->itemAction & ODA_DRAWENTIRE) pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_WINDOW));
  CRect rcText = rc;
  rcText.left += 2;
  if (m_cMode == 3) {
    CPublicData* pData = GetPublicData();
    if (pData && pData->m_pPictureList) pData->m_pPictureList->Draw(pDC, 12, rc.TopLeft(), ILD_TRANSPARENT);
    rcText.left += 18;
  }
  CFont* pOld = nullptr;
  if (CFont* pFont = GetFont()) pOld = pDC->SelectObject(pFont);
  const COLORREF crOld = pDC->SetTextColor(RGB(0, 0, 0));
  pDC->DrawText(pItem->text, &rcText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  pDC->SetTextColor(crOld);
  if (pOld) pDC->SelectObject(pOld);
  // A row that loses the selection gets a white frame over the blue one, as its background is
  // filled only on a full draw.
  if (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    if (lpDIS->itemState & ODS_SELECTED)
      FrameDragRow(pDC, rc, kSelectedFrameColour);
    else if (lpDIS->itemAction & ODA_SELECT)
      FrameDragRow(pDC, rc, RGB(255, 255, 255));
  }
  pDC->SetBkMode(nOldMode);
}

void CItemDragListBox::Dropped(int nSrcIndex, CPoint pt) {
  DrawInsert(-1);
  int nDest = ItemFromPt(pt, TRUE);
  // Dropped on itself or just below itself, the row would land where it is.
  if (nSrcIndex == -1 || nDest == -1 || nDest == nSrcIndex || nDest == nSrcIndex + 1) return;
  // An owner-drawn list without strings keeps its row data in the place of the text.
  const BOOL bStrings = (GetStyle() & LBS_HASSTRINGS) != 0;
  CString strText;
  if (bStrings) GetText(nSrcIndex, strText);
  const DWORD_PTR data = GetItemData(nSrcIndex);
  DeleteString(UINT(nSrcIndex));
  // Taking out the source moves later rows up by one: row 1 dropped on row 4 goes in at 3, just
  // before the old row 4.
  if (nSrcIndex < nDest) --nDest;
  if (bStrings) {
    nDest = InsertString(nDest, strText);
    SetItemData(nDest, data);
  } else {
    nDest = int(SendMessage(LB_INSERTSTRING, WPARAM(nDest), LPARAM(data)));
  }
  SetCurSel(nDest);
}
