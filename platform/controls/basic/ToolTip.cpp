// The "tooltips_class32" class: a pop-up that shows a short text for a tool (a rectangle of
// a window, or a whole window) once the mouse has rested on it for the initial delay, and
// hides it after the auto-pop delay, on a click or when the mouse leaves. It learns where
// the mouse is from TTM_RELAYEVENT or by subclassing the tools' windows (TTF_SUBCLASS).
// Texts come with the tool, from a string resource, or from the owner (TTN_GETDISPINFO).
// Tracking tips (TTF_TRACK) show and move only when the program says so.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/controls/basic/ControlUtil.h"

namespace {

// The three timers run on the tip window itself. The initial timer waits for the mouse to rest,
// the auto-pop timer limits how long a tip stays, and the watch timer polls for the mouse leaving.
constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;
constexpr UINT_PTR kWatchTimer = 3;  // is the mouse still on the tool?
constexpr int kWatchMs = 100;

// One registered tool, identified by the pair hwnd and id. At most one of callback and resource is
// set. For a resource, text holds the string's id in decimal, not the text to show.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  bool callback = false;
  bool resource = false;
  std::string text;
  LPARAM lParam = 0;
};

// State of one tip window. current and tracked are indexes into tools, with -1 for none, so
// whatever removes a tool must also correct them, as DeleteTool does.
struct TipState {
  std::vector<Tool> tools;
  bool active = true;
  int current = -1;      // the tool under the mouse
  bool showing = false;
  bool clicked = false;  // a click hid the tip: no tip until the mouse leaves the tool
  // Has a meaning only once everShown is set; Relay checks that first.
  DWORD lastHidden = 0;
  bool everShown = false;
  int initial = -1, autoPop = -1, reshow = -1;  // -1: from the double-click time
  COLORREF bk = CLR_INVALID, fg = CLR_INVALID;
  int maxWidth = -1;
  RECT margin{};
  HFONT font = nullptr;
  std::string shownText;
  int tracked = -1;      // the tool of an active tracking tip
  POINT trackPos{};
};

using qctl::StyleOf;

// An explicit delay wins, including 0; a negative one means the default. With a double-click time
// of 500 ms the defaults are 500 initial, 5000 auto-pop and 100 reshow.
int DelayOf(const TipState* s, int which) {
  int base = static_cast<int>(GetDoubleClickTime());
  switch (which) {
    case TTDT_INITIAL: return s->initial >= 0 ? s->initial : base;
    case TTDT_AUTOPOP: return s->autoPop >= 0 ? s->autoPop : base * 10;
    case TTDT_RESHOW: return s->reshow >= 0 ? s->reshow : base / 5;
  }
  return base;
}

// The window a tool covers, where its mouse messages come from.
HWND ToolWindow(const Tool& t) { return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd; }

int FindTool(const TipState* s, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < s->tools.size(); ++i)
    if (s->tools[i].hwnd == hwnd && s->tools[i].id == id) return static_cast<int>(i);
  return -1;
}

int FindToolInfo(const TipState* s, const TOOLINFO* ti) { return ti ? FindTool(s, ti->hwnd, ti->uId) : -1; }

// The tool at a screen point, from the window the point is over.
int ToolAt(const TipState* s, HWND over, POINT screen) {
  // Tools are tried in the order they were added and the first match wins, which settles
  // overlapping rectangles.
  for (size_t i = 0; i < s->tools.size(); ++i) {
    const Tool& t = s->tools[i];
    // Tracking tools never react to the mouse; they are shown through TTM_TRACKACTIVATE.
    if (t.flags & TTF_TRACK) continue;
    if (t.flags & TTF_IDISHWND) {
      if (ToolWindow(t) == over) return static_cast<int>(i);
      continue;
    }
    if (t.hwnd != over) continue;
    // Tool rectangles are in client coordinates of their window, so the screen point is converted
    // on a copy for each tool. PtInRect leaves out the right and bottom edges.
    POINT p = screen;
    ScreenToClient(t.hwnd, &p);
    if (PtInRect(&t.rect, p)) return static_cast<int>(i);
  }
  return -1;
}

void FillToolInfo(const Tool& t, TOOLINFO* ti, bool copyText) {
  ti->uFlags = t.flags;
  ti->hwnd = t.hwnd;
  ti->uId = t.id;
  ti->rect = t.rect;
  ti->hinst = t.hinst;
  // cbSize tells which layout the caller was built with. The shorter one has no lParam, and
  // writing it would run past the end of the caller's structure.
  if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) ti->lParam = t.lParam;
  if (!copyText) return;
  // The caller gets the callback marker back instead of a text, and the owner is not asked.
  if (t.callback) {
    ti->lpszText = LPSTR_TEXTCALLBACK;
  } else if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(ti->lpszText)) {
    memcpy(ti->lpszText, t.text.c_str(), t.text.size() + 1);
  }
}

// Sorts the three meanings of the pointer. The callback marker and ordinals are recognised by
// value, before anything is read through the pointer. Ordinal 101 is stored as "101", which
// TextFor turns back into a number. Null becomes an empty text, and Show displays no tip for that.
void SetToolText(Tool& t, LPSTR text) {
  t.callback = text == LPSTR_TEXTCALLBACK;
  t.resource = !t.callback && text && IS_INTRESOURCE(text);
  if (t.callback) t.text.clear();
  else if (t.resource) t.text = std::to_string(reinterpret_cast<ULONG_PTR>(text));
  else t.text = text ? text : "";
}

// ---- Subclassed tool windows pass their mouse messages to the tips that watch them ----

struct Watched {
  // The procedure the window had before it was subclassed; WatchProc passes messages on to it.
  WNDPROC old = nullptr;
  std::vector<HWND> tips;
};
// Guards the map and the lists in it. It is not recursive, so it must not be held while a message
// is sent whose handler could come back to Watch or Unwatch.
std::mutex watchMutex;
std::map<HWND, Watched>& WatchMap() {
  // Allocated once and never destroyed, so messages that reach WatchProc during static destruction
  // still find a valid map.
  static auto* m = new std::map<HWND, Watched>;
  return *m;
}

// Stands in front of a tool window's own procedure. It copies the old procedure and the tip list
// under the lock, then relays and forwards without it, since a tip may notify its owner and the
// owner may add or delete tools.
LRESULT CALLBACK WatchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = nullptr;
  std::vector<HWND> tips;
  {
    std::lock_guard<std::mutex> lock(watchMutex);
    auto it = WatchMap().find(hwnd);
    if (it == WatchMap().end()) return DefWindowProc(hwnd, message, wParam, lParam);
    old = it->second.old;
    tips = it->second.tips;
    // WM_NCDESTROY is the last message a window gets, and its handle may be reused later, so the
    // entry goes now. The local copy of the old procedure still receives this message below.
    if (message == WM_NCDESTROY) {
      SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      WatchMap().erase(it);
    }
  }
  if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_NCMOUSEMOVE) {
    MSG msg{hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
    GetCursorPos(&msg.pt);
    // Each handle is tested just before use, because the handling of an earlier relay may have
    // destroyed a later tip in this copied list.
    for (HWND tip : tips)
      if (IsWindow(tip)) SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  return CallWindowProc(old, hwnd, message, wParam, lParam);
}

void Watch(HWND window, HWND tip) {
  if (!IsWindow(window)) return;
  std::lock_guard<std::mutex> lock(watchMutex);
  auto& m = WatchMap();
  auto it = m.find(window);
  if (it == m.end()) {
    Watched w;
    // The lock covers both the swap and the insertion. A message that arrives on another thread in
    // between waits in WatchProc until the entry exists. A window is subclassed once, and further
    // tips join its list.
    w.old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchProc)));
    it = m.emplace(window, w).first;
  }
  // Several tools can share a window; listing the tip twice would relay each mouse message to it
  // twice.
  if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end())
    it->second.tips.push_back(tip);
}

// Takes the tip off the list but leaves the window subclassed, even when the list becomes empty.
// Putting the old procedure back here could cut out another one installed on top since. WatchProc
// undoes it at WM_NCDESTROY.
void Unwatch(HWND window, HWND tip) {
  std::lock_guard<std::mutex> lock(watchMutex);
  auto it = WatchMap().find(window);
  if (it == WatchMap().end()) return;
  std::erase(it->second.tips, tip);
}

void UnwatchAll(HWND tip) {
  std::lock_guard<std::mutex> lock(watchMutex);
  for (auto& [w, watched] : WatchMap()) std::erase(watched.tips, tip);
}

// ---- Showing ----

std::string StringResource(UINT id) {
  CString loaded;
  return loaded.LoadString(id) ? std::string(loaded.GetString()) : std::string();
}

// Works out the text to show for a tool: its own, a string resource, or the owner's answer to
// TTN_GETDISPINFO. The index must be valid on entry. The callback case runs the owner's code.
std::string TextFor(HWND tip, TipState* s, int index) {
  Tool& t = s->tools[index];
  std::string text = t.text;
  if (t.resource) {
    text = StringResource(static_cast<UINT>(std::stoul(t.text)));
  } else if (t.callback) {
    NMTTDISPINFO di{};
    di.lParam = t.lParam;
    di.uFlags = t.flags;
    di.hinst = t.hinst;
    // Points at the zeroed buffer inside the structure, so an owner that does not answer yields an
    // empty text. An owner may fill that buffer, point to its own string, or give a resource
    // ordinal.
    di.lpszText = di.szText;
    NMHDR& h = di.hdr;
    h.hwndFrom = tip;
    h.idFrom = t.id;
    h.code = TTN_GETDISPINFO;
    if (t.hwnd) SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
    // The owner ran during SendMessage and may have destroyed the tip or removed tools, so both
    // are tested before its answer is used. An empty result makes Show give up.
    if (!IsWindow(tip) || index >= static_cast<int>(s->tools.size())) return {};
    if (di.lpszText == LPSTR_TEXTCALLBACK) {
      text.clear();
    } else if (di.lpszText && IS_INTRESOURCE(di.lpszText)) {
      text = StringResource(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(di.lpszText)));
    } else if (di.lpszText) {
      text = di.lpszText;
    }
    // The owner asked for its answer to be kept: the tool stops being a callback tool, and later
    // requests use the stored text without a notification.
    if (di.uFlags & TTF_DI_SETITEM) {
      t.callback = false;
      t.text = text;
    }
  }
  if (!(StyleOf(tip) & TTS_NOPREFIX)) {
    // Without TTS_NOPREFIX a tab ends the text, as menu-item texts with accelerators are shown.
    size_t tab = text.find('\t');
    // "Copy\tCtrl+C" is shown as "Copy".
    if (tab != std::string::npos) text.resize(tab);
  }
  return text;
}

// Tips draw with the GUI font unless WM_SETFONT gave one.
HFONT TipFont(const TipState* s) {
  return qctl::FontOr(s->font ? s->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

// TipSize and Paint both take their flags from here, so the text is measured the same way as it is
// drawn. A maxWidth of -1 gives one line; 0 or more turns on word breaking.
UINT TextFormat(HWND tip, TipState* s) {
  UINT f = DT_LEFT | DT_EXPANDTABS;
  f |= (StyleOf(tip) & TTS_NOPREFIX) ? DT_NOPREFIX : DT_HIDEPREFIX;
  f |= s->maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE;
  return f;
}

// Measures the text with DT_CALCRECT, which draws nothing, and adds 3 pixels left and right and 2
// above and below. A text of 80 x 13 without margins gives a tip of 86 x 17. Paint and
// TTM_ADJUSTRECT use the same insets and must change with it.
SIZE TipSize(HWND tip, TipState* s, const std::string& text) {
  HDC dc = GetDC(tip);
  HGDIOBJ old = SelectObject(dc, TipFont(s));
  RECT r{0, 0, s->maxWidth >= 0 ? s->maxWidth : 10000, 0};
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, TextFormat(tip, s) | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(tip, dc);
  // A one-pixel border and a small padding round the text.
  return SIZE{r.right - r.left + 6 + s->margin.left + s->margin.right,
              r.bottom - r.top + 4 + s->margin.top + s->margin.bottom};
}

// Sends a plain notification to the tool's owner window. With an index out of range nothing is
// sent and *result keeps its value; a tool without an owner window gives 0.
void Notify(HWND tip, TipState* s, int index, UINT code, LRESULT* result = nullptr) {
  if (index < 0 || index >= static_cast<int>(s->tools.size())) return;
  const Tool& t = s->tools[index];
  NMHDR h{tip, t.id, code};
  LRESULT r = t.hwnd ? SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&h)) : 0;
  if (result) *result = r;
}

void Hide(HWND tip, TipState* s) {
  KillTimer(tip, kAutoPopTimer);
  if (!s->showing) return;
  // Cleared before the owner is notified, so a handler that hides the tip again returns early and
  // TTN_POP is sent once.
  s->showing = false;
  s->lastHidden = QGetTimerClock().Now();
  ShowWindow(tip, SW_HIDE);
  // The tool is taken from tracked or current, so callers must reset those after Hide, not before.
  Notify(tip, s, s->tracked >= 0 ? s->tracked : s->current, TTN_POP);
}

// Fetches the text, sizes and places the window, lets the owner adjust it, and only then makes it
// visible. at is the mouse position, or the program's own position when tracking is set. A tool
// with an empty text shows nothing.
void Show(HWND tip, TipState* s, int index, POINT at, bool tracking) {
  if (index < 0 || index >= static_cast<int>(s->tools.size())) return;
  std::string text = TextFor(tip, s, index);
  if (!IsWindow(tip) || text.empty()) return;
  s->shownText = text;
  SIZE sz = TipSize(tip, s, text);
  const Tool& t = s->tools[index];
  POINT p = at;
  if (!tracking) {
    if (t.flags & TTF_CENTERTIP) {
      RECT r = t.rect;
      // For a whole-window tool the stored rect is not used; its client area is taken instead,
      // then mapped to the screen.
      if (t.flags & TTF_IDISHWND) GetClientRect(ToolWindow(t), &r);
      MapWindowPoints(ToolWindow(t), nullptr, reinterpret_cast<POINT*>(&r), 2);
      // Centred under the tool: one that spans 100 to 200 with a tip 60 wide gives x = (300 - 60)
      // / 2 = 120.
      p = POINT{(r.left + r.right - sz.cx) / 2, r.bottom};
    } else {
      p.y += 20;  // below the arrow cursor
    }
  }
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The inner max keeps the upper bound from falling below 0 for a tip wider than the screen,
  // since std::clamp needs its bounds in order. On a 1920-pixel screen a 200-pixel tip starts at
  // 1720 at most.
  p.x = std::clamp<int>(p.x, 0, std::max(0, sw - sz.cx));
  // A tip that would cross the bottom goes above the mouse instead, measured from at and not from
  // the shifted p. With a screen height of 1080, the mouse at 1060 and a tip 17 high, 1080 + 17 is
  // too low, so y becomes 1060 - 17 - 2 = 1041.
  if (p.y + sz.cy > sh) p.y = std::max(0, static_cast<int>(at.y) - sz.cy - 2);
  SetWindowPos(tip, HWND_TOPMOST, p.x, p.y, sz.cx, sz.cy, SWP_NOACTIVATE);
  s->showing = true;
  s->everShown = true;
  LRESULT positioned = 0;
  Notify(tip, s, index, TTN_SHOW, &positioned);  // the owner may move it (and answers non-zero)
  if (!IsWindow(tip)) return;
  // Leaves position and size alone, so a place chosen by the owner during TTN_SHOW is kept.
  SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(tip, nullptr, TRUE);
  // Tracking tips get no time limit.
  if (!tracking) SetTimer(tip, kAutoPopTimer, static_cast<UINT>(DelayOf(s, TTDT_AUTOPOP)), nullptr);
}

// Forgets the tool under the mouse. Hide comes before current is cleared because TTN_POP needs it.
// Clearing clicked lets a tip appear the next time the mouse enters a tool.
void Leave(HWND tip, TipState* s) {
  KillTimer(tip, kInitialTimer);
  KillTimer(tip, kWatchTimer);
  Hide(tip, s);
  s->current = -1;
  s->clicked = false;
}

// Tests whether the mouse may bring up a tip now. The active window is compared with the tool's
// top-level ancestor, so tools on child windows of the active window qualify.
bool MayShow(HWND tip, TipState* s, int index) {
  if (!s->active || index < 0) return false;
  if (StyleOf(tip) & TTS_ALWAYSTIP) return true;
  // Tips show for the active window's tools only, unless TTS_ALWAYSTIP.
  HWND top = GetAncestor(ToolWindow(s->tools[index]), GA_ROOT);
  return top && top == GetActiveWindow();
}

// Drives the tip from relayed mouse messages. A move onto another tool starts the wait, a click
// hides the tip, and other messages are ignored. While a tracking tip is active the mouse has no
// effect.
void Relay(HWND tip, TipState* s, const MSG* msg) {
  if (!msg || s->tracked >= 0) return;
  switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
      if (s->current >= 0) {
        KillTimer(tip, kInitialTimer);
        Hide(tip, s);
        // current stays set, so further moves on the same tool find clicked and do not start the
        // wait again. Leaving the tool resets both.
        s->clicked = true;
      }
      return;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      break;
    default:
      return;
  }
  // WM_MOUSEMOVE carries client coordinates and WM_NCMOUSEMOVE screen coordinates, so only the
  // former is converted. The macros keep the sign, which matters on a monitor to the left of the
  // primary one.
  POINT screen{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
  if (msg->message == WM_MOUSEMOVE) ClientToScreen(msg->hwnd, &screen);
  int hit = ToolAt(s, msg->hwnd, screen);
  if (hit != s->current) {
    // Must be read before Leave, which hides the tip and clears the flag.
    bool wasShowing = s->showing;
    Leave(tip, s);
    if (hit < 0) return;
    // Recorded even if no tip may show yet; later moves on the same tool ask MayShow again further
    // down.
    s->current = hit;
    if (!MayShow(tip, s, hit)) return;
    // Moving straight from one tip to the next shows the next one sooner.
    int delay = (wasShowing || (s->everShown && QGetTimerClock().Now() - s->lastHidden < static_cast<DWORD>(DelayOf(s, TTDT_RESHOW))))
                    ? DelayOf(s, TTDT_RESHOW)
                    : DelayOf(s, TTDT_INITIAL);
    // With a double-click time of 500 ms and default delays, the wait is 100 ms right after
    // another tip and 500 ms otherwise. A delay of 0 is raised to 1.
    SetTimer(tip, kInitialTimer, static_cast<UINT>(std::max(1, delay)), nullptr);
    SetTimer(tip, kWatchTimer, kWatchMs, nullptr);
    return;
  }
  if (hit >= 0 && !s->showing && !s->clicked && MayShow(tip, s, hit)) {
    // The mouse must rest: a move starts the wait again.
    SetTimer(tip, kInitialTimer, static_cast<UINT>(std::max(1, DelayOf(s, TTDT_INITIAL))), nullptr);
    SetTimer(tip, kWatchTimer, kWatchMs, nullptr);
  }
}

void Paint(HWND tip, HDC hdc, TipState* s) {
  RECT rc;
  GetClientRect(tip, &rc);
  COLORREF bk = s->bk != CLR_INVALID ? s->bk : GetSysColor(COLOR_INFOBK);
  COLORREF fg = s->fg != CLR_INVALID ? s->fg : GetSysColor(COLOR_INFOTEXT);
  HBRUSH b = CreateSolidBrush(bk);
  FillRect(hdc, &rc, b);
  DeleteObject(b);
  FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(hdc, TipFont(s));
  SetTextColor(hdc, fg);
  SetBkMode(hdc, TRANSPARENT);
  // The same insets as in TipSize, so the text gets exactly the room that was measured for it.
  RECT tr{rc.left + 3 + s->margin.left, rc.top + 2 + s->margin.top, rc.right - 3 - s->margin.right,
          rc.bottom - 2 - s->margin.bottom};
  DrawText(hdc, s->shownText.c_str(), static_cast<int>(s->shownText.size()), &tr, TextFormat(tip, s));
  SelectObject(hdc, old);
}

int AddTool(HWND tip, TipState* s, const TOOLINFO* ti) {
  // The shorter V1 layout is the least that holds the fields read below; lParam is read only from
  // the longer one.
  if (!ti || ti->cbSize < TTTOOLINFOA_V1_SIZE) return FALSE;
  Tool t;
  t.flags = ti->uFlags;
  t.hwnd = ti->hwnd;
  t.id = ti->uId;
  t.rect = ti->rect;
  t.hinst = ti->hinst;
  if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) t.lParam = ti->lParam;
  SetToolText(t, ti->lpszText);
  int existing = FindTool(s, t.hwnd, t.id);
  // Adding a known hwnd and id pair replaces that tool in place, so the indexes in current and
  // tracked keep their meaning.
  if (existing >= 0) s->tools[existing] = t;
  else s->tools.push_back(t);
  if (t.flags & TTF_SUBCLASS) Watch(ToolWindow(t), tip);
  return TRUE;
}

void DeleteTool(HWND tip, TipState* s, int i) {
  if (i < 0) return;
  if (i == s->current || i == s->tracked) {
    // Done while the tool is still in the list, because Hide looks it up by index to send TTN_POP.
    Leave(tip, s);
    s->tracked = -1;
  }
  HWND w = ToolWindow(s->tools[i]);
  bool subclassed = s->tools[i].flags & TTF_SUBCLASS;
  s->tools.erase(s->tools.begin() + i);
  // Later tools move down one place: with current at 3, deleting tool 1 makes it 2.
  if (s->current > i) --s->current;
  if (s->tracked > i) --s->tracked;
  if (subclassed) {
    // Another subclassed tool may cover the same window and still needs its messages, so the tip
    // stops watching only when the last of them is gone.
    bool stillUsed = false;
    for (const Tool& t : s->tools) stillUsed |= (t.flags & TTF_SUBCLASS) && ToolWindow(t) == w;
    if (!stillUsed) Unwatch(w, tip);
  }
}

LRESULT ToolTipProc(HWND tip, TipState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      SetWindowLong(tip, GWL_EXSTYLE, GetWindowLong(tip, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
      return DefWindowProc(tip, message, wParam, lParam);
    case WM_DESTROY:
      // Without this, subclassed windows would keep the dead handle in their lists, and a new
      // window could later be given the same value.
      UnwatchAll(tip);
      return 0;
    // Mouse messages pass to the window below, so a tip that covers part of its tool does not take
    // the moves meant for it.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND:
    case WM_PAINT:
      return qctl::PaintMessages(tip, message, wParam, [&](HDC hdc) { Paint(tip, hdc, s); });
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_TIMER:
      switch (wParam) {
        case kInitialTimer: {
          // Windows timers repeat until killed; this one is meant to fire once per wait.
          KillTimer(tip, kInitialTimer);
          POINT c;
          GetCursorPos(&c);
          // Checked again because a WM_TIMER already in the queue survives KillTimer and can
          // arrive after a click or after the mouse has left.
          if (s->current >= 0 && !s->showing && !s->clicked) Show(tip, s, s->current, c, false);
          return 0;
        }
        case kAutoPopTimer:
          KillTimer(tip, kAutoPopTimer);
          Hide(tip, s);
          return 0;
        case kWatchTimer: {
          if (s->current < 0) {
            KillTimer(tip, kWatchTimer);
            return 0;
          }
          POINT c;
          GetCursorPos(&c);
          // Polling is needed because a mouse that moves on to a window that relays nothing sends
          // no message here.
          if (ToolAt(s, WindowFromPoint(c), c) != s->current) Leave(tip, s);
          return 0;
        }
      }
      return 0;

    case TTM_ACTIVATE:
      s->active = wParam != 0;
      if (!s->active) Leave(tip, s);
      return 0;
    case TTM_ADDTOOL: return AddTool(tip, s, reinterpret_cast<const TOOLINFO*>(lParam));
    case TTM_DELTOOL:
      DeleteTool(tip, s, FindToolInfo(s, reinterpret_cast<const TOOLINFO*>(lParam)));
      return 0;
    case TTM_NEWTOOLRECT: {
      auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      int i = FindToolInfo(s, ti);
      // ti is not null here: FindToolInfo returns -1 for a null pointer.
      if (i >= 0) s->tools[i].rect = ti->rect;
      return 0;
    }
    case TTM_GETTOOLINFO: {
      auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
      int i = FindToolInfo(s, ti);
      if (i < 0) return FALSE;
      FillToolInfo(s->tools[i], ti, true);
      return TRUE;
    }
    case TTM_SETTOOLINFO: {
      auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      int i = FindToolInfo(s, ti);
      if (i < 0) return 0;
      // hwnd and id are the key used to find the tool and stay as they are; the other fields are
      // replaced.
      Tool& t = s->tools[i];
      t.flags = ti->uFlags;
      t.rect = ti->rect;
      t.hinst = ti->hinst;
      if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) t.lParam = ti->lParam;
      SetToolText(t, ti->lpszText);
      if (t.flags & TTF_SUBCLASS) Watch(ToolWindow(t), tip);
      return 0;
    }
    case TTM_UPDATETIPTEXT: {
      auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      int i = FindToolInfo(s, ti);
      if (i < 0) return 0;
      SetToolText(s->tools[i], ti->lpszText);
      if (s->showing && (i == s->current || i == s->tracked)) {
        s->shownText = TextFor(tip, s, i);
        InvalidateRect(tip, nullptr, TRUE);
      }
      return 0;
    }
    case TTM_GETTEXT: {
      auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
      int i = FindToolInfo(s, ti);
      if (i < 0 || !ti->lpszText) return 0;
      // A callback tool yields an empty string here, without asking the owner.
      std::string t = s->tools[i].callback ? std::string() : s->tools[i].text;
      memcpy(ti->lpszText, t.c_str(), t.size() + 1);
      return 0;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
    case TTM_ENUMTOOLS: {
      auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
      // wParam is a position in the list, so the tools after a deleted one are found one lower
      // from then on.
      if (!ti || wParam >= s->tools.size()) return FALSE;
      FillToolInfo(s->tools[wParam], ti, true);
      return TRUE;
    }
    case TTM_GETCURRENTTOOL: {
      // A tracked tool counts as current even when no tip is visible; the tool under the mouse
      // counts only while its tip shows.
      int i = s->tracked >= 0 ? s->tracked : (s->showing ? s->current : -1);
      if (i < 0) return FALSE;
      if (lParam) FillToolInfo(s->tools[i], reinterpret_cast<TOOLINFO*>(lParam), true);
      return TRUE;
    }
    case TTM_HITTEST: {
      auto* ht = reinterpret_cast<TTHITTESTINFO*>(lParam);
      if (!ht) return FALSE;
      POINT screen = ht->pt;
      ClientToScreen(ht->hwnd, &screen);
      int i = ToolAt(s, ht->hwnd, screen);
      if (i < 0) return FALSE;
      FillToolInfo(s->tools[i], &ht->ti, false);
      return TRUE;
    }
    case TTM_WINDOWFROMPOINT: return reinterpret_cast<LRESULT>(WindowFromPoint(*reinterpret_cast<POINT*>(lParam)));
    case TTM_RELAYEVENT:
      Relay(tip, s, reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_SETDELAYTIME: {
      // The low word is read as signed, so 0xFFFF becomes -1 and brings back the default. The
      // longest delay that can be set is 32767 ms.
      int ms = static_cast<short>(LOWORD(lParam));
      switch (wParam) {
        case TTDT_AUTOMATIC:
          s->initial = ms < 0 ? -1 : ms;
          // Keeps the ratios used by DelayOf: 500 gives 500 initial, 5000 auto-pop and 100 reshow.
          s->autoPop = ms < 0 ? -1 : ms * 10;
          s->reshow = ms < 0 ? -1 : ms / 5;
          break;
        case TTDT_INITIAL: s->initial = ms; break;
        case TTDT_AUTOPOP: s->autoPop = ms; break;
        case TTDT_RESHOW: s->reshow = ms; break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME: return DelayOf(s, static_cast<int>(wParam));
    case TTM_SETTIPBKCOLOR: s->bk = static_cast<COLORREF>(wParam); InvalidateRect(tip, nullptr, TRUE); return 0;
    case TTM_SETTIPTEXTCOLOR: s->fg = static_cast<COLORREF>(wParam); InvalidateRect(tip, nullptr, TRUE); return 0;
    case TTM_GETTIPBKCOLOR: return s->bk != CLR_INVALID ? s->bk : GetSysColor(COLOR_INFOBK);
    case TTM_GETTIPTEXTCOLOR: return s->fg != CLR_INVALID ? s->fg : GetSysColor(COLOR_INFOTEXT);
    case TTM_SETMAXTIPWIDTH: {
      int old = s->maxWidth;
      s->maxWidth = static_cast<int>(lParam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH: return s->maxWidth;
    case TTM_SETMARGIN:
      if (lParam) s->margin = *reinterpret_cast<const RECT*>(lParam);
      return 0;
    case TTM_GETMARGIN:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = s->margin;
      return 0;
    case TTM_POP:
      // Stops a pending wait as well. current is kept, so the next move on the tool can start a
      // new one.
      KillTimer(tip, kInitialTimer);
      Hide(tip, s);
      return 0;
    case TTM_POPUP: {
      POINT c;
      GetCursorPos(&c);
      // Shows at once, without the delay and without the tests in MayShow.
      if (s->current >= 0) Show(tip, s, s->current, c, false);
      return 0;
    }
    case TTM_UPDATE:
      if (s->showing) {
        int i = s->tracked >= 0 ? s->tracked : s->current;
        if (i >= 0) {
          s->shownText = TextFor(tip, s, i);
          InvalidateRect(tip, nullptr, TRUE);
        }
      }
      return 0;
    case TTM_TRACKACTIVATE: {
      int i = FindToolInfo(s, reinterpret_cast<const TOOLINFO*>(lParam));
      if (wParam) {
        if (i < 0) return 0;
        // Hides while tracked still has its old value, so TTN_POP names the tool whose tip is
        // going away.
        if (s->showing) Hide(tip, s);
        s->tracked = i;
        Show(tip, s, i, s->trackPos, true);
      } else if (s->tracked >= 0) {
        Hide(tip, s);
        s->tracked = -1;
      }
      return 0;
    }
    case TTM_TRACKPOSITION:
      // Stored even when no tip is up, because the next TTM_TRACKACTIVATE starts from this
      // position.
      s->trackPos = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (s->tracked >= 0 && s->showing)
        SetWindowPos(tip, HWND_TOPMOST, s->trackPos.x, s->trackPos.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    case TTM_GETBUBBLESIZE: {
      int i = FindToolInfo(s, reinterpret_cast<const TOOLINFO*>(lParam));
      if (i < 0) return 0;
      SIZE sz = TipSize(tip, s, TextFor(tip, s, i));
      // Width in the low word, height in the high word: 86 x 17 gives 0x00110056.
      return MAKELONG(sz.cx, sz.cy);
    }
    case TTM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      int dl = 3 + s->margin.left, dt = 2 + s->margin.top, dr = 3 + s->margin.right, db = 2 + s->margin.bottom;
      // A non-zero wParam turns a text rectangle into the tip's window rectangle, and zero does
      // the reverse. Without margins, 0,0,80,13 becomes -3,-2,83,15, which is the 86 x 17 that
      // TipSize computes.
      if (wParam) r->left -= dl, r->top -= dt, r->right += dr, r->bottom += db;
      else r->left += dl, r->top += dt, r->right -= dr, r->bottom -= db;
      return TRUE;
    }
    default:
      return DefWindowProc(tip, message, wParam, lParam);
  }
}

// CS_SAVEBITS suits a small window that is up briefly: the system may restore what was underneath
// from a saved copy instead of having it repainted.
[[maybe_unused]] const ATOM registeredToolTip =
    qctl::RegisterControlClass(TOOLTIPS_CLASS, qctl::StateProc<TipState, ToolTipProc>, CS_SAVEBITS, IDC_ARROW);

}  // namespace
