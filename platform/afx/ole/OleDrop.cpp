/*
 * Carries out drag and drop inside one program by reading the message queue in a loop. DoDragDrop
 * holds the mouse capture, looks up the registered target under the mouse as it moves, and sends
 * it enter, over, leave and drop calls with a COleDataObject that only points at the source. The
 * last effect the target offered, cut down to what the source allows, decides whether the release
 * drops. Register and Revoke keep the window-to-target map that the lookup reads. A target gets
 * copies of the data blocks, while the source keeps and frees its own.
 */
#include "platform/afx/ole/OleDrop.h"

#include <cstring>

#include "platform/afx/wnd/Wnd.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

// The registered targets by window. Drags run on the thread that owns the windows.
std::map<HWND, COleDropTarget*>& Targets() {
  static std::map<HWND, COleDropTarget*> targets;
  return targets;
}

// The target of the window under `pt`, or of its nearest ancestor that has one.
COleDropTarget* TargetAt(POINT pt, HWND& window) {
  for (HWND w = WindowFromPoint(pt); w; w = GetParent(w)) {
    auto it = Targets().find(w);
    if (it != Targets().end() && IsWindow(w)) {
      window = w;
      return it->second;
    }
  }
  window = nullptr;
  return nullptr;
}

CPoint ClientPoint(HWND w, POINT screen) {
  POINT p = screen;
  ScreenToClient(w, &p);
  return CPoint(p.x, p.y);
}

// One effect out of what the target offered and the source allows, the strongest first.
DROPEFFECT Pick(DROPEFFECT offered, DWORD allowed) {
  // Offered copy and move (3) against a source allowing only copy (1) leaves 1. DROPEFFECT_SCROLL
  // matches none of the tests, so it never comes out as a result.
  DROPEFFECT both = offered & allowed;
  if (both & DROPEFFECT_MOVE) return DROPEFFECT_MOVE;
  if (both & DROPEFFECT_COPY) return DROPEFFECT_COPY;
  if (both & DROPEFFECT_LINK) return DROPEFFECT_LINK;
  return DROPEFFECT_NONE;
}

HGLOBAL CopyGlobal(HGLOBAL g) {
  SIZE_T n = GlobalSize(g);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
  if (!copy) return NULL;
  void* from = GlobalLock(g);
  void* to = GlobalLock(copy);
  if (from && to && n) memcpy(to, from, n);
  if (from) GlobalUnlock(g);
  if (to) GlobalUnlock(copy);
  return copy;
}

}  // namespace

// ---- COleDataSource ----

COleDataSource::~COleDataSource() { Empty(); }

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC) {
  auto it = m_data.find(cfFormat);
  // Caching the same handle again must not free it, as it stays in the map.
  if (it != m_data.end() && it->second != hGlobal) GlobalFree(it->second);
  if (hGlobal) m_data[cfFormat] = hGlobal;
  else if (it != m_data.end()) m_data.erase(it);
}

void COleDataSource::Empty() {
  for (auto& [format, global] : m_data) GlobalFree(global);
  m_data.clear();
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag, void*) {
  POINT start;
  GetCursorPos(&start);
  RECT begin;
  if (lpRectStartDrag) {
    begin = *lpRectStartDrag;
  } else {
    int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
    // PtInRect leaves out the right and bottom edges, so the + 1 makes the margin equal on both
    // sides: with cx = 4 around 100, x from 96 to 104 is inside.
    begin = {start.x - cx, start.y - cy, start.x + cx + 1, start.y + cy + 1};
  }
  HWND owner = GetCapture();
  if (!owner) owner = WindowFromPoint(start);
  if (!owner) owner = GetActiveWindow();
  if (!owner) return DROPEFFECT_NONE;
  SetCapture(owner);

  COleDataObject data;
  data.Attach(this);
  bool started = false;
  COleDropTarget* target = nullptr;
  HWND targetWnd = nullptr;
  DROPEFFECT offered = DROPEFFECT_NONE, result = DROPEFFECT_NONE;
  // Clearing the target makes a repeated call do nothing, so an entered target does not hear a
  // second leave.
  auto leave = [&] {
    if (target) target->OnDragLeave(CWnd::FromHandle(targetWnd));
    target = nullptr;
    targetWnd = nullptr;
  };
  MSG msg;
  for (;;) {
    if (GetCapture() != owner) {  // someone took the mouse away: the drag is off
      leave();
      break;
    }
    if (!GetMessage(&msg, NULL, 0, 0)) {
      leave();
      // The quit message was taken from the queue here; posting it again lets the caller's own
      // loop end too.
      PostQuitMessage((int)msg.wParam);
      break;
    }
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
      // The words are signed because a captured mouse can lie left of or above the window: 0xFFFF
      // means -1.
      POINT pt = {(SHORT)LOWORD(msg.lParam), (SHORT)HIWORD(msg.lParam)};
      ClientToScreen(msg.hwnd, &pt);
      DWORD keys = (DWORD)msg.wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL);
      if (msg.message == WM_MOUSEMOVE) {
        if (!started) {
          if (!(keys & (MK_LBUTTON | MK_RBUTTON))) break;  // released before the drag began
          if (PtInRect(&begin, pt)) continue;
          started = true;
        }
        HWND w;
        COleDropTarget* now = TargetAt(pt, w);
        if (now != target || w != targetWnd) {
          leave();
          target = now;
          targetWnd = w;
          offered = target ? target->OnDragEnter(CWnd::FromHandle(w), &data, keys, ClientPoint(w, pt)) : DROPEFFECT_NONE;
        } else if (target) {
          offered = target->OnDragOver(CWnd::FromHandle(w), &data, keys, ClientPoint(w, pt));
        }
        continue;
      }
      if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
        if (started && target) {
          // The drop goes to the target of the last move, using its latest answer. With no effect
          // in common it hears a leave instead.
          DROPEFFECT effect = Pick(offered, dwEffects);
          if (effect == DROPEFFECT_NONE) {
            leave();
          } else {
            CWnd* wnd = CWnd::FromHandle(targetWnd);
            CPoint at = ClientPoint(targetWnd, pt);
            DROPEFFECT ex = target->OnDropEx(wnd, &data, effect, dwEffects, at);
            // -1 hands the drop to OnDrop, whose TRUE confirms the agreed effect; any other answer
            // is itself reduced to what the source allows.
            if (ex != (DROPEFFECT)-1) result = Pick(ex, dwEffects);
            else result = target->OnDrop(wnd, &data, effect, at) ? effect : DROPEFFECT_NONE;
          }
        }
        break;
      }
      continue;  // other buttons and the wheel do nothing during a drag
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      leave();
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (GetCapture() == owner) ReleaseCapture();
  return result;
}

// ---- COleDataObject ----

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC) const {
  return m_source && m_source->m_data.count(cfFormat) ? TRUE : FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC) const {
  if (!m_source) return NULL;
  auto it = m_source->m_data.find(cfFormat);
  return it == m_source->m_data.end() ? NULL : CopyGlobal(it->second);
}

BOOL COleDataObject::GetNextFormat(LPFORMATETC lpFormatEtc) {
  if (!m_source || !lpFormatEtc || m_next >= m_source->m_data.size()) return FALSE;
  auto it = m_source->m_data.begin();
  // The position is an index walked from the start on each call: with two formats, the calls
  // advance by 0 and 1, and the third returns FALSE.
  std::advance(it, (long)m_next++);
  *lpFormatEtc = FORMATETC{it->first, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  return TRUE;
}

// ---- COleDropTarget ----

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* pWnd) {
  // Enforces one target per window and one window per target; a registered target must be revoked
  // before it can move.
  if (!pWnd || !pWnd->m_hWnd || m_hWnd || Targets().count(pWnd->m_hWnd)) return FALSE;
  m_hWnd = pWnd->m_hWnd;
  Targets()[m_hWnd] = this;
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (!m_hWnd) return;
  auto it = Targets().find(m_hWnd);
  if (it != Targets().end() && it->second == this) Targets().erase(it);
  m_hWnd = nullptr;
}

// Both defaults refuse. Since every move within a window replaces the offer, a target that
// overrides only OnDragEnter loses its offer at the first OnDragOver.
DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
void COleDropTarget::OnDragLeave(CWnd*) {}
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) {
  return (DROPEFFECT)-1;
}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
