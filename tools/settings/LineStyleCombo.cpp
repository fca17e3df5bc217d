/*
 * Implements an owner-drawn combo box whose rows are line widths, colours or pen styles, drawn as
 * samples with an optional text. AddItem hands the list a heap copy of a record in place of a
 * string. The list gives that pointer back as item data for drawing, comparing, lookup and finally
 * DeleteItem, which frees it. The fill functions only add records, so the combo's mode has to
 * match the kind of value they put in.
 */
#include "tools/settings/LineStyleCombo.h"

#include <algorithm>
#include <cstring>

#include "formula/values/ColorItem.h"

namespace {

struct NamedColour {
  COLORREF colour;
  const char* name;
};

// COLORREF values (0x00BBGGRR) with their names.
constexpr NamedColour kNamedColours[16] = {
    {0x000000, "\xBA\xDA\xC9\xAB"},              // 黑色
    {0xFF0000, "\xC0\xB6\xC9\xAB"},              // 蓝色
    {0xFFFF00, "\xB2\xD8\xC7\xE0\xC9\xAB"},      // 藏青色
    {0x00FF00, "\xC2\xCC\xC9\xAB"},              // 绿色
    {0xFF00FF, "\xB7\xDB\xBA\xEC\xC9\xAB"},      // 粉红色
    {0x0000FF, "\xBA\xEC\xC9\xAB"},              // 红色
    {0x00FFFF, "\xBB\xC6\xC9\xAB"},              // 黄色
    {0xFFFFFF, "\xB0\xD7\xC9\xAB"},              // 白色
    {0x800000, "\xC9\xEE\xC0\xB6\xC9\xAB"},      // 深蓝色
    {0x808000, "\xC9\xEE\xC7\xE0\xC9\xAB"},      // 深青色
    {0x008000, "\xC9\xEE\xC2\xCC\xC9\xAB"},      // 深绿色
    {0x800080, "\xC9\xEE\xB7\xDB\xBA\xEC\xC9\xAB"},  // 深粉红色
    {0x000080, "\xC9\xEE\xBA\xEC\xC9\xAB"},      // 深红色
    {0x008080, "\xBA\xD6\xC9\xAB"},              // 褐色
    {0x808080, "\xBB\xD2\xC9\xAB"},              // 灰色
    {0xC0C0C0, "\xC1\xC1\xBB\xD2\xC9\xAB"},      // 亮灰色
};

// GetItemData reports failure as CB_ERR, which must not be taken for an address. Both it and 0
// become null, so callers need a single test.
LineStyleComboItem* RecordOf(DWORD_PTR data) {
  if (data == 0 || data == DWORD_PTR(CB_ERR)) return nullptr;
  return reinterpret_cast<LineStyleComboItem*>(data);
}

}  // namespace

int CLineStyleCombo::AddItem(const LineStyleComboItem& item) {
  auto* pCopy = new LineStyleComboItem(item);
  // DrawRecord runs strlen on the text, so the copy is terminated even when the caller filled the
  // whole array.
  pCopy->text[sizeof pCopy->text - 1] = 0;
  const int nIndex = int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pCopy)));
  // A negative result means that the list did not take the pointer, so no DeleteItem would come
  // for it. Otherwise the list owns the copy.
  if (nIndex < 0) delete pCopy;
  return nIndex;
}

const LineStyleComboItem* CLineStyleCombo::GetItemRecord(int nIndex) const {
  // The range check also catches the -1 that GetCurSel returns when nothing is selected.
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  return RecordOf(GetItemData(nIndex));
}

// Only the value counts, not the text, and the first match wins. When nothing matches, the
// selection is cleared.
int CLineStyleCombo::SelectByValue(const LineStyleComboItem& item) {
  for (int i = 0; i < GetCount(); ++i) {
    const LineStyleComboItem* pRecord = GetItemRecord(i);
    if (pRecord && pRecord->value == item.value) {
      SetCurSel(i);
      return i;
    }
  }
  SetCurSel(-1);
  return -1;
}

// Compares addresses, not contents. Unlike SelectByValue, it leaves the selection as it was when
// nothing matches.
int CLineStyleCombo::SelectByColorItem(const ColorItem* pItem) {
  for (int i = 0; i < GetCount(); ++i) {
    const LineStyleComboItem* pRecord = GetItemRecord(i);
    if (pRecord && pRecord->colorItem == pItem) {
      SetCurSel(i);
      return i;
    }
  }
  return -1;
}

// On FALSE dwValue is not written, so the caller's earlier value survives.
BOOL CLineStyleCombo::GetSelectedValue(DWORD& dwValue) const {
  const LineStyleComboItem* pRecord = GetItemRecord(GetCurSel());
  if (!pRecord) return FALSE;
  dwValue = pRecord->value;
  return TRUE;
}

void CLineStyleCombo::DrawRecord(CDC* pDC, const LineStyleComboItem& item, const CRect& rcItem, int nMode) {
  const bool bText = item.text[0] != 0;
  // With a text the sample is a square, the text follows one item height from the left.
  const int nSample = std::max(0, (bText ? rcItem.Height() : rcItem.Width()) - 2);
  // In a row 100 wide and 18 high the sample is 16 pixels wide with a text and 98 without. The
  // free pixel at the edge belongs to the selection frame that DrawItem draws.
  CRect rcSample(rcItem.left + 1, rcItem.top + 1, rcItem.left + 1 + nSample, rcItem.bottom - 1);
  switch (nMode) {
    case MODE_WIDTH: {
      // The value is the bar's height in pixels, at least 1. A width of 3 in a row 18 high starts
      // (18 - 3) / 2 = 7 pixels down.
      const int nHeight = std::max(1, int(item.value));
      const int nTop = rcItem.top + (rcItem.Height() - nHeight) / 2;
      pDC->FillSolidRect(CRect(rcSample.left, nTop, rcSample.right, nTop + nHeight), RGB(0, 0, 0));
      break;
    }
    case MODE_COLOUR: {
      CRect rcSwatch = rcSample;
      rcSwatch.DeflateRect(1, 1);
      CPen pen(PS_SOLID, 1, COLORREF(item.value));
      CBrush brush(COLORREF(item.value));
      CPen* pOldPen = pDC->SelectObject(&pen);
      CBrush* pOldBrush = pDC->SelectObject(&brush);
      pDC->Rectangle(&rcSwatch);
      // The old pen and brush go back before the local ones are destroyed, since GDI does not
      // delete an object that is still selected.
      pDC->SelectObject(pOldPen);
      pDC->SelectObject(pOldBrush);
      break;
    }
    case MODE_STYLE: {
      // The pen stays 1 wide because the dashed and dotted styles of such a pen only work at that
      // width.
      CPen pen(int(item.value), 1, RGB(0, 0, 0));
      CPen* pOldPen = pDC->SelectObject(&pen);
      const int nMid = rcItem.top + rcItem.Height() / 2;
      pDC->MoveTo(rcSample.left, nMid);
      pDC->LineTo(rcSample.right, nMid);
      pDC->SelectObject(pOldPen);
      break;
    }
    default:
      break;
  }
  if (bText) {
    CRect rcText = rcItem;
    rcText.left += rcItem.Height();
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = pDC->SetTextColor(RGB(0, 0, 0));
    pDC->DrawText(item.text, int(std::strlen(item.text)), &rcText, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(nOldMode);
  }
}

void CLineStyleCombo::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // An item ID of -1 stands for no item, as in an empty combo box.
  if (!lpDIS || int(lpDIS->itemID) < 0) return;
  const LineStyleComboItem* pRecord = RecordOf(lpDIS->itemData);
  if (!pRecord) return;
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  CRect rcItem(lpDIS->rcItem);
  CFont* pOldFont = nullptr;
  if (CFont* pFont = GetFont()) pOldFont = pDC->SelectObject(pFont);
  if (lpDIS->itemAction & ODA_DRAWENTIRE) {
    pDC->FillSolidRect(&rcItem, RGB(255, 255, 255));
    DrawRecord(pDC, *pRecord, rcItem, m_nMode);
  }
  // A mere change of selection repaints only the border: the frame colour when selected, white to
  // wipe it out again. The sample and text inside are not redrawn.
  if (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    CBrush frame((lpDIS->itemState & ODS_SELECTED) ? kSelectionFrame : RGB(255, 255, 255));
    pDC->FrameRect(&rcItem, &frame);
  }
  if (pOldFont) pDC->SelectObject(pOldFont);
}

// Each row is one text line high in the control's font, even if it shows no text. This height also
// sets the side of the sample square.
void CLineStyleCombo::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
  if (!lpMIS) return;
  CClientDC dc(this);
  CFont* pOldFont = nullptr;
  if (CFont* pFont = GetFont()) pOldFont = dc.SelectObject(pFont);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  if (pOldFont) dc.SelectObject(pOldFont);
  lpMIS->itemHeight = UINT(tm.tmHeight + tm.tmExternalLeading);
}

// Used when the list sorts itself: records are ordered by their unsigned value, not by text, and a
// missing record counts as 0.
int CLineStyleCombo::CompareItem(LPCOMPAREITEMSTRUCT lpCIS) {
  const LineStyleComboItem* a = lpCIS ? RecordOf(lpCIS->itemData1) : nullptr;
  const LineStyleComboItem* b = lpCIS ? RecordOf(lpCIS->itemData2) : nullptr;
  const DWORD va = a ? a->value : 0, vb = b ? b->value : 0;
  return va < vb ? -1 : (va > vb ? 1 : 0);
}

// Frees the copy made by AddItem when its row goes; a null record is harmless to delete.
void CLineStyleCombo::DeleteItem(LPDELETEITEMSTRUCT lpDIS) {
  if (lpDIS) delete RecordOf(lpDIS->itemData);
}

void FillLineWidthCombo(CLineStyleCombo& combo) {
  for (DWORD w = 1; w <= 7; ++w) {
    LineStyleComboItem item;
    item.value = w;
    combo.AddItem(item);
  }
}

// The rows do not follow the numeric order of the styles: PS_DOT is 2 but comes before PS_DASH,
// which is 1. A style should therefore be looked up with SelectByValue and not used as a row
// index.
void FillPenStyleCombo(CLineStyleCombo& combo) {
  for (DWORD style : {DWORD(PS_SOLID), DWORD(PS_DOT), DWORD(PS_DASH), DWORD(PS_DASHDOT), DWORD(PS_DASHDOTDOT)}) {
    LineStyleComboItem item;
    item.value = style;
    combo.AddItem(item);
  }
}

void FillNamedColourCombo(CLineStyleCombo& combo) {
  for (const NamedColour& c : kNamedColours) {
    LineStyleComboItem item;
    item.value = c.colour;
    // The copy stops one byte short of the array, and AddItem sets that last byte to zero.
    std::strncpy(item.text, c.name, sizeof item.text - 1);
    combo.AddItem(item);
  }
}
