/*
 * A list box whose rows stand for display settings: colours, fonts, options and plain entries.
 * Each such row points to a heap IconListItem that m_Records owns, and the record's kind decides
 * how its box is drawn and what a click or Enter does. A click in the box leads from OnSelChange
 * to the palette or to EditSelected; these change the shared public data and, except for switches,
 * announce it with BroadcastDisplaySettings. The same class also serves as a floating list that
 * closes when it loses the focus and deletes itself with its window.
 */
#include "tools/settings/IconListBox.h"

#include <algorithm>

#include "chartlib/data/PageFrame.h"
#include "chartlib/display/PublicFonts.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "controls/buttons/DropColorPaletteControl.h"
#include "controls/buttons/DropColorPaletteWnd.h"
#include "core/base/RegisteredMessages.h"
#include "tools/settings/BasicParamPage.h"
#include "tools/settings/LineStyleDialogs.h"
#include "tools/settings/SettingsServices.h"
#include "tools/settings/res/SettingsIds.h"

namespace {

// Widths in pixels. DrawItem takes one pixel off each side of a box, so the 18 of a switch leave
// exactly the 16 of its image.
constexpr int kSwatchWidth = 60;
constexpr int kSwitchBoxWidth = 18;
constexpr int kSwitchImageSize = 16;
// Display colours of the list: the page background, the dialog background behind the boxes of
// text items, and the highlighted text of the entries that do something on Enter.
constexpr short kBackgroundColour = 4;
constexpr short kDialogBackColour = 57;
constexpr short kHighlightTextColour = 90;
const COLORREF kSelectedFrame = RGB(0, 127, 250);
// The lists of the page views that show the display background while they are empty.
constexpr UINT kViewListIds[] = {10136, 10214};
constexpr UINT kCmdFinanceWindow = 30019;
constexpr WPARAM kDragIndicatorSet = 4102;  // the row's text names an indicator-chart set
// The floating list: sorted texts with a tab stop, a scroll bar, and its size.
constexpr DWORD kFloatingStyle = WS_VISIBLE | WS_VSCROLL | LBS_USETABSTOPS | LBS_SORT | LBS_NOTIFY;
constexpr int kFloatingWidth = 60;
constexpr int kFloatingHeight = 100;

// Non-zero while the floating list is open; the list clears it when it closes.
int g_nFloatingOpen = 0;
// Not cleared when the list closes, so it is valid only while g_nFloatingOpen is non-zero;
// GetFloatingList makes that test.
CIconListBox* g_pFloatingList = nullptr;

#define TEXT_MENU_COLOUR "\xD1\xD5\xC9\xAB(&C)..."                     // 颜色(&C)...
#define TEXT_MENU_LINE_STYLE "\xCF\xDF\xCC\xF5\xB7\xE7\xB8\xF1(&L)..."  // 线条风格(&L)...
#define TEXT_FONT_BOX "\xD7\xD6\xCC\xE5\xC9\xE8\xD6\xC3"                // 字体设置
#define TEXT_OPTION_BOX "\xC9\xE8\xD6\xC3"                              // 设置

// The kinds whose value is not a colour; the colour functions turn them away.
bool IsTextKind(BYTE kind) {
  return kind == 2 || kind == 8 || kind == CIconListBox::KIND_ENTRY || kind == CIconListBox::KIND_FINANCE;
}
bool IsEntryKind(BYTE kind) { return kind == CIconListBox::KIND_ENTRY || kind == CIconListBox::KIND_FINANCE; }

COLORREF DisplayColour(short nId, COLORREF fallback) {
  CPublicData* pData = GetPublicData();
  return pData ? pData->GetColorOf(nId, fallback) : fallback;
}

// Follows the font selected into the DC, so callers select the list's font first. Without a DC a
// letter counts as 8 pixels.
int LetterWidth(CDC* pDC) { return pDC ? pDC->GetTextExtent("A", 1).cx : 8; }

// A list keeps texts unless it draws its rows itself without them.
bool KeepsStrings(DWORD dwStyle) {
  return (dwStyle & LBS_HASSTRINGS) || !(dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
}

}  // namespace

// The reflected handlers return FALSE, so the parent still receives both notices. The two
// ON_COMMAND entries answer the menu of OnContextMenu, which has this list as its owner.
BEGIN_MESSAGE_MAP(CIconListBox, CListBox)
  ON_MESSAGE(WM_SET_COLOUR, OnSetColour)
  ON_MESSAGE(WM_SET_COLOUR_A, OnSetColour)
  ON_MESSAGE(WM_SET_COLOUR_B, OnSetColour)
  ON_MESSAGE(WM_FREE_RECORDS, OnFreeRecords)
  ON_MESSAGE(WM_PALETTE_COLOR_CHOSEN, OnPaletteColour)
  ON_MESSAGE(WM_PALETTE_CANCELLED, OnPaletteCancelled)
  ON_MESSAGE(WM_PALETTE_MORE_COLORS, OnPaletteMoreColours)
  ON_MESSAGE(WM_PALETTE_LINE_STYLE, OnPaletteLineStyle)
  ON_CONTROL_REFLECT_EX(LBN_SELCHANGE, OnSelChange)
  ON_CONTROL_REFLECT_EX(LBN_DBLCLK, OnDoubleClick)
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_KILLFOCUS()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CONTEXTMENU()
  ON_COMMAND(ID_EDIT_COLOUR, OnEditColour)
  ON_COMMAND(ID_EDIT_LINE_STYLE, OnEditLineStyle)
END_MESSAGE_MAP()

CIconListBox::CIconListBox() { m_Switches.Create(IDB_SETTING_SWITCHES, kSwitchImageSize, 0, RGB(255, 0, 0)); }

// The palette's window goes before its object. The records are freed from m_Records, not from the
// rows, because the window may be gone by now.
CIconListBox::~CIconListBox() {
  if (m_pColourPopup) {
    if (::IsWindow(m_pColourPopup->GetSafeHwnd())) m_pColourPopup->DestroyWindow();
    delete m_pColourPopup;
  }
  for (INT_PTR i = 0; i < m_Records.GetSize(); ++i) delete static_cast<IconListItem*>(m_Records[i]);
  m_Records.RemoveAll();
}

// Creates the list as a child and turns it into a popup afterwards. m_pPopupFlag is set only once
// the window exists: it makes PostNcDestroy delete the object, and after a failed creation that is
// left to the caller.
BOOL CIconListBox::CreatePopupList(int* pPopupFlag, DWORD dwStyle, const RECT* pRect, CWnd* pParent) {
  const CRect rc = pRect ? CRect(*pRect) : CRect(0, 0, 0, 0);
  if (!CreateEx(WS_EX_TOPMOST, "LISTBOX", nullptr, (dwStyle & ~WS_POPUP) | WS_CHILD, rc, pParent, 0)) return FALSE;
  int nTabStop = 30;
  SendMessage(LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&nTabStop));
  // It floats over every window: no parent, and a popup from here on.
  SetParent(nullptr);
  ModifyStyle(WS_CHILD, WS_POPUP);
  m_pPopupFlag = pPopupFlag;
  if (m_pPopupFlag) *m_pPopupFlag = 1;
  return TRUE;
}

CIconListBox* CIconListBox::GetFloatingList() { return g_nFloatingOpen ? g_pFloatingList : nullptr; }

// At most one floating list is open. The old one is closed with m_bClosing set, so that losing the
// focus on the way does not start a second DestroyWindow.
CIconListBox* CIconListBox::ShowFloatingList(CPoint ptScreen, const CStringArray& rows, CWnd* pOwner) {
  if (CIconListBox* pOpen = GetFloatingList()) {
    pOpen->m_bClosing = TRUE;
    pOpen->DestroyWindow();
  }
  g_pFloatingList = nullptr;
  auto* pList = new CIconListBox;
  const CRect rc(0, 0, kFloatingWidth, kFloatingHeight);
  // Created hidden, so that it is filled and placed before it appears.
  if (!pList->CreatePopupList(&g_nFloatingOpen, kFloatingStyle & ~WS_VISIBLE, &rc, pOwner)) {
    delete pList;
    return nullptr;
  }
  g_pFloatingList = pList;
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) pList->AddString(rows[i]);
  if (pList->GetCount() > 0) pList->SetCurSel(0);
  pList->SetWindowPos(&CWnd::wndTopMost, ptScreen.x, ptScreen.y, kFloatingWidth, kFloatingHeight, SWP_SHOWWINDOW);
  // The list needs the focus from the start, since losing it is what closes it.
  pList->SetFocus();
  return pList;
}

// The flag is cleared before the delete, so GetFloatingList no longer hands out the pointer.
// Nothing may touch the object after this.
void CIconListBox::PostNcDestroy() {
  CListBox::PostNcDestroy();
  if (!m_pPopupFlag) return;
  // A floating list is nobody's member: it goes with its window.
  *m_pPopupFlag = 0;
  delete this;
}

// Keeps its own copy of the item. Returns the row used, or the list box's negative error code with
// the copy freed again.
int CIconListBox::SetItemRecord(int nIndex, const IconListItem& item) {
  auto* pCopy = new IconListItem(item);
  // A list that keeps texts stores the label and takes the record as the row's data; one
  // that does not takes the record in the place of the text.
  const BOOL bStrings = KeepsStrings(GetStyle());
  const LPARAM lInsert = bStrings ? reinterpret_cast<LPARAM>(pCopy->text.GetString()) : reinterpret_cast<LPARAM>(pCopy);
  const int nAt = int(SendMessage(LB_INSERTSTRING, WPARAM(nIndex), lInsert));
  if (nAt < 0) {
    delete pCopy;
    return nAt;
  }
  if (bStrings) SetItemData(nAt, reinterpret_cast<DWORD_PTR>(pCopy));
  // From here on GetItemRecord recognizes the row and the list owns the copy.
  m_Records.Add(pCopy);
  return nAt;
}

// The item data is only compared as an address until it turns up in m_Records, so a foreign value
// is not read as a record. Null also answers a row out of range, which lets callers pass GetCurSel
// directly.
IconListItem* CIconListBox::GetItemRecord(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  const DWORD_PTR data = GetItemData(nIndex);
  if (data == 0 || data == DWORD_PTR(LB_ERR)) return nullptr;
  // Only the records the list made are records: a floating list may hold plain texts.
  for (INT_PTR i = 0; i < m_Records.GetSize(); ++i)
    if (m_Records[i] == reinterpret_cast<void*>(data)) return reinterpret_cast<IconListItem*>(data);
  return nullptr;
}

// The record is looked up while the row exists and freed after the row is gone, so no row points
// to a deleted record. A row without a record just disappears.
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

// The rows go before the records, as in DeleteItem; without a window only the records are freed.
void CIconListBox::DeleteAllItems() {
  if (GetSafeHwnd()) ResetContent();
  for (INT_PTR i = 0; i < m_Records.GetSize(); ++i) delete static_cast<IconListItem*>(m_Records[i]);
  m_Records.RemoveAll();
}

LRESULT CIconListBox::OnFreeRecords(WPARAM, LPARAM) {
  DeleteAllItems();
  return 0;
}

void CIconListBox::RedrawRow(int nRow) {
  CRect rc;
  if (nRow >= 0 && GetItemRect(nRow, &rc) != LB_ERR) InvalidateRect(&rc);
}

// Puts the colour into the selected record and, for kind 1, into the shared colour item as well.
// FALSE means that no record is selected or that its kind carries no colour.
BOOL CIconListBox::SetSelectedColour(COLORREF colour) {
  const int nSel = GetCurSel();
  IconListItem* pRecord = GetItemRecord(nSel);
  if (!pRecord || IsTextKind(pRecord->kind)) return FALSE;
  pRecord->value = colour;
  // Only a colour item names a display colour; the ids of swatches and day bands are their own.
  if (pRecord->kind == 1)
    if (CPublicData* pData = GetPublicData())
      if (ColorItem* pItem = pData->FindFieldEntry(short(pRecord->id))) pItem->colour = colour;
  RedrawRow(nSel);
  BroadcastDisplaySettings();
  return TRUE;
}

LRESULT CIconListBox::OnSetColour(WPARAM wParam, LPARAM) {
  SetSelectedColour(COLORREF(wParam));
  return 1;
}

LRESULT CIconListBox::OnPaletteColour(WPARAM wParam, LPARAM) {
  IconListItem* pRecord = GetItemRecord(GetCurSel());
  if (!pRecord) return 0;
  // The palette opens for kind 1 only, but the selection may have moved since, so the kind is
  // tested again.
  if (pRecord->kind == 1) SetSelectedColour(COLORREF(wParam));
  return 1;
}

LRESULT CIconListBox::OnPaletteCancelled(WPARAM, LPARAM) { return 1; }

LRESULT CIconListBox::OnPaletteMoreColours(WPARAM, LPARAM) {
  OnEditColour();
  return 1;
}

LRESULT CIconListBox::OnPaletteLineStyle(WPARAM, LPARAM) {
  EditSelectedLineStyle();
  return 0;
}

// Only kind 1 has a colour item behind it. The dialog receives the shared item itself, so nothing
// is copied back here after OK.
BOOL CIconListBox::EditSelectedLineStyle() {
  IconListItem* pRecord = GetItemRecord(GetCurSel());
  CPublicData* pData = GetPublicData();
  ColorItem* pItem = (pRecord && pRecord->kind == 1 && pData) ? pData->FindFieldEntry(short(pRecord->id)) : nullptr;
  if (!pItem) return FALSE;
  CDlgSetLineStyle dialog(pItem, this);
  if (dialog.DoModal() != IDOK) return FALSE;
  RedrawRow(GetCurSel());
  BroadcastDisplaySettings();
  return TRUE;
}

// The dialog starts from the record's value, which is why kinds without a colour have to stop
// before it.
void CIconListBox::OnEditColour() {
  IconListItem* pRecord = GetItemRecord(GetCurSel());
  if (!pRecord || IsTextKind(pRecord->kind)) return;
  CColorDialog dialog(COLORREF(pRecord->value), CC_FULLOPEN, this);
  if (dialog.DoModal() == IDOK) SetSelectedColour(dialog.GetColor());
}

void CIconListBox::OnEditLineStyle() { EditSelectedLineStyle(); }

// Removes the previous palette, open or already closed, so that m_pColourPopup holds one at most.
// A palette whose window cannot be created stays there until the next call or the destructor.
void CIconListBox::DropColourPalette(int nRow, const IconListItem& item, const CRect& rcBox) {
  if (m_pColourPopup) {
    if (::IsWindow(m_pColourPopup->GetSafeHwnd())) m_pColourPopup->DestroyWindow();
    delete m_pColourPopup;
    m_pColourPopup = nullptr;
  }
  CPublicData* pData = GetPublicData();
  // The shared colour goes before the one in the record, which serves when the id has no entry.
  const ColorItem* pEntry = pData ? pData->FindFieldEntry(short(item.id)) : nullptr;
  CRect rcScreen = rcBox;
  ClientToScreen(&rcScreen);
  // The palette hangs below the swatch; it posts its choice back to the list.
  const CRect rcPalette(rcScreen.left, rcScreen.bottom, rcScreen.left + 160, rcScreen.bottom + 150);
  auto* pPalette = new CDropColorPaletteWnd;
  m_pColourPopup = pPalette;
  if (!pPalette->Create(WS_POPUP | WS_VISIBLE | WS_BORDER, rcPalette, this, 0, pEntry ? pEntry->colour : COLORREF(item.value),
                        TRUE))
    return;
  // Line styles are offered only for an item with a pen style of 0 or more.
  pPalette->EnableLineStyle(pEntry && pEntry->penStyle >= 0, TRUE);
  RedrawRow(nRow);
}

// Width of the box at the left of a row: 18 for a switch, ten letters for a font or value option
// (80 pixels with a letter of 8), none for plain entries, 60 for the rest. Drawing and hit testing
// both rely on it, so a change here moves both together.
int CIconListBox::BoxWidth(const IconListItem& item, CDC* pDC) const {
  if (item.kind == 2 || item.kind == 8) return item.subType == SUB_SWITCH ? kSwitchBoxWidth : 10 * LetterWidth(pDC);
  if (IsEntryKind(item.kind)) return 0;
  return kSwatchWidth;
}

int CIconListBox::HitWidth(const IconListItem& item, CDC* pDC) const {
  // The plain entries have no box; their left part still answers a click.
  return IsEntryKind(item.kind) ? 6 * LetterWidth(pDC) : BoxWidth(item, pDC);
}

// The arrow keys cause this notice too, so the cursor position decides: an editor opens only while
// the pointer is over the box of the selected row. For a switch in a row starting at 0, x from 0
// to 17 counts and 18 does not.
BOOL CIconListBox::OnSelChange() {
  const int nSel = GetCurSel();
  IconListItem* pRecord = GetItemRecord(nSel);
  if (!pRecord) return FALSE;
  if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_USER + 1001, reinterpret_cast<WPARAM>(pRecord), 0);
  // The row may have gone with the parent's answer.
  if (GetItemRecord(nSel) != pRecord) return FALSE;
  CRect rcRow;
  if (GetItemRect(nSel, &rcRow) == LB_ERR) return FALSE;
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  CClientDC dc(this);
  // Widths in letters depend on the font, so the measuring uses the same one as DrawItem.
  CFont* pOld = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
  const int nHit = HitWidth(*pRecord, &dc);
  const int nBox = BoxWidth(*pRecord, &dc);
  if (pOld) dc.SelectObject(pOld);
  if (pt.x < rcRow.left || pt.x >= rcRow.left + nHit || pt.y < rcRow.top || pt.y >= rcRow.bottom) return FALSE;
  if (pRecord->kind == 1) {
    CRect rcBox(rcRow.left, rcRow.top, rcRow.left + nBox, rcRow.bottom);
    rcBox.DeflateRect(1, 1);
    DropColourPalette(nSel, *pRecord, rcBox);
  } else {
    EditSelected();
  }
  return FALSE;
}

// Runs the editor that fits the selected record's kind. OnSelChange sends clicks here for all
// kinds but 1, which gets the palette instead.
void CIconListBox::EditSelected() {
  const int nSel = GetCurSel();
  IconListItem* pRecord = GetItemRecord(nSel);
  CPublicData* pData = GetPublicData();
  if (!pRecord || !pData) return;
  switch (pRecord->kind) {
    case 2: {
      FontItem* pFont = pData->FindListEntry(short(pRecord->id));
      if (!pFont) return;
      LOGFONT lf{};
      const BOOL bHasFont = pFont->font && pFont->font->GetLogFont(&lf);
      CFontDialog dialog(bHasFont ? &lf : nullptr, CF_SCREENFONTS, nullptr, this);
      if (dialog.DoModal() != IDOK) return;
      dialog.GetCurrentFont(&lf);
      // The font object stays the one every window holds; only its face changes.
      if (!pFont->font) pFont->font = new CFont;
      pFont->font->DeleteObject();
      pFont->font->CreateFontIndirect(&lf);
      pRecord->text.Format(" %s ( %s,%i. ) ", pFont->name.GetString(), lf.lfFaceName, int(lf.lfHeight));
      if (KeepsStrings(GetStyle())) {
        // DeleteString and not DeleteItem, because the new row takes over the same record;
        // DeleteItem would free it.
        DeleteString(UINT(nSel));
        InsertString(nSel, pRecord->text);
        SetItemData(nSel, reinterpret_cast<DWORD_PTR>(pRecord));
        SetCurSel(nSel);
      }
      RedrawRow(nSel);
      BroadcastDisplaySettings();
      return;
    }
    case 8: {
      OptionItem* pOption = pData->FindKeyedEntry(short(pRecord->id));
      if (!pOption) return;
      if (pRecord->subType == SUB_SWITCH) {
        // A switch takes effect with the page; only its box changes now.
        if (pData->m_dwOptionFlags[0] & pOption->key) pData->ClearOptionBits(pOption->key, 0);
        else pData->SetOptionBits(pOption->key, 0);
        // Keeps the masked bit rather than 1: with key 0x40 the value is 0x40 when on and 0 when
        // off.
        pRecord->value = pData->m_dwOptionFlags[0] & pOption->key;
        RedrawRow(nSel);
        return;
      }
      // A value option is edited on the basic parameter page, run alone with its control focused.
      CBasicParamPage page(nullptr);
      page.m_pFocusItem = pOption;
      const INT_PTR nResult = page.DoModal();
      RedrawRow(nSel);
      if (nResult == IDOK) BroadcastDisplaySettings();
      return;
    }
    case KIND_FINANCE: OpenFinanceWindow(); return;
    case KIND_ENTRY:
    case KIND_NO_BOX: return;
    // The kinds left over carry a colour.
    default: OnEditColour(); return;
  }
}

// Does nothing unless the active frame's current view is a CViewObject.
void CIconListBox::OpenFinanceWindow() {
  CPageFrame* pFrame = GetActivePageFrame();
  if (auto* pView = pFrame ? dynamic_cast<CViewObject*>(pFrame->GetCurrentView()) : nullptr)
    pView->OnViewCommand(kCmdFinanceWindow, 0);
}

// Hands the chosen text to the active page frame. It has to be SendMessage: the pointer leads into
// a local string, which lives until the frame has answered but would be gone before a posted
// message arrived.
void CIconListBox::ChooseFloatingRow() {
  const int nSel = GetCurSel();
  if (nSel < 0) return;
  CString strText;
  if (KeepsStrings(GetStyle())) GetText(nSel, strText);
  else if (const IconListItem* pRecord = GetItemRecord(nSel)) strText = pRecord->text;
  if (CPageFrame* pFrame = GetActivePageFrame())
    pFrame->SendMessage(g_nMsgCompileDragData, kDragIndicatorSet, reinterpret_cast<LPARAM>(strText.GetString()));
}

// On an ordinary list a double click is turned into Enter, so OnKeyDown alone decides what a row
// does.
BOOL CIconListBox::OnDoubleClick() {
  if (IsPopupMode()) ChooseFloatingRow();
  else SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  return FALSE;
}

// Without a selection, or on a row that is no plain entry, the list box handles the key itself. On
// an entry, Enter opens the finance window or gives a non-zero value to the parent. Up and Down
// stay in the list, while other keys go to the page's view first and then to the list as well.
void CIconListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  const int nSel = GetCurSel();
  if (nSel < 0) {
    CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  if (IsPopupMode()) {
    if (nChar == VK_RETURN) {
      ChooseFloatingRow();
      return;
    }
    if (nChar == VK_ESCAPE) return;
  }
  const IconListItem* pRecord = GetItemRecord(nSel);
  if (!pRecord || !IsEntryKind(pRecord->kind)) {
    CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  if (nChar == VK_RETURN) {
    if (pRecord->kind == KIND_FINANCE) {
      OpenFinanceWindow();
    } else if (pRecord->value) {
      if (CWnd* pParent = GetParent())
        pParent->SendMessage(g_nMsgCommData, reinterpret_cast<WPARAM>(this), LPARAM(pRecord->value));
    }
    return;
  }
  if (nChar != VK_UP && nChar != VK_DOWN) {
    // The entry lists sit in page views: the other keys belong to the page.
    if (CPageFrame* pFrame = GetActivePageFrame())
      if (CWnd* pView = pFrame->GetCurrentView()) {
        if (auto* pPageView = dynamic_cast<CView*>(pView)) pFrame->SetActiveView(pPageView);
        pView->SendMessage(WM_KEYDOWN, nChar, LPARAM(0xFFFF0000));
      }
  }
  CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

// The base class selects the row and sends its notices first. A handler may destroy the window
// meanwhile, hence the test before the parent gets the click in its own coordinates.
void CIconListBox::OnLButtonDown(UINT nFlags, CPoint point) {
  CListBox::OnLButtonDown(nFlags, point);
  if (!::IsWindow(m_hWnd)) return;
  if (CWnd* pParent = GetParent()) {
    CPoint pt = point;
    MapWindowPoints(pParent, &pt, 1);
    pParent->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  }
}

void CIconListBox::OnKillFocus(CWnd* pNewWnd) {
  CListBox::OnKillFocus(pNewWnd);
  // A floating list lives only while it has the focus.
  if (IsPopupMode() && !m_bClosing) {
    // Set before DestroyWindow, because the closing can bring another loss of focus. DestroyWindow
    // ends in the delete of PostNcDestroy, so no member may be used after it.
    m_bClosing = TRUE;
    DestroyWindow();
  }
}

// OnPaint and OnEraseBkgnd both ask here, so that they agree on who fills the window.
BOOL CIconListBox::PaintsEmptyBackground() const {
  const UINT nId = UINT(GetDlgCtrlID());
  return GetCount() == 0 && std::find(std::begin(kViewListIds), std::end(kViewListIds), nId) != std::end(kViewListIds);
}

void CIconListBox::OnPaint() {
  if (!PaintsEmptyBackground()) {
    Default();
    return;
  }
  // Made only on this path: a CPaintDC validates the update region, and Default would then find
  // nothing left to paint.
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, DisplayColour(kBackgroundColour, RGB(0, 0, 0)));
}

BOOL CIconListBox::OnEraseBkgnd(CDC* pDC) {
  if (!PaintsEmptyBackground()) return BOOL(Default());
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, DisplayColour(kBackgroundColour, RGB(0, 0, 0)));
  return TRUE;
}

// Works on the selected row, not on the one under the pointer, and only for kind 1, the kind that
// has a line style besides its colour.
void CIconListBox::OnContextMenu(CWnd*, CPoint point) {
  IconListItem* pRecord = GetItemRecord(GetCurSel());
  if (!pRecord || pRecord->kind != 1) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, ID_EDIT_COLOUR, TEXT_MENU_COLOUR);
  menu.AppendMenu(MF_STRING, ID_EDIT_LINE_STYLE, TEXT_MENU_LINE_STYLE);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// The row height follows the font but not below 18: text 13 pixels high gives 18, text 20 pixels
// high gives 20.
void CIconListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
  if (!lpMIS) return;
  CClientDC dc(this);
  // The page's view list is measured with the public list font, whatever font it was given.
  CFont* pFont = UINT(GetDlgCtrlID()) == kViewListIds[0] && GetPublicListFont() ? GetPublicListFont() : GetFont();
  CFont* pOld = pFont ? dc.SelectObject(pFont) : nullptr;
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  if (pOld) dc.SelectObject(pOld);
  // A switch image needs its 16 pixels and a line of frame around it.
  lpMIS->itemHeight = UINT(std::max<int>(tm.tmHeight + tm.tmExternalLeading, kSwitchImageSize + 2));
}

// Sorts by the record's value, smallest first; a missing record counts as equal.
int CIconListBox::CompareItem(LPCOMPAREITEMSTRUCT lpCIS) {
  const auto* a = reinterpret_cast<const IconListItem*>(lpCIS->itemData1);
  const auto* b = reinterpret_cast<const IconListItem*>(lpCIS->itemData2);
  if (!a || !b) return 0;
  return a->value < b->value ? -1 : a->value > b->value ? 1 : 0;
}

// Draws the box for the record's kind, then the label, then the frame. The font and background
// mode are put back at the end, so a new early return has to come before they are changed. Rows
// without a record stay undrawn.
void CIconListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (!lpDIS || int(lpDIS->itemID) < 0 || GetCount() <= 0) return;
  const IconListItem* pRecord = GetItemRecord(int(lpDIS->itemID));
  if (!pRecord) return;
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  const CRect rc(lpDIS->rcItem);
  CPublicData* pData = GetPublicData();
  CFont* pOldFont = GetFont() ? pDC->SelectObject(GetFont()) : nullptr;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);

  const int nBox = BoxWidth(*pRecord, pDC);
  CRect rcBox(rc.left, rc.top, rc.left + nBox, rc.bottom);
  rcBox.DeflateRect(1, 1);
  CString strLabel = pRecord->text;
  if (pRecord->kind == 2) {
    pDC->FillSolidRect(&rcBox, DisplayColour(kDialogBackColour, ::GetSysColor(COLOR_3DFACE)));
    pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    pDC->DrawText(TEXT_FONT_BOX, -1, &rcBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  } else if (pRecord->kind == 8) {
    pDC->FillSolidRect(&rcBox, DisplayColour(kDialogBackColour, ::GetSysColor(COLOR_3DFACE)));
    const OptionItem* pOption = pData ? pData->FindKeyedEntry(short(pRecord->id)) : nullptr;
    if (pRecord->subType == SUB_SWITCH) {
      // Reads the live option flags and not the record's value, so a redraw shows the current
      // state even if the option was changed elsewhere.
      const BOOL bOn = pOption && (pData->m_dwOptionFlags[0] & pOption->key);
      m_Switches.Draw(pDC, bOn ? 1 : 0, rcBox.TopLeft(), ILD_TRANSPARENT);
    } else {
      pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
      pDC->DrawText(TEXT_OPTION_BOX, -1, &rcBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      // Only the drawn label gets the value; the record keeps the plain text, so nothing piles up
      // from one drawing to the next.
      if (pOption) strLabel += ": " + pOption->defaultValue;
    }
  } else if (!IsEntryKind(pRecord->kind)) {
    pDC->FillSolidRect(&rcBox, COLORREF(pRecord->value));
    pDC->DrawEdge(&rcBox, EDGE_RAISED, BF_RECT);
    const ColorItem* pItem = pRecord->kind == 1 && pData ? pData->FindFieldEntry(short(pRecord->id)) : nullptr;
    if (pItem && pItem->penStyle >= 0 && pItem->penWidth > 0) {
      // The pen across the middle three fifths of the swatch, in the inverse colour so that
      // it shows on its own colour.
      CPen pen(pItem->penStyle, pItem->penWidth, pItem->GetInverseColor());
      CPen* pOld = pDC->SelectObject(&pen);
      const int nMid = rcBox.top + rcBox.Height() / 2;
      // A swatch is 60 wide less one pixel on each side; 58 / 5 is 11, so the line keeps 11 pixels
      // clear at both ends.
      pDC->MoveTo(rcBox.left + rcBox.Width() / 5, nMid);
      pDC->LineTo(rcBox.right - rcBox.Width() / 5, nMid);
      pDC->SelectObject(pOld);
    }
  }

  CRect rcText = rc;
  // Four pixels after a box and two without one: the text starts at 64 for a swatch, 22 for a
  // switch and 2 for an entry.
  rcText.left = rc.left + nBox + (nBox ? 4 : 2);
  // The same rows as in the Enter branch of OnKeyDown; the two conditions have to change together.
  const bool bHighlight = pRecord->kind == KIND_FINANCE || (pRecord->kind == KIND_ENTRY && pRecord->value);
  pDC->SetTextColor(bHighlight ? DisplayColour(kHighlightTextColour, RGB(0, 255, 255)) : RGB(0, 0, 0));
  pDC->DrawText(strLabel, strLabel.GetLength(), &rcText, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);

  // A row that has just lost the selection gets a frame in the background colour, which wipes out
  // the blue one. An unselected row drawn as a whole needs no frame.
  if (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    COLORREF frame = kSelectedFrame;
    if (!(lpDIS->itemState & ODS_SELECTED))
      frame = IsEntryKind(pRecord->kind) ? DisplayColour(kBackgroundColour, RGB(0, 0, 0)) : RGB(255, 255, 255);
    if ((lpDIS->itemState & ODS_SELECTED) || (lpDIS->itemAction & ODA_SELECT)) {
      CBrush brush(frame);
      pDC->FrameRect(&rc, &brush);
    }
  }
  pDC->SetBkMode(nOldMode);
  if (pOldFont) pDC->SelectObject(pOldFont);
}
