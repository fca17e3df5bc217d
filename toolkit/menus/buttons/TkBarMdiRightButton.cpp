/*
 * Lays out, draws and operates several window buttons as boxes inside one bar button. The boxes
 * are not stored: ComputeLayout gets their sizes and flags from the menu bar and PlaceBoxes turns
 * them into rectangles, afresh for each drawing, click or tip. MdiWindowBoxes pairs the rectangles
 * with system commands, and SysCommandAt looks up a point in that list. The restore box can carry
 * the same command as the maximise box, so the code recognises it by its rectangle.
 */
#include "toolkit/menus/buttons/TkBarMdiRightButton.h"

#include <algorithm>
#include <array>

#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/toolbars/TkMenuControlBar.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

IMPLEMENT_DYNCREATE(CTkBarMdiRightButton, CTkBarMdiDocButton)

namespace {
struct MdiWindowBox {
  CRect rc;
  UINT cmd;
};

// The boxes of the window buttons with their commands; the restore box maximises a main window
// that is not zoomed.
std::array<MdiWindowBox, 5> MdiWindowBoxes(const TkWindowButtonsLayout& layout, CWnd* pMain) {
  const bool bZoomed = pMain && pMain->IsZoomed();
  return {{{layout.rcHelp, SC_CONTEXTHELP},
           {layout.rcMin, SC_MINIMIZE},
           {layout.rcRestore, UINT(bZoomed ? SC_RESTORE : SC_MAXIMIZE)},
           {layout.rcMax, SC_MAXIMIZE},
           {layout.rcClose, SC_CLOSE}}};
}
}  // namespace

void TkWindowButtonsLayout::PlaceBoxes(const CRect& area, bool bHorizontal) {
  // Boxes whose flag is not set stay empty, and the drawing and the hit test skip empty boxes.
  rcClose = rcMax = rcRestore = rcMin = rcHelp = CRect(0, 0, 0, 0);
  if (area.IsRectEmpty()) return;
  // Boxes run along the bar from a margin of 2 with gaps of 2 and are centred across it. With
  // area.left 100, cxBox 16, a height of 24 and cyBox 14, the first box spans 102 to 118 at top +
  // 5 and the second starts at 120.
  int pos = bHorizontal ? area.left + 2 : area.top + 2;
  auto next = [&](CRect& box) {
    if (bHorizontal) {
      int top = area.top + (area.Height() - cyBox) / 2;
      box = CRect(pos, top, pos + cxBox, top + cyBox);
      pos += cxBox + 2;
    } else {
      int left = area.left + (area.Width() - cxBox) / 2;
      box = CRect(left, pos, left + cxBox, pos + cyBox);
      pos += cyBox + 2;
    }
  };
  if (nFlags & helpBox) next(rcHelp);
  // The minimise flag brings the restore box with it, and rcMax is placed only without that flag,
  // so the two never appear together.
  if (nFlags & minBox) {
    next(rcMin);
    next(rcRestore);
  } else if (nFlags & maxBox) {
    next(rcMax);
  }
  if (nFlags & closeBox) next(rcClose);
}

bool CTkBarMdiRightButton::ComputeLayout(TkWindowButtonsLayout& layout) const {
  auto* pBar = DYNAMIC_DOWNCAST(CTkMenuControlBar, m_pBar);
  // The direction comes from the layout flag, since callers such as OnMouseClick and FillToolTip
  // are not told it.
  const bool bHorz = !(m_nLayoutFlags & lfVertical);
  if (!pBar || !pBar->ComputeWindowButtonsLayout(layout, this, bHorz)) return false;
  layout.PlaceBoxes(m_rcArea, bHorz);
  return true;
}

CWnd* CTkBarMdiRightButton::GetMainWindow() const {
  CWnd* pMain = AfxGetMainWnd();
  return pMain && pMain->GetSafeHwnd() ? pMain : GetCommandTarget();
}

UINT CTkBarMdiRightButton::SysCommandAt(CPoint point, CRect* pBox) const {
  TkWindowButtonsLayout layout;
  if (!ComputeLayout(layout)) return 0;
  for (const MdiWindowBox& box : MdiWindowBoxes(layout, GetMainWindow()))
    if (!box.rc.IsRectEmpty() && box.rc.PtInRect(point)) {
      if (pBox) *pBox = box.rc;
      return box.cmd;
    }
  return 0;
}

CSize CTkBarMdiRightButton::Measure(CDC&, CSize sizePreset, bool bHorizontal) {
  TkWindowButtonsLayout layout;
  auto* pBar = DYNAMIC_DOWNCAST(CTkMenuControlBar, m_pBar);
  // Without a menu bar or a layout the button shrinks to 1 x 1 instead of reporting an unset size.
  if (!pBar || !pBar->ComputeWindowButtonsLayout(layout, this, bHorizontal)) {
    m_sizeMeasured = CSize(1, 1);
    return m_sizeMeasured;
  }
  // The length along the bar comes from the boxes, and only the size across it can grow: a layout
  // of 60 x 18 with a preset height of 22 gives 60 x 22 on a horizontal bar.
  CSize size(layout.cx, layout.cy);
  if (bHorizontal)
    size.cy = std::max<int>(size.cy, sizePreset.cy);
  else
    size.cx = std::max<int>(size.cx, sizePreset.cx);
  m_sizeMeasured = size;
  return size;
}

void CTkBarMdiRightButton::Draw(CDC& dc, bool) {
  TkWindowButtonsLayout layout;
  if (!IsShown() || !ComputeLayout(layout)) return;
  // The hot and down states belong to the whole button, so the cursor position picks the one box
  // that shows them.
  CPoint cursor(-1, -1);
  if (m_pBar && m_pBar->GetSafeHwnd()) {
    ::GetCursorPos(&cursor);
    m_pBar->ScreenToClient(&cursor);
  }
  const bool bEnabled = !(m_nStyle & TKBS_DISABLED);
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  for (const MdiWindowBox& box : MdiWindowBoxes(layout, GetMainWindow())) {
    if (box.rc.IsRectEmpty()) continue;
    const bool bIn = box.rc.PtInRect(cursor) != FALSE;
    const bool bHot = IsHot() && bIn;
    const bool bPushed = IsDownState() && bIn;
    PaintButtonData data(this, 0, box.rc, "", nullptr, 5, nullptr, box.cmd, true, true, bHot, bPushed, false,
                         bEnabled, true, false, false, false, !((bHot || bPushed) && bEnabled));
    pm->PaintPushButton(dc, data);
  }
}

void CTkBarMdiRightButton::OnMouseClick(CPoint point, bool bDown) {
  // Boxes act on release, and only the box under the release point counts.
  if (bDown) return;
  CRect box;
  const UINT cmd = SysCommandAt(point, &box);
  CWnd* pMain = GetMainWindow();
  if (!cmd || !pMain) return;
  TkWindowButtonsLayout layout;
  ComputeLayout(layout);
  // The command cannot tell this box from the maximise box while the window is not zoomed, as both
  // then carry SC_MAXIMIZE.
  if (box == layout.rcRestore) {
    pMain->ShowWindow(pMain->IsZoomed() ? SW_RESTORE : SW_MAXIMIZE);
    return;
  }
  CPoint screen = point;
  if (m_pBar) m_pBar->ClientToScreen(&screen);
  // Posted and not sent, so this handler has returned before the window minimises or closes.
  pMain->PostMessage(WM_SYSCOMMAND, cmd, MAKELPARAM(screen.x, screen.y));
}

INT_PTR CTkBarMdiRightButton::FillToolTip(CPoint point, TOOLINFO* pTI) {
  CRect box;
  const UINT cmd = SysCommandAt(point, &box);
  if (!cmd) return -1;
  TkWindowButtonsLayout layout;
  ComputeLayout(layout);
  UINT nID = 0;
  if (cmd == SC_CONTEXTHELP)
    nID = 0xE145;
  else if (cmd == SC_MINIMIZE)
    nID = 0xEF02;
  else if (cmd == SC_CLOSE)
    nID = 0xEF06;
  else if (box == layout.rcRestore)
    nID = 0xEF12;
  else
    nID = 0xEF03;
  // HelpHitTest passes a null record and uses the returned id alone.
  if (pTI) {
    pTI->rect = box;
    pTI->uId = nID;
    pTI->hwnd = m_pBar ? m_pBar->GetSafeHwnd() : nullptr;
    CString text;
    if (!text.LoadString(nID)) text.Empty();
    // These strings hold a status prompt, a line feed and the tip, so "Quit the program\nClose"
    // yields "Close". A text without a line feed is used whole.
    int nLineFeed = text.Find('\n');
    if (nLineFeed >= 0) text = text.Mid(nLineFeed + 1);
    SetToolTipText(pTI, text);
  }
  return nID;
}

bool CTkBarMdiRightButton::AppendToPopup(CTkPopupMenuWnd* pPopup) {
  TkWindowButtonsLayout layout;
  if (!pPopup || !ComputeLayout(layout)) return false;
  const int count = pPopup->GetItemCount();
  if (count > 0 && !pPopup->GetItem(count - 1).IsSeparator()) pPopup->InsertItem(0, -1);
  HWND hTarget = layout.pTarget->m_hWnd;
  LPCSTR profile = CTkPopupMenuWnd::ProfileOf(hTarget);
  HMENU hSys = ::GetSystemMenu(hTarget, FALSE);
  auto add = [&](UINT cmd) {
    // The system commands take their texts from the window's system menu.
    if (!TkCmdManager()->GetCommand(profile, cmd)) {
      char text[128] = "";
      if (hSys) ::GetMenuString(hSys, cmd, text, sizeof text, MF_BYCOMMAND);
      if (CTkCommandItem* pCmd = TkCmdManager()->AllocateCommand(profile, cmd)) pCmd->m_strMenuText = text;
    }
    pPopup->InsertItem(int(cmd), -1, nullptr, nullptr, hTarget);
  };
  if (layout.nFlags & TkWindowButtonsLayout::helpBox) add(SC_CONTEXTHELP);
  if (layout.nFlags & TkWindowButtonsLayout::minBox) {
    add(SC_MINIMIZE);
    add(SC_RESTORE);
  }
  // With the minimise flag the restore item is already in the popup, so maximise is added; without
  // it this flag adds restore.
  if (layout.nFlags & TkWindowButtonsLayout::maxBox) add((layout.nFlags & TkWindowButtonsLayout::minBox) ? SC_MAXIMIZE : SC_RESTORE);
  if (layout.nFlags & TkWindowButtonsLayout::closeBox) add(SC_CLOSE);
  return true;
}
