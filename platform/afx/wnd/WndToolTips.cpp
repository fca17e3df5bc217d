// Tips for any window (CWnd::EnableToolTips): one tip control per thread follows the mouse.
// Before a mouse message is translated, the nearest window on its parent chain that has tips
// enabled is asked for the tool under the mouse (OnToolHitTest); when the tool changes, the
// old one leaves the tip control and the new one joins it, then the message is relayed so
// that the control times its showing. The control asks the tool's window for the text.
#include <cstdlib>

#include "platform/afx/wnd/Wnd.h"
#include "platform/platform.h"

namespace {

struct ToolTipState {
  HWND hWndTip = nullptr;
  HWND hWndOwner = nullptr;  // the enabled window whose tool is in the control
  INT_PTR nLastHit = -1;
  TOOLINFO lastInfo{};       // that tool's window and id, to take it out again
};

thread_local ToolTipState t_tips;

bool IsMouseMessage(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK && message != WM_MOUSEWHEEL) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

void RemoveLastTool() {
  ToolTipState& st = t_tips;
  if (st.nLastHit != -1 && ::IsWindow(st.hWndTip))
    ::SendMessage(st.hWndTip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&st.lastInfo));
  st.nLastHit = -1;
  st.hWndOwner = nullptr;
  st.lastInfo = TOOLINFO{};
}

HWND TipControl(HWND hWndOwner) {
  ToolTipState& st = t_tips;
  if (!::IsWindow(st.hWndTip)) {
    // Owned by the top-level window, so that it goes with it; it shows whether or not that
    // window is active, as tips of tool windows do.
    HWND hWndTop = ::GetAncestor(hWndOwner, GA_ROOT);
    st.hWndTip = ::CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hWndTop, nullptr,
                                  AfxGetInstanceHandle(), nullptr);
    st.nLastHit = -1;
  }
  return st.hWndTip;
}

}  // namespace

BOOL CWnd::EnableToolTips(BOOL bEnable) {
  const UINT nOld = m_nFlags;
  if (bEnable)
    m_nFlags |= WF_TOOLTIPS;
  else
    m_nFlags &= ~WF_TOOLTIPS;
  if (!bEnable && t_tips.hWndOwner == m_hWnd && m_hWnd != nullptr) RemoveLastTool();
  return nOld != m_nFlags;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, tagTOOLINFO* pTI) const {
  // The topmost visible child under the point; children without an id (labels) have no tip.
  for (HWND hWndChild = ::GetWindow(m_hWnd, GW_CHILD); hWndChild != nullptr;
       hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(hWndChild)) continue;
    CRect rect;
    ::GetWindowRect(hWndChild, &rect);
    ScreenToClient(&rect);
    if (!rect.PtInRect(point)) continue;
    const int nID = ::GetDlgCtrlID(hWndChild);
    if (nID == 0 || nID == 0xFFFF || nID == -1) return -1;
    if (pTI != nullptr) {
      pTI->hwnd = m_hWnd;
      pTI->uId = reinterpret_cast<UINT_PTR>(hWndChild);
      pTI->uFlags |= TTF_IDISHWND;
      pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
    return nID;
  }
  return -1;
}

void CWnd::FilterToolTipMessage(MSG* pMsg) {
  if (m_hWnd == nullptr || !IsMouseMessage(pMsg->message)) return;
  ToolTipState& st = t_tips;
  CPoint point = pMsg->pt;
  ScreenToClient(&point);
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  INT_PTR nHit = OnToolHitTest(point, &ti);
  const bool same = nHit == st.nLastHit && st.hWndOwner == m_hWnd &&
                    (nHit == -1 || (ti.hwnd == st.lastInfo.hwnd && ti.uId == st.lastInfo.uId));
  // A text the hit test made for the tip is the caller's to free, whether or not it is used.
  auto freeText = [&ti] {
    if (ti.lpszText != nullptr && ti.lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(ti.lpszText))
      std::free(ti.lpszText);
    ti.lpszText = nullptr;
  };
  if (!same) {
    RemoveLastTool();
    if (nHit != -1) {
      // What the hit test left open: the tool belongs to this window, is known by the
      // answer and covers the whole window, and the window gives its text when asked.
      if (ti.hwnd == nullptr) ti.hwnd = m_hWnd;
      if (!(ti.uFlags & TTF_IDISHWND)) {
        if (ti.uId == 0) ti.uId = UINT_PTR(nHit);
        if (::IsRectEmpty(&ti.rect)) ::GetClientRect(ti.hwnd, &ti.rect);
      }
      if (ti.lpszText == nullptr) ti.lpszText = LPSTR_TEXTCALLBACK;
      HWND hWndTip = TipControl(m_hWnd);
      if (hWndTip != nullptr && ::SendMessage(hWndTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti))) {
        ::SendMessage(hWndTip, TTM_ACTIVATE, TRUE, 0);  // a new tool ends a CancelToolTips
        st.nLastHit = nHit;
        st.hWndOwner = m_hWnd;
        st.lastInfo = TOOLINFO{};
        st.lastInfo.cbSize = sizeof(TOOLINFO);
        st.lastInfo.hwnd = ti.hwnd;
        st.lastInfo.uId = ti.uId;
        st.lastInfo.uFlags = ti.uFlags;
      }
    }
  }
  freeText();
  if (st.nLastHit == -1 || !::IsWindow(st.hWndTip)) return;
  // The control matches messages by the tool's window: give it the message as that window
  // would have seen it.
  MSG relay = *pMsg;
  HWND hWndTool = (st.lastInfo.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(st.lastInfo.uId) : st.lastInfo.hwnd;
  if (relay.message >= WM_MOUSEFIRST && relay.message <= WM_MOUSELAST) {
    CPoint ptTool = pMsg->pt;
    ::ScreenToClient(hWndTool, &ptTool);
    relay.lParam = MAKELPARAM(ptTool.x, ptTool.y);
  }
  relay.hwnd = hWndTool;
  ::SendMessage(st.hWndTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}

void CWnd::CancelToolTips(BOOL bKeys) {
  const HWND hWndTip = t_tips.hWndTip;
  if (!::IsWindow(hWndTip)) return;
  // Switched off, not only hidden: the control would show the tip again once the mouse rests
  // on the same tool (a drag that has just begun over it, say).
  ::SendMessage(hWndTip, TTM_ACTIVATE, FALSE, 0);
  if (bKeys) ::SendMessage(hWndTip, TTM_TRACKACTIVATE, FALSE, 0);
}

// Called for every message before it is translated (CWnd::WalkPreTranslateTree).
void AfxRelayToolTipMessage(MSG* pMsg) {
  if (pMsg == nullptr || pMsg->hwnd == nullptr || !IsMouseMessage(pMsg->message)) return;
  for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd != nullptr && (pWnd->m_nFlags & WF_TOOLTIPS)) {
      pWnd->FilterToolTipMessage(pMsg);
      return;
    }
  }
  // Off every window with tips: the last tool leaves the control, and its tip goes.
  if (t_tips.nLastHit != -1) RemoveLastTool();
}
