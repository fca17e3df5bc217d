/*
 * Shows rows drawn from 256-byte records in the program's list font and catalogue colours, and
 * keeps a heap copy of each record behind its row. The row's item data is the address of that copy
 * and m_Records owns the same address, so adding and clearing must change both together. Drawing
 * reads the text straight from the copy, while the getters go through RecordOf. A double click
 * reports the selected row two windows up, then looks for an ancestor that collapses its list
 * pane.
 */
#include "reports/tables/ListBoxes.h"

#include <cstring>

#include "chartlib/display/PublicData.h"
#include "chartlib/display/PublicFonts.h"
#include "chartlib/views/PageView.h"
#include "core/base/RegisteredMessages.h"
#include "reports/tables/QevCoolTab.h"

namespace {

constexpr int kIndexRecordSize = CKPListBoxIndex::RECORD_SIZE;
constexpr int kIndexTextOffset = CKPListBoxIndex::TEXT_OFFSET;
// The code of a tab-change notice that a list sends for its owner.
constexpr int kListNoticeCode = -1;
// Catalogue colours of the lists: the background and the plain text.
constexpr short kListBackColour = 4;
constexpr short kListTextColour = 5;
const COLORREF kListSelectionColour = RGB(0, 0, 128);

COLORREF CatalogueColour(short nId, COLORREF fallback) {
  CPublicData* pData = GetPublicData();
  return pData ? pData->GetColorOf(nId, fallback) : fallback;
}

// The height of a row: the font's height and n times its external leading; the window's own
// font unless another is given.
int FontLineHeight(CWnd* pWnd, int nLeadingTimes, CFont* pFont = nullptr) {
  // A client DC does not start with the window's font, so the font is selected before measuring.
  // Height 16 with external leading 1 and nLeadingTimes 4 gives 16 + 4 * 1 = 20.
  CClientDC dc(pWnd);
  CFont* pOld = nullptr;
  if (!pFont) pFont = pWnd->GetFont();
  if (pFont) pOld = dc.SelectObject(pFont);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  if (pOld) dc.SelectObject(pOld);
  return tm.tmHeight + nLeadingTimes * tm.tmExternalLeading;
}

}  // namespace

// ---- CKPListBoxIndex ----

IMPLEMENT_DYNCREATE(CKPListBoxIndex, CListBox)

BEGIN_MESSAGE_MAP(CKPListBoxIndex, CListBox)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CKPListBoxIndex::CKPListBoxIndex() = default;

CKPListBoxIndex::~CKPListBoxIndex() {
  for (INT_PTR i = 0; i < m_Records.GetSize(); ++i) delete[] static_cast<BYTE*>(m_Records[i]);
}

// The list must have its window already. m_Records takes the copy only after the row exists, so a
// negative answer from the list box frees the copy at once.
int CKPListBoxIndex::AddRecord(const void* pRecord256) {
  if (!pRecord256 || !m_hWnd) return LB_ERR;
  auto* pCopy = new BYTE[kIndexRecordSize];
  std::memcpy(pCopy, pRecord256, kIndexRecordSize);
  pCopy[kIndexRecordSize - 1] = 0;  // the text ends inside the record
  const int nIndex = int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pCopy)));
  if (nIndex < 0) {
    delete[] pCopy;
    return nIndex;
  }
  m_Records.Add(pCopy);
  return nIndex;
}

int CKPListBoxIndex::AddTextRecord(LPCSTR lpszText, DWORD_PTR dwValue) {
  BYTE record[kIndexRecordSize] = {};
  static_assert(sizeof(DWORD_PTR) <= kIndexTextOffset, "the owner's value fits its bytes");
  // The value fills the first bytes and the rest up to offset 11 stays zero. The text may take 256
  // - 11 - 1 = 244 characters; longer text is cut, and the zeroed buffer ends it.
  std::memcpy(record, &dwValue, sizeof(dwValue));
  if (lpszText) std::strncpy(reinterpret_cast<char*>(record + kIndexTextOffset), lpszText, kIndexRecordSize - kIndexTextOffset - 1);
  return AddRecord(record);
}

const BYTE* CKPListBoxIndex::RecordOf(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  const DWORD_PTR data = GetItemData(nIndex);
  // The item data is compared with the owned copies before it is used as a pointer; a row with
  // other data gives null, which the getters turn into 0 or an empty string.
  for (INT_PTR i = 0; i < m_Records.GetSize(); ++i)
    if (m_Records[i] == reinterpret_cast<void*>(data)) return static_cast<const BYTE*>(m_Records[i]);
  return nullptr;
}

DWORD_PTR CKPListBoxIndex::GetRecordValue(int nIndex) const {
  DWORD_PTR value = 0;
  if (const BYTE* pRecord = RecordOf(nIndex)) std::memcpy(&value, pRecord, sizeof(value));
  return value;
}

CString CKPListBoxIndex::GetRecordText(int nIndex) const {
  const BYTE* pRecord = RecordOf(nIndex);
  return pRecord ? CString(reinterpret_cast<LPCSTR>(pRecord + kIndexTextOffset)) : CString();
}

void CKPListBoxIndex::ClearRecords() {
  // The rows go first, because they hold the addresses of the copies deleted next and a repaint
  // would read them.
  if (m_hWnd) ResetContent();
  for (INT_PTR i = 0; i < m_Records.GetSize(); ++i) delete[] static_cast<BYTE*>(m_Records[i]);
  m_Records.RemoveAll();
}

// The index list speaks in the program's list font, whatever font its owner gave it.
void CKPListBoxIndex::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
  lpMIS->itemHeight = FontLineHeight(this, 4, GetPublicListFont());
}

void CKPListBoxIndex::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (GetCount() <= 0 || int(lpDIS->itemID) < 0) return;
  const auto* pRecord = reinterpret_cast<const BYTE*>(lpDIS->itemData);
  if (!pRecord) return;
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  CRect rc = lpDIS->rcItem;
  const COLORREF crBack = CatalogueColour(kListBackColour, RGB(0, 0, 0));
  const BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
  // A focus-only change leaves this false. DrawFocusRect works by XOR, so it is drawn only over a
  // fresh fill; a second pass on the same pixels would erase it.
  const BOOL bWhole = lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT);
  if (bWhole) pDC->FillSolidRect(&rc, bSelected ? kListSelectionColour : crBack);
  pDC->FillSolidRect(rc.left + 1, rc.top + 1, 2, rc.Height() - 2, crBack);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF crOld = pDC->SetTextColor(bSelected ? RGB(255, 255, 255) : CatalogueColour(kListTextColour, RGB(229, 229, 229)));
  CRect rcText = rc;
  rcText.left += 2;
  CFont* pFont = GetPublicListFont();
  CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
  pDC->DrawText(reinterpret_cast<LPCSTR>(pRecord + kIndexTextOffset), -1, &rcText,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (pOldFont) pDC->SelectObject(pOldFont);
  pDC->SetTextColor(crOld);
  pDC->SetBkMode(nOldMode);
  if (bSelected && bWhole) pDC->DrawFocusRect(&rc);
}

void CKPListBoxIndex::OnPaint() {
  // Default has to run before any CPaintDC exists: BeginPaint would validate the region and leave
  // the list box nothing to draw.
  if (GetCount() > 0) {
    Default();
    return;
  }
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, CatalogueColour(kListBackColour, RGB(0, 0, 0)));
}

BOOL CKPListBoxIndex::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, CatalogueColour(kListBackColour, RGB(0, 0, 0)));
  return TRUE;
}

void CKPListBoxIndex::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Enter and Escape on a row belong to the list; they do not reach the dialog.
  if ((nChar == VK_RETURN || nChar == VK_ESCAPE) && GetCurSel() >= 0) return;
  CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CKPListBoxIndex::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CListBox::OnLButtonDblClk(nFlags, point);
  // The parent may destroy the list while it handles the click, and again during the message sent
  // below, so the handle is tested after both.
  if (!::IsWindow(m_hWnd)) return;
  CWnd* pOwner = GetParent();
  CWnd* pTarget = pOwner ? pOwner->GetParent() : nullptr;
  CoolTabNotice notice{kListNoticeCode, pOwner};
  if (pTarget) pTarget->SendMessage(g_nMsgTabChangeActive, WPARAM(GetCurSel()), reinterpret_cast<LPARAM>(&notice));
  if (!::IsWindow(m_hWnd)) return;
  // The nearest info page among the ancestors collapses its list pane.
  for (CWnd* pWnd = GetParent(); pWnd; pWnd = pWnd->GetParent()) {
    IPageView* pView = PageViewOf(pWnd);
    if (pView && pView->CollapseListPane()) break;
  }
}
