// CTkToolControlBar: construction, the button list and the size computation.
#include "toolkit/menus/toolbars/TkToolControlBar.h"

#include <algorithm>
#include <memory>

#include "toolkit/bars/docking/TkDockOuterBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/buttons/TkBarContentExpandButton.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

IMPLEMENT_DYNCREATE(CTkToolControlBar, CTkControlBar)

bool g_bTkBarMenusExpanded = false;

// Registered messages get their numbers at run time, so they cannot be case labels in a switch and
// have to be compared with if.
const UINT CTkToolControlBar::g_nMsgTrackButtonMenu =
    ::RegisterWindowMessage("CTkToolControlBar::g_nMsgTrackButtonMenu");
const UINT CTkToolControlBar::g_nMsgMenuEscaped = ::RegisterWindowMessage("CTkToolControlBar::g_nMsgMenuEscaped");
const UINT CTkToolControlBar::g_nMsgContinueTrackMenu =
    ::RegisterWindowMessage("CTkToolControlBar::g_nMsgContinueTrackMenu");

// The borders are CControlBar fields, hence the assignments in the body. CalcSize adds the left
// and right ones to the width of a horizontal bar (5 + 5 here) and the top and bottom ones to the
// height of a vertical bar.
CTkToolControlBar::CTkToolControlBar() {
  m_cxLeftBorder = 5;
  m_cxRightBorder = 5;
  m_cyTopBorder = 0;
  m_cyBottomBorder = 0;
  m_nCaptionExtent = 10;
  m_nCaptionExtentSide = 8;
  m_nBarFlags = BYTE((m_nBarFlags & ~barCaptionOnTop) | barFixedSize);
  m_nTrackFlags &= BYTE(~trackChildFills);
  m_dockRecord.nFlags = 1;
}

// The bar owns its buttons, the chevron included, so they are deleted with it.
CTkToolControlBar::~CTkToolControlBar() {
  RemoveAllButtons();
  DestroyCommandImages();
}

// ---- The button list ----

CTkBarButton* CTkToolControlBar::GetButton(int nIndex) const {
  // An index out of range gives null, which the methods taking an index rely on instead of
  // checking the range themselves.
  return nIndex >= 0 && nIndex < GetButtonsCount() ? m_buttons[size_t(nIndex)] : nullptr;
}

int CTkToolControlBar::IndexOfButton(const CTkBarButton* pButton) const {
  auto it = std::find(m_buttons.begin(), m_buttons.end(), pButton);
  return it == m_buttons.end() ? -1 : int(it - m_buttons.begin());
}

// Command ids need not be unique in the list; the first match wins.
int CTkToolControlBar::CommandToIndex(UINT nCmdID) const {
  for (int i = 0; i < GetButtonsCount(); ++i)
    if (m_buttons[size_t(i)]->GetCommandId() == nCmdID) return i;
  return -1;
}

// A result of 0 can mean a bad index as well as a button whose id is 0.
UINT CTkToolControlBar::GetCommandIdAt(int nIndex) const {
  CTkBarButton* pButton = GetButton(nIndex);
  return pButton ? pButton->GetCommandId() : 0;
}

// A negative index appends, and one past the end of the list fails.
bool CTkToolControlBar::InsertButton(int nIndex, UINT nCmdID, bool bRecalc) {
  const int nCount = GetButtonsCount();
  if (nIndex < 0) nIndex = nCount;
  if (nIndex > nCount) return false;
  // The chevron must stay last, because the layout loops recognise it only in that place. With
  // three buttons and a chevron, appending gives index 4, which becomes 3.
  if (nIndex == nCount && nCount > 0 && m_buttons.back() == m_pExpandButton && m_pExpandButton) nIndex = nCount - 1;
  try {
    // The pointer stays owned here until the list has taken it, so a failed insert does not leak
    // the button.
    auto pButton = std::make_unique<CTkBarButton>(this, nCmdID, 0);
    m_buttons.insert(m_buttons.begin() + nIndex, pButton.get());
    pButton.release();
  } catch (...) {
    return false;
  }
  // These are positions in the list, and they would point at the wrong button once others have
  // shifted.
  m_nTrackingIndex = m_nPressedIndex = m_nHotIndex = -1;
  if (bRecalc) RequestParentLayout();
  return true;
}

// The chevron cannot be removed this way; it goes only with the whole list.
bool CTkToolControlBar::RemoveButton(int nIndex, bool bRecalc) {
  CTkBarButton* pButton = GetButton(nIndex);
  if (!pButton || pButton == m_pExpandButton) return false;
  // The chevron's hidden list holds plain pointers to the same buttons, so the entry must go
  // before the button is deleted.
  if (m_pExpandButton) {
    auto& hidden = m_pExpandButton->m_hidden;
    hidden.erase(std::remove(hidden.begin(), hidden.end(), pButton), hidden.end());
  }
  m_buttons.erase(m_buttons.begin() + nIndex);
  delete pButton;
  m_nTrackingIndex = m_nPressedIndex = m_nHotIndex = -1;
  if (bRecalc) RequestParentLayout();
  return true;
}

// The list is emptied by the swap before the first delete, so code reached from a button's
// destructor finds no half-deleted list. The chevron is an element of the list and is deleted by
// the loop, which is why its pointer is only cleared.
void CTkToolControlBar::RemoveAllButtons() {
  if (m_pExpandButton) m_pExpandButton->m_hidden.clear();
  std::vector<CTkBarButton*> buttons;
  buttons.swap(m_buttons);
  for (CTkBarButton* pButton : buttons) delete pButton;
  m_pExpandButton = nullptr;
  m_nTrackingIndex = m_nPressedIndex = m_nHotIndex = -1;
}

CTkBarContentExpandButton* CTkToolControlBar::CreateExpandButton() {
  if (m_nBarOptions & optPanel) return nullptr;
  return new CTkBarContentExpandButton(this);
}

// Replaces the whole list. A null or empty id array is a success that leaves the bar without
// buttons and without a chevron. No layout is requested here; that is left to the caller.
bool CTkToolControlBar::SetButtons(const UINT* pIDs, int nCount) {
  RemoveAllButtons();
  if (!pIDs || nCount <= 0) return true;
  try {
    // Reserves room for the chevron too, so that no push_back has to reallocate and throw while a
    // new button is held by nothing but a temporary pointer.
    m_buttons.reserve(size_t(nCount) + 1);
    for (int i = 0; i < nCount; ++i) m_buttons.push_back(new CTkBarButton(this, pIDs[i], 0));
    if (CTkBarContentExpandButton* pChevron = CreateExpandButton()) {
      m_pExpandButton = pChevron;
      m_buttons.push_back(pChevron);
    }
  } catch (...) {
    return false;
  }
  return true;
}

// The id array comes from the command manager and is freed here with delete[] once SetButtons has
// read it. If the resource cannot be loaded, the existing buttons stay as they are.
bool CTkToolControlBar::LoadToolBar(UINT nResourceID) {
  UINT* pIDs = nullptr;
  int nCount = 0;
  LPCSTR profile = CTkPopupMenuWnd::ProfileOf(GetSafeHwnd());
  if (!TkCmdManager()->LoadToolBarResource(profile, MAKEINTRESOURCE(nResourceID), &pIDs, &nCount, false, true,
                                           RGB(192, 192, 192)))
    return false;
  bool bOk = SetButtons(pIDs, nCount);
  delete[] pIDs;
  return bOk;
}

void CTkToolControlBar::SetButtonStyleAt(int nIndex, UINT nStyle) {
  CTkBarButton* pButton = GetButton(nIndex);
  if (!pButton) return;
  const UINT nBefore = pButton->GetButtonStyle();
  if (nBefore == nStyle) return;
  pButton->SetButtonStyle(nStyle);
  // A button that keeps a state out of its style (the window buttons are never disabled) looks
  // as before: drawing it again would repaint the bar on every idle update for nothing.
  if (pButton->GetButtonStyle() == nBefore) return;
  InvalidateButton(nIndex);
  // Paints the change at once instead of waiting for the next WM_PAINT from the message queue.
  if (GetSafeHwnd()) UpdateWindow();
}

void CTkToolControlBar::SetDropMenuAt(int nIndex, HMENU hMenu, bool bTopLevel, bool bOwned, bool bRecalc) {
  CTkBarButton* pButton = GetButton(nIndex);
  if (!pButton) return;
  pButton->SetDropMenu(hMenu, bTopLevel, bOwned);
  if (bRecalc) RequestParentLayout();
}

void CTkToolControlBar::SetAppendsWindowListAt(int nIndex, bool bOn) {
  if (CTkBarButton* pButton = GetButton(nIndex)) pButton->SetAppendsWindowList(bOn);
}

CRect CTkToolControlBar::GetButtonArea(int nIndex) const {
  CTkBarButton* pButton = GetButton(nIndex);
  return pButton ? pButton->GetArea() : CRect(0, 0, 0, 0);
}

CWnd* CTkToolControlBar::GetOwnerOrParent() const {
  // A stored owner may have been destroyed since, in which case the parent takes its place.
  // FromHandle may return a temporary object, so the result should not be kept beyond the current
  // message.
  if (m_hWndOwner && ::IsWindow(m_hWndOwner)) return CWnd::FromHandle(m_hWndOwner);
  return GetParent();
}

// Leaves the rectangle untouched, so callers must set it to zero first, as CalcLayoutPass does.
void CTkToolControlBar::GetLayoutMargins(CRect*, bool) const {}

HWND CTkToolControlBar::GetActiveDocumentFrame(bool* pbMaximised) const {
  if (pbMaximised) *pbMaximised = false;
  return nullptr;
}

// Chooses which set of row breaks is in use. Breaks are set and read per kind, so wrapping a
// floating bar leaves the breaks of its docked forms alone. A bar without a window or outside a
// frame counts as floating.
int CTkToolControlBar::GetLayoutKind() const {
  if (IsInNonFrameParent() || !GetSafeHwnd() || IsFloating()) return kindFloat;
  return IsDockedVertically() ? kindVert : kindHorz;
}

void CTkToolControlBar::SetDockRecord(void* pRecord) {
  // Copies the full size of the record, so the caller's buffer must be at least that large.
  if (pRecord) memcpy(&m_dockRecord, pRecord, sizeof m_dockRecord);
}

// ---- Sizes ----

CFont* CTkToolControlBar::SelectBarFont(CDC& dc, bool bHorizontal) const {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  // The condition groups as (horizontal or panel), so a panel gets the normal font in either
  // orientation. The font that was selected before is returned for the caller to restore.
  return dc.SelectObject(&pm->GetFont(bHorizontal || (m_nBarOptions & optPanel) ? TKFONT_NORMAL : TKFONT_NORMAL_VERT));
}


// Before the window exists the handle is null, and GetDC then returns the screen's DC, so sizes
// can be measured that early too.
CTkBarMeasureDC::CTkBarMeasureDC(const CTkToolControlBar* pBar, bool bHorizontal) : m_hWnd(pBar->GetSafeHwnd()) {
  dc.Attach(::GetDC(m_hWnd));
  m_pOldFont = pBar->SelectBarFont(dc, bHorizontal);
}

// The old font goes back before the DC is released. Detaching keeps the CDC destructor from
// deleting a DC that has to be given back with ReleaseDC.
CTkBarMeasureDC::~CTkBarMeasureDC() {
  if (m_pOldFont) dc.SelectObject(m_pOldFont);
  ::ReleaseDC(m_hWnd, dc.Detach());
}

// A separator disappears together with the button right after it, so hiding a button does not
// leave two separators side by side. CalcSize, WrapRows and WrapColumns all use this test, which
// keeps them in agreement about what takes up room.
bool TkIsSkippedButton(const std::vector<CTkBarButton*>& buttons, size_t i) {
  CTkBarButton* pButton = buttons[i];
  if (pButton->GetButtonStyle() & TKBS_HIDDEN) return true;
  return pButton->IsSeparatorItem() && i + 1 < buttons.size() && (buttons[i + 1]->GetButtonStyle() & TKBS_HIDDEN);
}

// Adds up the buttons along the row breaks that are already set, so WrapRows or WrapColumns must
// have run first for the same layout kind. A vertical bar that wraps fills columns, one that does
// not is a single stack, and the others run in rows. A bar without buttons returns the bare
// default size, with no borders or gripper.
CSize CTkToolControlBar::CalcSize(bool bVertical) {
  const bool bPanel = (m_nBarOptions & optPanel) != 0;
  const bool bWraps = WrapsWhenDocked();
  const CSize def = GetDefaultButtonSize();
  CSize result = def;
  if (!m_buttons.empty()) {
    const bool bColumns = bWraps && bVertical && !bPanel;
    const bool bStacked = bVertical && !bWraps && !bPanel;
    const bool bFloating = IsFloating();
    const int kind = GetLayoutKind();
    const int gap = ToolkitAutoPtrGet()->GetBarGripperGap(this);
    int rowThickness = bColumns ? def.cx : def.cy;
    // Positions start at 1 to leave a one-pixel edge. Three buttons of 23 x 22 move x from 1 to
    // 24, 47 and 70, which gives 70 x 23 before the borders are added.
    int x = 1, y = 1, rows = 0;
    bool bRowStart = true;
    CSize chevronCorner(0, 0);
    CTkBarMeasureDC mdc(this, !bVertical || bPanel);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
      CTkBarButton* pButton = m_buttons[i];
      if (TkIsSkippedButton(m_buttons, i)) continue;
      if (pButton == m_pExpandButton && i + 1 == m_buttons.size()) {
        // A floating bar that does not wrap when docked gets no room for the chevron.
        if (bFloating && !bWraps) break;
        if (!bFloating && !bWraps && !bPanel) {
          // The docked chevron is painted across the bar's rounded corner, and the layout keeps
          // the buttons clear of it: ask for that corner too, or the last button goes into the
          // chevron even when the bar gets all it asked for.
          chevronCorner = ToolkitAutoPtrGet()->GetBarCornerSize();
        }
        // In a wrapping bar the chevron adds its full extent to the bar's length, whichever row or
        // column is the longest.
        if (bWraps) {
          CSize s = pButton->Measure(mdc.dc, def, !bVertical || bPanel);
          if (bVertical)
            result.cy += s.cy;
          else
            result.cx += s.cx;
          if (rows > 0 && !bPanel) m_nSizeState |= sizeMultiRow;
          break;
        }
      }
      CSize s = pButton->Measure(mdc.dc, def, !bVertical || bPanel);
      const bool bBreak = pButton->IsRowBreak(kind);
      // A separator at the start or end of a row divides nothing, so it takes no room there. A
      // single stack keeps its separators.
      if (pButton->IsSeparatorItem() && (bRowStart || bBreak) && !bStacked) s = CSize(0, 0);
      if (bColumns) {
        rowThickness = std::max<int>(rowThickness, s.cx);
        result.cx = std::max<int>(result.cx, x + s.cx);
        result.cy = std::max<int>(result.cy, y + s.cy);
        y += s.cy;
        bRowStart = false;
        // The break flag sits on the last button of a column, so it is acted on after that button
        // has been counted. The next column starts beyond the widest button of this one plus the
        // gap.
        if (bBreak) {
          x += rowThickness + gap;
          y = 1;
          rowThickness = def.cx;
          ++rows;
          bRowStart = true;
        }
      } else if (bStacked) {
        result.cx = std::max<int>(result.cx, x + s.cx);
        result.cy = std::max<int>(result.cy, y + s.cy);
        y += s.cy;
      } else {
        rowThickness = std::max<int>(rowThickness, s.cy);
        x += s.cx;
        result.cx = std::max<int>(result.cx, x);
        result.cy = std::max<int>(result.cy, y + s.cy);
        bRowStart = false;
        if (bBreak) {
          y += rowThickness + gap;
          rowThickness = def.cy;
          x = 1;
          ++rows;
          bRowStart = true;
        }
      }
    }
    if (bVertical)
      result.cy += chevronCorner.cy;
    else
      result.cx += chevronCorner.cx;
  } else {
    return def;
  }
  const int gap = ToolkitAutoPtrGet()->GetBarGripperGap(this);
  if (bVertical) {
    result.cx += 1;
    result.cy += m_cyTopBorder + m_cyBottomBorder + gap;
  } else {
    result.cx += m_cxLeftBorder + m_cxRightBorder + gap / 2;
  }
  if (IsFloating()) result += CSize(1, 1);
  // A docked bar's gripper strip lies beside its buttons, along the bar.
  if (QueryGripper(nullptr, nullptr))
    (bVertical ? result.cy : result.cx) += ToolkitAutoPtrGet()->GetFixedBarGripperExtent(this);
  if ((m_nBarOptions & optPanel) && IsInNonFrameParent() && GetSafeHwnd()) {
    // Growing a 1 x 1 rectangle by the window frame and taking the 1 off again yields the frame's
    // thickness: 2 pixels on each side give 5 x 5, so 4 are added each way.
    CRect rc(0, 0, 1, 1);
    ::AdjustWindowRectEx(&rc, GetStyle(), FALSE, GetExStyle());
    result.cx += rc.Width() - 1 + m_cxLeftBorder + m_cxRightBorder;
    result.cy += rc.Height() - 1 + m_cyTopBorder + m_cyBottomBorder;
  }
  return result;
}

// Sets the row breaks for a width of nLimit and returns the number of rows. The break is marked on
// the last button of a row, not on the first of the next. With a limit of 100, five buttons of 40
// make three rows, because the third would reach 120. For a panel, existing breaks are only
// counted, never changed.
int CTkToolControlBar::WrapRows(int nLimit, int nHeightLimit) {
  const bool bPanel = (m_nBarOptions & optPanel) != 0;
  const bool bFloating = IsFloating();
  const bool bBreaksAllowed = bFloating || nHeightLimit == 32767 || WrapsWhenDocked();
  const bool bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || bFloating;
  if (!bFloating && !bBreaksAllowed && bHorz && m_pExpandButton && !bPanel) {
    CTkBarMeasureDC mdc(this, true);
    nLimit -= m_pExpandButton->Measure(mdc.dc, GetDefaultButtonSize(), true).cx;
  }
  const int kind = GetLayoutKind();
  const CSize def = GetDefaultButtonSize();
  CTkBarMeasureDC mdc(this, bHorz || bPanel);
  int x = 0, rows = 1;
  CTkBarButton* pPrevious = nullptr;
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    CTkBarButton* pButton = m_buttons[i];
    // Cleared before the hidden buttons are skipped, so that no button keeps a break from an
    // earlier wrap.
    if (!bPanel) pButton->SetRowBreak(kind, false);
    if (pButton == m_pExpandButton && i + 1 == m_buttons.size()) break;
    if (TkIsSkippedButton(m_buttons, i)) continue;
    // During a fit the sizes from its first wrap are reused, which saves measuring each button
    // again on every trial.
    CSize s = m_bReuseMeasures ? pButton->GetMeasuredSize() : pButton->Measure(mdc.dc, def, bHorz || bPanel);
    if (pButton->IsSeparatorItem() && x == 0) s = CSize(0, 0);
    // A separator never starts a new row; it may run past the limit, and the next button breaks
    // instead. The test for a previous button keeps a first button that is wider than the limit
    // from leaving an empty row before it.
    bool bNewRow = bPanel ? (pPrevious && pPrevious->IsRowBreak(kind))
                          : (bBreaksAllowed && pPrevious && x + s.cx > nLimit && !pButton->IsSeparatorItem());
    if (bNewRow) {
      if (!bPanel) pPrevious->SetRowBreak(kind, true);
      x = 0;
      ++rows;
    }
    x += s.cx;
    pPrevious = pButton;
  }
  return rows;
}

// The counterpart of WrapRows for vertical bars, returning the number of columns. The chevron's
// height is taken off the limit first, since it is placed after the buttons.
int CTkToolControlBar::WrapColumns(int nHeight) {
  const int kind = GetLayoutKind();
  const CSize def = GetDefaultButtonSize();
  CTkBarMeasureDC mdc(this, false);
  if (m_pExpandButton) nHeight -= m_pExpandButton->Measure(mdc.dc, def, false).cy;
  int columns = 1, y = 0;
  CTkBarButton* pPrevious = nullptr;
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    CTkBarButton* pButton = m_buttons[i];
    pButton->SetRowBreak(kind, false);
    if (pButton == m_pExpandButton && i + 1 == m_buttons.size()) break;
    if (TkIsSkippedButton(m_buttons, i)) continue;
    CSize s = pButton->Measure(mdc.dc, def, false);
    if (pButton->IsSeparatorItem() && y == 0) s = CSize(0, 0);
    if (pPrevious && y + s.cy > nHeight && !pButton->IsSeparatorItem()) {
      pPrevious->SetRowBreak(kind, true);
      y = 0;
      ++columns;
    }
    y += s.cy;
    pPrevious = pButton;
  }
  return columns;
}

// Only sets row breaks; the caller gets the resulting size from CalcSize. Panels and empty bars
// have nothing to wrap.
void CTkToolControlBar::FitToLength(int nLength, bool bLengthIsHeight) {
  if ((m_nBarOptions & optPanel) || m_buttons.empty()) return;
  const CSize def = GetDefaultButtonSize();
  const bool bFloating = IsFloating();
  if (!bFloating && !WrapsWhenDocked()) {
    WrapRows(bLengthIsHeight ? 32767 : nLength, bLengthIsHeight ? nLength : 32767);
    return;
  }
  if (!bFloating) {
    if (bLengthIsHeight) {
      // CalcSize adds borders, gap, gripper and chevron to the columns, so the usable height is
      // found by trying. For a length of 200 and buttons 22 high it tries 178, 167, 156 and so on
      // until the total fits. If none fits, the last trial's breaks remain.
      for (int d = std::max<int>(def.cy, nLength - def.cy); d >= 1; d -= std::max<int>(1, def.cy / 2)) {
        WrapColumns(d);
        if (CalcSize(true).cy <= nLength) break;
      }
    } else {
      WrapRows(nLength, 32767);
    }
    return;
  }
  const int step = std::max<int>(1, def.cx / 2);
  // The trial wraps of one fit measure the buttons once: nothing changes their sizes meanwhile.
  struct ReuseMeasures {
    explicit ReuseMeasures(bool& flag) : m_flag(flag) {}
    // Runs on every return path, so the next layout measures the buttons afresh.
    ~ReuseMeasures() { m_flag = false; }
    bool& m_flag;
  } reuse(m_bReuseMeasures);
  if (bLengthIsHeight) {
    if (nLength > 32766) {
      WrapRows(32767, 32767);
      return;
    }
    TkMonitorArea area;
    GetMonitorAreaFromWindow(area, GetSafeHwnd());
    const CRect rcWork = area.rcWork;
    CSize size(0, 0);
    // Widens the bar by half a button at a time until it is low enough. The search gives up once
    // the trial width exceeds the monitor's work area by more than a step, leaving the breaks of
    // that last trial.
    for (int trial = step;; trial += step) {
      WrapRows(trial, 32767);
      m_bReuseMeasures = true;
      size = CalcSize(false);
      if (trial > rcWork.Width() + step) return;
      if (size.cy <= nLength) break;
    }
    // Wraps again at the width CalcSize reported, so that the breaks match the width the bar will
    // really have.
    WrapRows(size.cx, 32767);
    return;
  }
  const int rowsAtMax = WrapRows(nLength);
  // Set only after the first wrap, which is the one that measures the buttons.
  m_bReuseMeasures = true;
  const int rowsAtMin = WrapRows(step);
  int high = nLength;
  // Looks for the narrowest width that still gives as few rows as nLength does. Throughout, high
  // gives that row count and low gives a different one, and the loop ends when they are
  // neighbours. Five buttons of 40 in a length of 150 need two rows, and the search closes in on
  // 120.
  if (rowsAtMax != rowsAtMin) {
    int low = step;
    for (;;) {
      int mid = (low + high) / 2;
      if (low >= mid) break;
      if (WrapRows(mid) == rowsAtMax)
        high = mid;
      else
        low = mid;
    }
  }
  // The last trial may have been one with too many rows, so the breaks are set again for the width
  // that was found.
  WrapRows(high);
  WrapRows(CalcSize(false).cx);
}

CSize CTkToolControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  DWORD dwMode = (bStretch ? LM_STRETCH : 0) | (bHorz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK);
  return CalcLayout(-1, dwMode);
}

CSize CTkToolControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  // A docking query without a length of its own goes the same way as the fixed layout.
  if (nLength == -1 && !(nMode & (LM_MRUWIDTH | LM_COMMIT)) && (nMode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZDOCK) != 0);
  return CalcLayout(nLength, nMode);
}

CSize CTkToolControlBar::CalcLayout(int nLength, DWORD dwMode) { return CalcLayoutPass(nLength, dwMode); }

// Picks a length, sets the breaks with FitToLength and measures with CalcSize. If the dock is too
// small for the result, it fits a second time to the room available. The size is then remembered
// for the current docking state before it is returned.
CSize CTkToolControlBar::CalcLayoutPass(int nLength, DWORD dwMode) {
  // During a refit the multi-row mark has to survive a nested pass, so only an ordinary pass
  // clears it.
  if (!(m_nSizeState & sizeRefitting)) m_nSizeState &= BYTE(~sizeMultiRow);
  const bool bFixed = m_sizeFixed.cx != 0 && m_sizeFixed.cy != 0;
  CSize def = bFixed ? m_sizeFixed : GetDefaultButtonSize();
  CSize size = def;
  const bool bHorz = (dwMode & LM_HORZ) != 0;
  const bool bPanel = (m_nBarOptions & optPanel) != 0;
  if (!m_buttons.empty()) {
    // The chevron is assumed to be needed at first. If placing the buttons leaves its hidden list
    // empty, this is reversed below and the bar is measured again.
    if (m_pExpandButton) m_pExpandButton->SetNothingHidden(false);
    int len = bHorz ? 32767 : 0;
    if (bFixed) len = m_sizeFixed.cx;
    bool bLengthIsHeight = (dwMode & LM_LENGTHY) != 0;
    if (m_dwStyle & CBRS_SIZE_DYNAMIC) {
      if (dwMode & LM_MRUWIDTH)
        len = int(m_nMRUWidth);
      else if (dwMode & LM_HORZDOCK)
        len = 32767;
      else if (dwMode & LM_VERTDOCK)
        len = 0;
      else if (nLength == -1) {
        if (m_dwStyle & CBRS_FLOATING) len = int(m_nMRUWidth);
      } else {
        CRect margins(0, 0, 0, 0);
        GetLayoutMargins(&margins, bHorz);
        // Converts the caller's length by the margins; after the fit the same difference is
        // applied to the size with the opposite sign.
        len = nLength + (bLengthIsHeight ? margins.bottom - margins.top : margins.right - margins.left);
      }
    }
    const bool bWraps = WrapsWhenDocked();
    CWnd* pDock = m_pDockBar ? static_cast<CWnd*>(m_pDockBar) : GetParentFrame();
    // A vertical wrapping bar is limited by the height of its dock, whatever length was asked for.
    if (bWraps && !bHorz && !bPanel && pDock && pDock->GetSafeHwnd()) {
      CRect rc;
      pDock->GetClientRect(&rc);
      len = rc.Height();
      bLengthIsHeight = true;
    }
    FitToLength(len, bLengthIsHeight);
    size = CalcSize(!bHorz);
    int newLen = len;
    if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && bWraps && !bPanel && pDock && pDock->GetSafeHwnd()) {
      CSize allowance(6, 6);
      if (m_pExpandButton && m_pExpandButton->IsShown()) {
        CSize s = m_pExpandButton->GetMeasuredSize();
        if (bHorz)
          allowance.cx += s.cx;
        else
          allowance.cy += s.cy;
      }
      CRect rc;
      pDock->GetClientRect(&rc);
      int avail = bHorz ? rc.Width() : rc.Height();
      int need = bHorz ? size.cx + allowance.cx : size.cy + allowance.cy;
      // In a dock 800 wide, a bar of 790 with a 12-pixel chevron has an allowance of 6 + 12 and
      // needs 808, so it is fitted again to 782. A dock without any extent yet is ignored.
      if (need > avail && avail > 0) newLen = std::max<int>(1, avail - (bHorz ? allowance.cx : allowance.cy));
    }
    if (newLen != len && !(m_nSizeState & sizeRefitting)) {
      // While this flag is set, a pass entered from RecalcButtonLayout does not start another
      // refit.
      m_nSizeState |= sizeMultiRow | sizeRefitting;
      if (bHorz) {
        FitToLength(newLen, false);
        size = CalcSize(false);
      } else {
        FitToLength(newLen, true);
        size = CalcSize(true);
      }
      if (newLen != 32767) RecalcButtonLayout();
      m_nSizeState &= BYTE(~sizeRefitting);
    } else if (len != 32767) {
      RecalcButtonLayout();
    }
    if (m_pExpandButton && m_pExpandButton->m_hidden.empty()) {
      m_pExpandButton->SetNothingHidden(true);
      size = CalcSize(!bHorz);
    }
    // Remembers the committed width, which later layouts use when they are called with LM_MRUWIDTH
    // or for a floating bar without a length.
    if ((dwMode & LM_COMMIT) && bHorz && (m_dwStyle & (CBRS_FLOATING | CBRS_SIZE_DYNAMIC))) m_nMRUWidth = UINT(size.cx);
    CRect margins(0, 0, 0, 0);
    GetLayoutMargins(&margins, bHorz);
    size.cx += margins.left - margins.right;
    size.cy += margins.top - margins.bottom;
    // The MFC base returns 32767 along the bar when stretching and 0 otherwise, so this lengthens
    // a stretched bar and leaves others at their own size.
    CSize minimum = CControlBar::CalcFixedLayout((dwMode & LM_STRETCH) != 0, bHorz);
    size.cx = std::max<int>(size.cx, minimum.cx);
    size.cy = std::max<int>(size.cy, minimum.cy);
  }
  if (IsFloating()) {
    size.cx = std::max<int>(size.cx, def.cx * 2);
    m_sizeFloating = size;
  } else if (IsDockedHorizontally()) {
    m_sizeHorzDocked = size;
    m_nNcExtentX = size.cy;
  } else {
    m_sizeVertDocked = size;
    m_nNcExtentY = size.cx;
  }
  // Added after the size has been stored, so the remembered sizes do not include these 4 pixels.
  if (!m_pDockSite) {
    if (IsDockedHorizontally())
      size.cy += 4;
    else
      size.cx += 4;
  }
  // A fixed size overrides the computed one, but only after the sizes above have been stored and
  // the buttons placed.
  if (bFixed) {
    RecalcButtonLayout();
    return m_sizeFixed;
  }
  return size;
}

// The least useful bar shows the chevron and its smallest button. A chevron of 12 and a smallest
// button of 23 give 12 + 2 + 23 + 2 = 39 along the bar, plus any gripper.
CSize CTkToolControlBar::GetMinSize() const {
  const bool bHorz = IsDockedHorizontally() || IsFloating();
  // The cast is needed because calculating a layout also stores sizes and sets flags in the bar.
  if (m_nBarOptions & optPanel) return const_cast<CTkToolControlBar*>(this)->CalcFixedLayout(FALSE, bHorz);
  CTkBarMeasureDC mdc(this, bHorz);
  const CSize def = GetDefaultButtonSize();
  CSize result(0, 0);
  if (m_pExpandButton) {
    result = m_pExpandButton->Measure(mdc.dc, def, bHorz);
    if (bHorz)
      result.cx += 2;
    else
      result.cy += 2;
  }
  int smallest = -1;
  for (CTkBarButton* pButton : m_buttons) {
    // Separators and hidden buttons are left out, since either could otherwise set a minimum in
    // which no real button fits.
    if (pButton == m_pExpandButton || pButton->IsSeparatorItem() || (pButton->GetButtonStyle() & TKBS_HIDDEN))
      continue;
    CSize s = pButton->Measure(mdc.dc, def, bHorz);
    int extent = bHorz ? s.cx : s.cy;
    if (smallest < 0 || extent < smallest) smallest = extent;
  }
  if (smallest >= 0) {
    if (bHorz)
      result.cx += smallest + 2;
    else
      result.cy += smallest + 2;
  }
  // The gripper strip stays whatever room the bar is given.
  if (QueryGripper(nullptr, nullptr))
    (bHorz ? result.cx : result.cy) +=
        ToolkitAutoPtrGet()->GetFixedBarGripperExtent(const_cast<CTkToolControlBar*>(this));
  return result;
}

// ---- Relayout triggers ----

void CTkToolControlBar::RequestParentLayout() {
  // Makes the call harmless before the window exists, so buttons can be inserted or removed at
  // that stage with bRecalc set.
  if (!GetSafeHwnd() || !::IsWindow(m_hWnd)) return;
  CTkControlBar::RequestParentLayout();
  RecalcButtonLayout();
  if (IsInNonFrameParent()) {
    Invalidate();
    UpdateWindow();
  } else if (WrapsWhenDocked() && m_pDockBar && m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockOuterBar))) {
    // Wrapping can change the number of rows and with it the bar's thickness, so the frame has to
    // be laid out as well.
    static_cast<CTkDockOuterBar*>(m_pDockBar)->RequestFrameLayout();
  }
}

CFrameWnd* CTkToolControlBar::GetFrameForLayout() const {
  CWnd* pFrame = GetParentFrame();
  // A floating bar's nearest frame is its mini frame, so the search goes on from there to the
  // frame that owns it. The result can be null.
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) pFrame = pFrame->GetParentFrame();
  return DYNAMIC_DOWNCAST(CFrameWnd, pFrame);
}

DWORD CTkToolControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout) {
  DWORD dwStyle = CTkControlBar::RecalcDelayShow(lpLayout);
  // The buttons are placed only after the base class has handled the layout, and only for a
  // visible docked bar inside a frame.
  if (GetSafeHwnd() && IsVisible() && IsDocked() && !IsInNonFrameParent()) RecalcButtonLayout();
  return dwStyle;
}

bool CTkToolControlBar::ToggleDocking() {
  if (m_pDockContext) m_pDockContext->ToggleDocking();
  // The frame is laid out at its next idle time, not during this call.
  if (CFrameWnd* pFrame = GetFrameForLayout()) pFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
  RecalcNonClient();
  return true;
}

// Outside a frame the command states come from the owner or parent instead of pTarget, and the
// base class is not called. In a frame the base class goes first, and the buttons are left alone
// while a bar is being dragged.
void CTkToolControlBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CCmdTarget* pUpdateTarget = pTarget;
  if (IsInNonFrameParent()) {
    pUpdateTarget = GetOwnerOrParent();
  } else {
    CTkControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    if (GetDraggedBar() || !pTarget) return;
  }
  if (!GetSafeHwnd() || !IsWindowVisible() || !pUpdateTarget) return;
  for (int i = 0; i < GetButtonsCount(); ++i)
    m_buttons[size_t(i)]->UpdateCommandState(pUpdateTarget, bDisableIfNoHndler != FALSE, i);
  UpdateDialogControls(pUpdateTarget, bDisableIfNoHndler);
}
