#include "tools/settings/IconListBox.h"

#include <algorithm>

#include "chartlib/display/PublicData.h"
#include "tools/settings/BasicParamPage.h"
#include "tools/settings/LineStyleDialogs.h"
#include "tools/settings/SettingsServices.h"

namespace {

constexpr int kSwatchWidth = 60;

#define TEXT_MENU_COLOUR "\xD1\xD5\xC9\xAB(&C)..."           // 颜色(&C)...
#define TEXT_MENU_LINE_STYLE "\xCF\xDF\xCC\xF5\xB7\xE7\xB8\xF1(&L)..."  // 线条风格(&L)...

// The cost-distribution day lists' entries: a band colour with its day count, not a colour
// setting of the public data.
constexpr BYTE kDayEntryKind = 64;
bool IsTextKind(BYTE kind) { return kind == 2 || kind == 8 || kind == 16 || kind == 32; }

}  // namespace

BEGIN_MESSAGE_MAP(CIconListBox, CListBox)
  ON_MESSAGE(WM_SET_COLOUR, OnSetColour)
  ON_MESSAGE(WM_SET_COLOUR_A, OnSetColour)
  ON_MESSAGE(WM_SET_COLOUR_B, OnSetColour)
  ON_MESSAGE(WM_FREE_RECORDS, OnFreeRecords)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CONTEXTMENU()
  ON_COMMAND(ID_EDIT_COLOUR, OnEditColour)
  ON_COMMAND(ID_EDIT_LINE_STYLE, OnEditLineStyle)
END_MESSAGE_MAP()

CIconListBox::~CIconListBox() {
  for (INT_PTR i = 0; i < m_Records.GetSize(); ++i) delete static_cast<IconListItem*>(m_Records[i]);
  m_Records.RemoveAll();
}

int CIconListBox::SetItemRecord(int nIndex, const IconListItem& item) {
  auto* pCopy = new IconListItem(item);
  const int nAt = InsertString(nIndex, pCopy->text);
  if (nAt < 0) {
    delete pCopy;
    return nAt;
  }
  SetItemData(nAt, reinterpret_cast<DWORD_PTR>(pCopy));
  m_Records.Add(pCopy);
  return nAt;
}

IconListItem* CIconListBox::GetItemRecord(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  const DWORD_PTR data = GetItemData(nIndex);
  if (data == 0 || data == DWORD_PTR(LB_ERR)) return nullptr;
  return reinterpret_cast<IconListItem*>(data);
}

void CIconListBox::DeleteItem(int nIndex) {
  IconListItem* pRecord = GetItemRecord(nIndex);
  DeleteString(UINT(nIndex));
  for (INT_PTR i = 0; pRecord && i < m_Records.GetSize(); ++i) {
    if (m_Records[i] == pRecord) {
      m_Records.RemoveAt(i);
      delete pRecord;
      break;
    }
  }
}

void CIconListBox::DeleteAllItems() {
  if (GetSafeHwnd()) ResetContent();
  for (INT_PTR i = 0; i < m_Records.GetSize(); ++i) delete static_cast<IconListItem*>(m_Records[i]);
  m_Records.RemoveAll();
}

LRESULT CIconListBox::OnFreeRecords(WPARAM, LPARAM) {
  DeleteAllItems();
  return 0;
}

BOOL CIconListBox::SetSelectedColour(COLORREF colour) {
  const int nSel = GetCurSel();
  IconListItem* pRecord = GetItemRecord(nSel);
  if (!pRecord || IsTextKind(pRecord->kind)) return FALSE;
  pRecord->value = colour;
  if (CPublicData* pData = GetPublicData())
    if (ColorItem* pItem = pData->FindFieldEntry(short(pRecord->id))) pItem->colour = colour;
  CRect rc;
  if (GetItemRect(nSel, &rc) != LB_ERR) InvalidateRect(&rc);
  BroadcastDisplaySettings();
  return TRUE;
}

LRESULT CIconListBox::OnSetColour(WPARAM wParam, LPARAM) {
  SetSelectedColour(COLORREF(wParam));
  return 1;
}

BOOL CIconListBox::EditSelectedLineStyle() {
  IconListItem* pRecord = GetItemRecord(GetCurSel());
  CPublicData* pData = GetPublicData();
  ColorItem* pItem = (pRecord && pRecord->kind == 1 && pData) ? pData->FindFieldEntry(short(pRecord->id)) : nullptr;
  if (!pItem) return FALSE;
  CDlgSetLineStyle dialog(pItem, this);
  if (dialog.DoModal() != IDOK) return FALSE;
  Invalidate();
  BroadcastDisplaySettings();
  return TRUE;
}

void CIconListBox::OnEditColour() {
  IconListItem* pRecord = GetItemRecord(GetCurSel());
  if (!pRecord || IsTextKind(pRecord->kind)) return;
  CColorDialog dialog(COLORREF(pRecord->value), CC_FULLOPEN, this);
  if (dialog.DoModal() == IDOK) SetSelectedColour(dialog.GetColor());
}

void CIconListBox::OnEditLineStyle() { EditSelectedLineStyle(); }

void CIconListBox::EditSelected() {
  const int nSel = GetCurSel();
  IconListItem* pRecord = GetItemRecord(nSel);
  CPublicData* pData = GetPublicData();
  if (!pRecord || !pData) return;
  CRect rc;
  if (pRecord->kind == 2) {
    FontItem* pFont = pData->FindListEntry(short(pRecord->id));
    LOGFONT lf{};
    if (!pFont || !pFont->font || !pFont->font->GetLogFont(&lf)) return;
    CFontDialog dialog(&lf, CF_SCREENFONTS, nullptr, this);
    if (dialog.DoModal() != IDOK) return;
    dialog.GetCurrentFont(&lf);
    // The font object stays the one every window holds; only its face changes.
    pFont->font->DeleteObject();
    pFont->font->CreateFontIndirect(&lf);
    CString strText;
    strText.Format(" %s ( %s,%i. ) ", pFont->name.GetString(), lf.lfFaceName, int(lf.lfHeight));
    pRecord->text = strText;
    DeleteString(UINT(nSel));
    InsertString(nSel, strText);
    SetItemData(nSel, reinterpret_cast<DWORD_PTR>(pRecord));
    SetCurSel(nSel);
    BroadcastDisplaySettings();
  } else if (pRecord->kind == 8) {
    OptionItem* pOption = pData->FindKeyedEntry(short(pRecord->id));
    if (pOption && pOption->kind == OptionItem::KIND_VALUE) {
      // A value option is edited on the basic parameter page, run alone with its control focused.
      CBasicParamPage page(nullptr);
      page.m_pFocusItem = pOption;
      const INT_PTR nResult = page.DoModal();
      if (GetItemRect(nSel, &rc) != LB_ERR) InvalidateRect(&rc);
      if (nResult == IDOK) BroadcastDisplaySettings();
      return;
    }
    if (!pOption || pOption->kind != OptionItem::KIND_FLAG) return;
    if (pData->m_dwOptionFlags[0] & pOption->key) pData->ClearOptionBits(pOption->key, 0);
    else pData->SetOptionBits(pOption->key, 0);
    if (GetItemRect(nSel, &rc) != LB_ERR) InvalidateRect(&rc);
    BroadcastDisplaySettings();
  } else if (pRecord->kind != kDayEntryKind) {
    OnEditColour();
  }
}

void CIconListBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CListBox::OnLButtonDblClk(nFlags, point);
  EditSelected();
}

void CIconListBox::OnContextMenu(CWnd*, CPoint point) {
  IconListItem* pRecord = GetItemRecord(GetCurSel());
  if (!pRecord || pRecord->kind != 1) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, ID_EDIT_COLOUR, TEXT_MENU_COLOUR);
  menu.AppendMenu(MF_STRING, ID_EDIT_LINE_STYLE, TEXT_MENU_LINE_STYLE);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CIconListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
  if (lpMIS) lpMIS->itemHeight = 18;
}

void CIconListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (!lpDIS || int(lpDIS->itemID) < 0) return;
  const IconListItem* pRecord = lpDIS->itemData && lpDIS->itemData != ULONG_PTR(LB_ERR)
                                    ? reinterpret_cast<const IconListItem*>(lpDIS->itemData)
                                    : nullptr;
  if (!pRecord) return;
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  CRect rc(lpDIS->rcItem);
  const bool bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
  pDC->FillSolidRect(&rc, GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  CPublicData* pData = GetPublicData();
  CRect rcText = rc;
  rcText.left += 4;
  if (!IsTextKind(pRecord->kind)) {
    CRect rcSwatch(rc.left + 2, rc.top + 2, rc.left + 2 + kSwatchWidth, rc.bottom - 2);
    pDC->FillSolidRect(&rcSwatch, COLORREF(pRecord->value));
    pDC->DrawEdge(&rcSwatch, EDGE_RAISED, BF_RECT);
    const ColorItem* pItem = pData ? pData->FindFieldEntry(short(pRecord->id)) : nullptr;
    if (pRecord->kind != 0 && pRecord->kind != kDayEntryKind && pItem && pItem->penStyle >= 0 && pItem->penWidth > 0) {
      // The pen across the middle three fifths of the swatch, in the inverse colour so that
      // it shows on its own colour.
      CPen pen(pItem->penStyle, pItem->penWidth, pItem->GetInverseColor());
      CPen* pOld = pDC->SelectObject(&pen);
      const int nMid = rcSwatch.top + rcSwatch.Height() / 2;
      pDC->MoveTo(rcSwatch.left + kSwatchWidth / 5, nMid);
      pDC->LineTo(rcSwatch.right - kSwatchWidth / 5, nMid);
      pDC->SelectObject(pOld);
    }
    rcText.left = rcSwatch.right + 4;
  }
  CFont* pOldFont = nullptr;
  if (pRecord->kind == 2 && pData)
    if (FontItem* pFont = pData->FindListEntry(short(pRecord->id)); pFont && pFont->font) pOldFont = pDC->SelectObject(pFont->font);
  CString strText = pRecord->text;
  if (pRecord->kind == 8 && pData) {
    // An on/off option shows its state, a parameter its value.
    if (OptionItem* pOption = pData->FindKeyedEntry(short(pRecord->id)); pOption && pOption->kind == OptionItem::KIND_FLAG)
      strText = ((pData->m_dwOptionFlags[0] & pOption->key) ? "[\xA1\xCC] " : "[  ] ") + strText;  // [√]
    else if (pOption && pOption->kind == OptionItem::KIND_VALUE)
      strText += ": " + pOption->defaultValue;
  }
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  pDC->DrawText(strText, strText.GetLength(), &rcText, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  if (pOldFont) pDC->SelectObject(pOldFont);
}
