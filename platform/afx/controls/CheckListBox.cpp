/*
 * Puts a check box in front of each item of an owner-drawn list box. The check and enabled states
 * live in m_items, which runs parallel to the list's items; WindowProc keeps the two in step as
 * strings are added, deleted or cleared. Clicks and the space key go through ToggleCheck, which
 * changes the state and tells the parent. For painting, OnChildNotify calls PreDrawItem, which
 * draws the box and hands DrawItem the rest of the row. Painting and hit testing work out the box
 * by the same sum, so a change to one must be made in the other.
 */
#include "platform/afx/controls/CheckListBox.h"

#include <algorithm>

#include "platform/gdi/ClassicLook.h"

IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

namespace {
constexpr int kBoxSize = 13;
constexpr int kBoxMargin = 2;  // around the box, and between it and the text
}  // namespace

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The boxes can only be painted in an owner-drawn list; a variable-height style chosen by the
  // caller is kept. LBS_HASSTRINGS makes the list store the text that DrawItem later fetches.
  if (!(dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) dwStyle |= LBS_OWNERDRAWFIXED;
  dwStyle |= LBS_HASSTRINGS;
  return CListBox::Create(dwStyle, rect, pParentWnd, nID);
}

void CCheckListBox::PreSubclassWindow() {
  // Every item already in the list gets a fresh, default entry, so that indexes match from the
  // start. GetCount can return a negative error, which max turns into an empty vector.
  CListBox::PreSubclassWindow();
  // A list box made before this object was attached measured its items without the box.
  m_items.assign(static_cast<size_t>(std::max(0, GetCount())), CheckItem{});
  // The height is only ever raised, so a list with taller rows keeps them.
  if ((GetStyle() & LBS_OWNERDRAWFIXED) && GetItemHeight(0) < MinItemHeight()) SetItemHeight(0, static_cast<UINT>(MinItemHeight()));
}

// The box and a margin above and below it: 13 + 2 * 2 = 17.
int CCheckListBox::MinItemHeight() { return kBoxSize + 2 * kBoxMargin; }

// Any other button style is ignored, and the present one stays.
void CCheckListBox::SetCheckStyle(UINT nStyle) {
  if (nStyle == BS_CHECKBOX || nStyle == BS_AUTOCHECKBOX || nStyle == BS_3STATE || nStyle == BS_AUTO3STATE) m_nStyle = nStyle;
}

// Value 2, the undetermined state, is accepted only with a three-state style; other values and bad
// indexes are ignored. This works on disabled items too and does not notify the parent, which
// ToggleCheck does.
void CCheckListBox::SetCheck(int nIndex, int nCheck) {
  if (nIndex < 0 || nIndex >= static_cast<int>(m_items.size())) return;
  bool three = m_nStyle == BS_3STATE || m_nStyle == BS_AUTO3STATE;
  if (nCheck < 0 || nCheck > (three ? 2 : 1)) return;
  m_items[static_cast<size_t>(nIndex)].check = nCheck;
  if (m_hWnd) {
    CRect r = CheckRect(nIndex);
    InvalidateRect(&r, FALSE);
  }
}

int CCheckListBox::GetCheck(int nIndex) const {
  if (nIndex < 0 || nIndex >= static_cast<int>(m_items.size())) return 0;
  return m_items[static_cast<size_t>(nIndex)].check;
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled) {
  if (nIndex < 0 || nIndex >= static_cast<int>(m_items.size())) return;
  m_items[static_cast<size_t>(nIndex)].enabled = bEnabled != FALSE;
  CRect r;
  // The whole row is repainted, not just the box, because the text changes colour as well.
  if (m_hWnd && GetItemRect(nIndex, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

BOOL CCheckListBox::IsEnabled(int nIndex) const {
  if (nIndex < 0 || nIndex >= static_cast<int>(m_items.size())) return FALSE;
  return m_items[static_cast<size_t>(nIndex)].enabled;
}

// A derived class can move the box by overriding this. Both CheckRect and PreDrawItem ask it, so
// the clickable area follows the painted one.
CRect CCheckListBox::OnGetCheckPosition(CRect, CRect rectCheckBox) { return rectCheckBox; }

CRect CCheckListBox::CheckRect(int nIndex) {
  CRect item;
  if (GetItemRect(nIndex, &item) == LB_ERR) return CRect(0, 0, 0, 0);
  // Centres the box in the row: an item at left 0, top 20 and 21 high gives top 20 + (21 - 13) / 2
  // = 24, and so the box 2, 24, 15, 37.
  int top = item.top + (item.Height() - kBoxSize) / 2;
  CRect box(item.left + kBoxMargin, top, item.left + kBoxMargin + kBoxSize, top + kBoxSize);
  return OnGetCheckPosition(item, box);
}

// The automatic styles change the state first, so a parent that calls GetCheck on CLBN_CHKCHANGE
// reads the new value. Two states swap 0 and 1; three go 0, 1, 2 and back to 0. A disabled item
// neither changes nor notifies.
void CCheckListBox::ToggleCheck(int nIndex) {
  if (!IsEnabled(nIndex)) return;
  int check = GetCheck(nIndex);
  if (m_nStyle == BS_AUTOCHECKBOX) SetCheck(nIndex, check ? 0 : 1);
  else if (m_nStyle == BS_AUTO3STATE) SetCheck(nIndex, (check + 1) % 3);
  // The other styles leave the change to the parent, which hears of the click all the same.
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      // The list acts first because a sorted one picks the position itself; its result is the
      // index where the new entry must go. A negative result means that nothing was added.
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      if (r >= 0 && static_cast<size_t>(r) <= m_items.size()) m_items.insert(m_items.begin() + r, CheckItem{});
      return r;
    }
    case LB_DELETESTRING: {
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      // The entry goes only after the list has really deleted the string, otherwise later items
      // would show their neighbours' checks.
      if (r != LB_ERR && wParam < m_items.size()) m_items.erase(m_items.begin() + static_cast<ptrdiff_t>(wParam));
      return r;
    }
    case LB_RESETCONTENT:
      m_items.clear();
      break;
    case WM_LBUTTONDOWN:
    // A double click arrives in place of the second press, so it has to toggle too, or every other
    // quick click would be lost.
    case WM_LBUTTONDBLCLK: {
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      BOOL outside = TRUE;
      int index = static_cast<int>(ItemFromPoint(pt, outside));
      if (!outside && index < GetCount()) {
        CRect box = CheckRect(index);
        // Clicks in the margin around the box count as hits. Hit or not, the message then goes on
        // to the list, which does its normal selecting.
        box.InflateRect(kBoxMargin, kBoxMargin);
        if (box.PtInRect(pt)) ToggleCheck(index);
      }
      break;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        if (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
          int caret = GetCaretIndex();
          // With several items selected, the caret item is toggled and the rest are set to its
          // resulting value, not toggled one by one, so a mixed selection ends up alike. Disabled
          // items are passed over. If the caret item is not selected, it alone changes.
          if (caret >= 0 && GetSel(caret) > 0) {
            // Every selected item follows the one under the caret.
            ToggleCheck(caret);
            int want = GetCheck(caret);
            for (int i = 0; i < GetCount(); ++i)
              if (i != caret && GetSel(i) > 0 && IsEnabled(i) && GetCheck(i) != want) SetCheck(i, want);
          } else if (caret >= 0) {
            ToggleCheck(caret);
          }
        } else if (int sel = GetCurSel(); sel >= 0) {
          ToggleCheck(sel);
        }
        // The key stops here, so the list does not also use the space bar to change the selection.
        return 0;
      }
      break;
  }
  return CListBox::WindowProc(message, wParam, lParam);
}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    PreDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CListBox::OnChildNotify(message, wParam, lParam, pResult);
}

void CCheckListBox::PreDrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis) return;
  // DrawItem gets a copy with a narrower rectangle, so the caller's structure stays unchanged.
  DRAWITEMSTRUCT copy = *dis;
  int index = static_cast<int>(dis->itemID);
  if (dis->itemID != static_cast<UINT>(-1) && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    CRect item(dis->rcItem);
    int top = item.top + (item.Height() - kBoxSize) / 2;
    CRect box = OnGetCheckPosition(item, CRect(item.left + kBoxMargin, top, item.left + kBoxMargin + kBoxSize, top + kBoxSize));
    CRect strip(item.left, item.top, box.right + kBoxMargin, item.bottom);
    ::FillRect(dis->hDC, &strip, ::GetSysColorBrush(COLOR_WINDOW));
    int check = GetCheck(index);
    bool enabled = IsEnabled(index) && IsWindowEnabled();
    CClassicLook::CheckBox(dis->hDC, box, check == 1, check == 2, false, !enabled, false);
    copy.rcItem.left = box.right + kBoxMargin;
  } else if (dis->itemID != static_cast<UINT>(-1)) {
    // When only the focus changes the box is not repainted, but the rectangle must still start
    // after it. At the default position this is left + 17, the same as box.right + kBoxMargin
    // above.
    copy.rcItem.left += kBoxSize + 2 * kBoxMargin;
  }
  DrawItem(&copy);
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis) return;
  HDC dc = dis->hDC;
  RECT r = dis->rcItem;
  // An item id of -1 means that the list is empty; only the focus rectangle can be shown.
  if (dis->itemID == static_cast<UINT>(-1)) {
    if (dis->itemState & ODS_FOCUS) ::DrawFocusRect(dc, &r);
    return;
  }
  if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    bool selected = (dis->itemState & ODS_SELECTED) != 0;
    ::FillRect(dc, &r, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (GetStyle() & LBS_HASSTRINGS) {
      CString text;
      GetText(static_cast<int>(dis->itemID), text);
      // Disabled goes before selected in the choice of text colour, while the background still
      // shows the selection.
      bool enabled = IsEnabled(static_cast<int>(dis->itemID)) && IsWindowEnabled();
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, ::GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      RECT tr{r.left + 1, r.top, r.right, r.bottom};
      ::DrawText(dc, text.GetString(), text.GetLength(), &tr, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
  }
  if ((dis->itemState & ODS_FOCUS) && (dis->itemAction & (ODA_DRAWENTIRE | ODA_FOCUS))) ::DrawFocusRect(dc, &r);
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (!mis) return;
  // A height already larger than 17 is kept; a smaller one is raised to make room for the box.
  mis->itemHeight = std::max(mis->itemHeight, static_cast<UINT>(MinItemHeight()));
}
