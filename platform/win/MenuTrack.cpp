// The menu loop: one modal loop runs a pop-up menu (TrackPopupMenu), the menu bar (a click
// on it, Alt or F10, Alt and a letter) and the system menu. Each open pop-up is a top-level
// pop-up window of the class QMENU_CLASS that never takes activation; the loop holds the
// mouse capture, reads keyboard and mouse messages itself and dispatches everything else
// (timers, paint, sockets), so the program keeps running underneath.
#include <algorithm>
#include <cctype>

#include "platform/gdi/gdi.h"
#include "platform/win/MenuInternal.h"

namespace {

// Greyed items count as selectable: they can be highlighted, but Activate will not choose them.
bool Selectable(const QMenuItem& it) { return !(it.type & MFT_SEPARATOR); }
bool Enabled(const QMenuItem& it) { return !(it.state & MFS_GRAYED); }
// Right and bottom edges are outside, so a point on the seam of two adjoining items belongs to one
// of them.
bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

class CMenuTracker;
// The innermost running tracker of this thread, or null. PopupProc, EndMenu and QMenuBarTrackState
// have no other way to reach the loop. It is per thread because a loop reads its own thread's
// messages.
thread_local CMenuTracker* t_tracker = nullptr;

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterPopupClass() {
  // The static initialiser registers the class once per process, even when two threads open menus
  // together. A failure is not retried; creating the pop-up window then fails and OpenPopupAt
  // reports it.
  static bool done = [] {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = QMENU_CLASS;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    return RegisterClass(&wc) != 0;
  }();
  (void)done;
}

// One tracking session, living on the stack of the function that starts it. A Run method goes
// through Begin, Loop and End and returns the chosen id or 0. Since done_ and chosen_ are not
// reset, an object serves for a single run.
class CMenuTracker {
 public:
  // One open pop-up. Level 0 is the outermost, and a further level is the sub-menu of the item
  // selected in the level before it. `selected` is -1 for no highlight, and `system` decides
  // whether a choice is delivered as WM_SYSCOMMAND.
  struct Level {
    HMENU menu;
    HWND wnd;
    int selected;
    bool system;
  };

  CMenuTracker(HWND owner, UINT flags, bool popupMode) : owner_(owner), flags_(flags), popupMode_(popupMode) {
    previous_ = t_tracker;
    t_tracker = this;
  }
  // Trackers nest like the calls that made them, so restoring the previous one relies on their
  // being destroyed in reverse order.
  ~CMenuTracker() { t_tracker = previous_; }

  // ---- Entry points ----

  UINT RunPopup(HMENU menu, int x, int y, const TPMPARAMS* params) {
    Begin(menu);
    if (!OpenPopupAt(menu, x, y, params, -1, IsSystemMenu(menu))) {
      // Begin has already announced the loop to the owner and taken the capture, so End must run
      // even when no pop-up could be opened.
      End();
      return 0;
    }
    Loop();
    return End();
  }

  // The menu bar, with an item selected and perhaps its pop-up open.
  UINT RunBar(HMENU bar, int item, bool open, bool selectFirst, bool buttonDown) {
    // A non-null bar_ is what marks bar mode for the keyboard, the hit test and
    // QMenuBarTrackState. It is set before Begin because the messages sent there may already ask
    // for that state.
    bar_ = bar;
    buttonDown_ = buttonDown;
    Begin(bar);
    SelectBar(item, buttonDown);
    if (open) OpenBarPopup(selectFirst);
    Loop();
    return End();
  }

  // The system menu of a window without the menu bar taking part.
  UINT RunSystem(HMENU sys, bool selectFirst, bool buttonDown) {
    // bar_ stays null here, so Left and Right do not move to a bar, and Escape on the first level
    // ends the loop.
    buttonDown_ = buttonDown;
    Begin(sys);
    POINT at = SystemMenuPoint();
    if (!OpenPopupAt(sys, at.x, at.y, nullptr, 0, true)) {
      End();
      return 0;
    }
    if (selectFirst) Select(0, NextSelectable(0, -1, 1), false);
    Loop();
    return End();
  }

  // Just sets the flag; the windows are closed by End once the loop has noticed it.
  void Cancel() { done_ = true; }
  HWND Owner() const { return owner_; }
  HMENU Bar() const { return bar_; }
  int BarSelected() const { return barSel_; }
  bool BarOpen() const { return !levels_.empty(); }
  // The pointer goes into levels_ and is invalid as soon as a level is opened or closed.
  const Level* LevelOf(HWND wnd) const {
    for (const auto& l : levels_)
      if (l.wnd == wnd) return &l;
    return nullptr;
  }

 private:
  bool Notify() const { return !(flags_ & TPM_NONOTIFY); }

  bool IsSystemMenu(HMENU menu) const {
    QMenuPtr m = QFindMenu(menu);
    return m && m->system;
  }

  // The pop-up hangs one pixel below the window icon. Without an icon it hangs below the caption,
  // and without a caption it starts at the window's corner. The layout's rectangles are relative
  // to the window, so its origin is added.
  POINT SystemMenuPoint() const {
    RECT wr{};
    GetWindowRect(owner_, &wr);
    if (QWndPtr w = QFindWnd(owner_)) {
      QNcLayout l = QGetNcLayout(w.get());
      RECT icon = !IsRectEmpty(&l.sysMenu) ? l.sysMenu : l.caption;
      if (!IsRectEmpty(&icon)) return POINT{wr.left + icon.left, wr.top + icon.bottom + 1};
    }
    return POINT{wr.left, wr.top};
  }

  void Begin(HMENU first) {
    RegisterPopupClass();
    if (Notify()) {
      SendMessage(owner_, WM_ENTERMENULOOP, popupMode_ ? TRUE : FALSE, 0);
      SendMessage(owner_, WM_INITMENU, reinterpret_cast<WPARAM>(first), 0);
    }
    // The capture is taken after the messages, whose handlers may have moved it. Loop stops as
    // soon as another window holds it.
    SetCapture(owner_);
  }

  // Undoes Begin: pop-ups close from the innermost outwards, then the bar loses its highlight, the
  // capture is let go and the owner is told.
  UINT End() {
    while (!levels_.empty()) CloseLevel();
    if (bar_) {
      // Cleared before the redraw, so that a repaint asking QMenuBarTrackState finds no
      // highlighted item.
      barSel_ = -1;
      RedrawBar();
    }
    // The loop may have ended because another window took the capture, and that one must keep it.
    if (GetCapture() == owner_) ReleaseCapture();
    if (Notify() && IsWindow(owner_)) {
      // Flags of 0xFFFF with a null menu are the Windows signal that the menu has closed, on which
      // programs usually clear their status bar help.
      SendMessage(owner_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
      SendMessage(owner_, WM_EXITMENULOOP, popupMode_ ? TRUE : FALSE, 0);
    }
    return chosen_;
  }

  void RedrawBar() {
    if (QWndPtr w = QFindWnd(owner_)) QRedrawFrame(w.get());
  }

  // ---- Pop-ups ----

  bool OpenPopupAt(HMENU menu, int x, int y, const TPMPARAMS* params, int index, bool system) {
    QMenuPtr m = QFindMenu(menu);
    if (!m) return false;
    // The owner hears of the pop-up before it is measured, because this is where programs enable,
    // check or add items.
    if (Notify()) SendMessage(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(index < 0 ? 0 : index, system));
    // The handler may have destroyed the window or the menu, so both are looked up afresh.
    if (!IsWindow(owner_) || !(m = QFindMenu(menu))) return false;
    SIZE size = QMeasurePopup(*m, owner_);
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The alignment flags and the excluded rectangle apply to the first pop-up of TrackPopupMenu.
    // Sub-menus and bar pop-ups arrive with a position already worked out.
    if (popupMode_ && levels_.empty()) {
      if (flags_ & TPM_RIGHTALIGN) x -= size.cx;
      else if (flags_ & TPM_CENTERALIGN) x -= size.cx / 2;
      if (flags_ & TPM_BOTTOMALIGN) y -= size.cy;
      else if (flags_ & TPM_VCENTERALIGN) y -= size.cy / 2;
      // A pop-up that would leave the screen flips to the other side of the point. On a screen
      // 1024 wide, one of 120 at x = 1000 would end at 1120, so it moves to 880.
      if (x + size.cx > screen.right) x -= size.cx;
      if (y + size.cy > screen.bottom) y -= size.cy;
      if (params) {
        RECT ex = params->rcExclude, me{x, y, x + size.cx, y + size.cy}, overlap;
        if (IntersectRect(&overlap, &ex, &me)) {
          // TPM_VERTICAL moves the pop-up below the excluded rectangle, or above it when there is
          // no room; otherwise it goes to the right, or failing that to the left.
          if (flags_ & TPM_VERTICAL)
            y = ex.bottom + size.cy <= screen.bottom ? ex.bottom : ex.top - size.cy;
          else
            x = ex.right + size.cx <= screen.right ? ex.right : ex.left - size.cx;
        }
      }
    }
    // The inner max keeps the upper limit from going below 0, which std::clamp does not allow. A
    // pop-up larger than the screen therefore starts at 0.
    x = std::clamp<int>(x, 0, std::max<int>(0, screen.right - size.cx));
    y = std::clamp<int>(y, 0, std::max<int>(0, screen.bottom - size.cy));
    HWND wnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, QMENU_CLASS, "", WS_POPUP | WS_CLIPSIBLINGS,
                              x, y, size.cx, size.cy, owner_, nullptr, nullptr, nullptr);
    if (!wnd) return false;
    // The level is entered before the window is shown, since PopupProc finds what to paint by
    // looking the window up in levels_.
    levels_.push_back(Level{menu, wnd, -1, system});
    m->shownIn = wnd;
    SetWindowLongPtr(wnd, GWLP_USERDATA, static_cast<LONG_PTR>(levels_.size() - 1));
    SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return true;
  }

  // Needs at least one open level. The entry is copied and removed before the window is destroyed,
  // so messages arriving meanwhile no longer find it. The owner hears of it last, and just if it
  // still exists.
  void CloseLevel() {
    Level l = levels_.back();
    levels_.pop_back();
    if (QMenuPtr m = QFindMenu(l.menu)) m->shownIn = nullptr;
    DestroyWindow(l.wnd);
    if (Notify() && IsWindow(owner_))
      SendMessage(owner_, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(l.menu), MAKELPARAM(0, l.system ? MF_SYSMENU : 0));
  }

  // Keeps `level` itself and what lies below it: with three levels open, CloseAbove(0) closes
  // level 2 and then level 1.
  void CloseAbove(size_t level) {
    while (levels_.size() > level + 1) CloseLevel();
  }

  // Opens the sub-menu of the selected item of a level.
  void OpenSub(size_t level, bool selectFirst) {
    if (level >= levels_.size()) return;
    Level& l = levels_[level];
    QMenuPtr m = QFindMenu(l.menu);
    if (!m || l.selected < 0 || l.selected >= static_cast<int>(m->items.size())) return;
    const QMenuItem& it = m->items[l.selected];
    if (!it.submenu || !Enabled(it)) return;
    // The wanted sub-menu is already open, which happens with each mouse move over its item.
    // Keeping it avoids closing and reopening the window; the keyboard still gets its first item
    // selected.
    if (levels_.size() > level + 1 && levels_[level + 1].menu == it.submenu) {
      if (selectFirst && levels_[level + 1].selected < 0) Select(level + 1, NextSelectable(level + 1, -1, 1), false);
      return;
    }
    CloseAbove(level);
    RECT pw{}, item = it.rect;
    GetWindowRect(l.wnd, &pw);
    // These values are copied because OpenPopupAt adds to levels_, which can move the element `l`
    // refers to, and its message lets the owner change the items.
    HMENU sub = it.submenu;
    bool system = l.system;
    int index = l.selected;
    QMenuPtr s = QFindMenu(sub);
    if (!s) return;
    // This size serves to pick the side. OpenPopupAt measures again after the owner has had its
    // chance to change the menu.
    SIZE size = QMeasurePopup(*s, owner_);
    // The layout leaves a border of 3 pixels, so moving up by 3 puts the first item level with its
    // parent item. To the side, the two windows overlap by the same amount.
    int x = pw.right - 3, y = pw.top + item.top - 3;
    if (x + size.cx > GetSystemMetrics(SM_CXSCREEN)) x = pw.left - size.cx + 3;
    if (!OpenPopupAt(sub, x, y, nullptr, index, system)) return;
    if (selectFirst) Select(levels_.size() - 1, NextSelectable(levels_.size() - 1, -1, 1), false);
  }

  // Expects that no pop-up is open, as the new one becomes level 0. Callers close the old levels
  // first.
  void OpenBarPopup(bool selectFirst) {
    QMenuPtr bar = QFindMenu(bar_);
    if (!bar || barSel_ < 0 || barSel_ >= static_cast<int>(bar->items.size())) return;
    const QMenuItem& it = bar->items[barSel_];
    if (!it.submenu || !Enabled(it)) return;
    HMENU sub = it.submenu;
    RECT wr{}, item = it.rect;
    GetWindowRect(owner_, &wr);
    QMenuPtr s = QFindMenu(sub);
    if (!s) return;
    SIZE size = QMeasurePopup(*s, owner_);
    // Bar items are kept in window coordinates, so adding the window's origin gives the screen
    // position. If the pop-up would pass the bottom of the screen it opens above the item.
    int x = wr.left + item.left, y = wr.top + item.bottom;
    if (y + size.cy > GetSystemMetrics(SM_CYSCREEN)) y = wr.top + item.top - size.cy;
    int index = barSel_;
    if (!OpenPopupAt(sub, x, y, nullptr, index, false)) return;
    // The item changes from the raised to the pressed look now that a level is open.
    RedrawBar();
    if (selectFirst) Select(0, NextSelectable(0, -1, 1), false);
  }

  // ---- Selection ----

  int NextSelectable(size_t level, int from, int step) const {
    QMenuPtr m = QFindMenu(levels_[level].menu);
    if (!m || m->items.empty()) return -1;
    int n = static_cast<int>(m->items.size());
    int i = from;
    for (int k = 0; k < n; ++k) {
      // A `from` of -1 starts at the first or last item, depending on the direction. Otherwise the
      // index wraps: with 5 items, 4 goes down to 0 and 0 goes up to 4. The extra + n is needed
      // because -1 % 5 is -1 in C++. If no other item qualifies the search comes back to `from`.
      i = from < 0 && k == 0 ? (step > 0 ? 0 : n - 1) : ((i + step) % n + n) % n;
      if (Selectable(m->items[i])) return i;
    }
    return -1;
  }

  // The index must be valid; both callers check it.
  void SendMenuSelect(QMenu& m, int index, bool mouse, bool system) {
    if (!Notify()) return;
    const QMenuItem& it = m.items[index];
    UINT flags = (it.state & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT)) |
                 (it.type & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR)) | MF_HILITE;
    if (it.submenu) flags |= MF_POPUP;
    if (mouse) flags |= MF_MOUSESELECT;
    if (system) flags |= MF_SYSMENU;
    // As WM_MENUSELECT demands, an item with a sub-menu is named by its position and another one
    // by its command id.
    UINT id = it.submenu ? static_cast<UINT>(index) : it.id;
    SendMessage(owner_, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(m.handle));
  }

  void InvalidateItem(const Level& l, int index) {
    QMenuPtr m = QFindMenu(l.menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
    RECT r = m->items[index].rect;
    // Just marks the area; the painting follows when the loop dispatches WM_PAINT. No erasing is
    // asked for, as the item fills its own background.
    InvalidateRect(l.wnd, &r, FALSE);
  }

  // Moves the highlight of one level and has both the old and the new item repainted. An index of
  // -1 clears it without a WM_MENUSELECT. Selecting the same item again does nothing, so mouse
  // moves within an item do not flood the owner.
  void Select(size_t level, int index, bool mouse) {
    if (level >= levels_.size()) return;
    Level& l = levels_[level];
    if (l.selected == index) return;
    InvalidateItem(l, l.selected);
    l.selected = index;
    InvalidateItem(l, index);
    QMenuPtr m = QFindMenu(l.menu);
    if (m && index >= 0 && index < static_cast<int>(m->items.size())) SendMenuSelect(*m, index, mouse, l.system);
  }

  // Changes the highlight alone. Closing the old pop-up before and opening the new one after is up
  // to the caller.
  void SelectBar(int index, bool mouse) {
    if (barSel_ == index) return;
    barSel_ = index;
    RedrawBar();
    QMenuPtr bar = QFindMenu(bar_);
    if (bar && index >= 0 && index < static_cast<int>(bar->items.size())) SendMenuSelect(*bar, index, mouse, false);
  }

  // Another bar item, its pop-up opened if one was.
  void MoveBar(int step) {
    QMenuPtr bar = QFindMenu(bar_);
    if (!bar || bar->items.empty()) return;
    int n = static_cast<int>(bar->items.size());
    int i = barSel_;
    for (int k = 0; k < n; ++k) {
      i = ((i + step) % n + n) % n;
      if (Selectable(bar->items[i])) break;
    }
    // Has to be read before the levels are closed. On an item without a sub-menu nothing opens, so
    // the next move finds no pop-up and just shifts the highlight.
    bool open = !levels_.empty();
    while (!levels_.empty()) CloseLevel();
    SelectBar(i, false);
    if (open) OpenBarPopup(true);
  }

  // Just records the choice. The command goes out after End has closed the pop-ups, so the owner
  // handles it with the menu gone.
  void Choose(const QMenuItem& it, bool system) {
    chosen_ = it.id;
    chosenSystem_ = system;
    done_ = true;
  }

 public:
  bool ChosenSystem() const { return chosenSystem_; }

 private:
  // ---- Keyboard ----

  void OnKey(UINT vk) {
    // True while the bar has a highlight but no pop-up, when Up, Down and Enter open one.
    // Otherwise keys act on the innermost level. `top` is 0 with no level open, so its uses below
    // are guarded by a test for that.
    bool onBar = bar_ && levels_.empty();
    size_t top = levels_.empty() ? 0 : levels_.size() - 1;
    switch (vk) {
      case VK_ESCAPE:
        // Escape goes back one step. From a sub-menu it returns to the parent, and from a bar's
        // pop-up to the highlighted bar item; from the bar itself or a lone pop-up it ends the
        // menu.
        if (levels_.size() > 1 || (bar_ && levels_.size() == 1)) {
          CloseLevel();
          if (levels_.empty()) RedrawBar();
        } else {
          done_ = true;
        }
        return;
      case VK_MENU:
      case VK_F10:
        done_ = true;
        return;
      case VK_UP:
      case VK_DOWN:
        if (onBar) {
          OpenBarPopup(true);
        } else if (!levels_.empty()) {
          Select(top, NextSelectable(top, levels_[top].selected, vk == VK_DOWN ? 1 : -1), false);
        }
        return;
      case VK_HOME:
      case VK_END:
        // Starting from -1, a step forward finds the first selectable item and a step back the
        // last.
        if (!levels_.empty()) Select(top, NextSelectable(top, -1, vk == VK_HOME ? 1 : -1), false);
        return;
      case VK_LEFT:
        if (levels_.size() > 1) {
          CloseLevel();
        } else if (bar_) {
          MoveBar(-1);
        }
        return;
      case VK_RIGHT: {
        // On an item with a sub-menu Right goes inwards; elsewhere it moves on to the next bar
        // item. A greyed sub-menu item takes the first way, where OpenSub declines, so nothing
        // moves.
        if (!levels_.empty() && SelectedHasSub(top)) {
          OpenSub(top, true);
        } else if (bar_) {
          MoveBar(1);
        }
        return;
      }
      case VK_RETURN:
        if (onBar) {
          OpenBarPopup(true);
        } else if (!levels_.empty()) {
          Activate(top, false);
        }
        return;
    }
  }

  bool SelectedHasSub(size_t level) const {
    QMenuPtr m = QFindMenu(levels_[level].menu);
    int sel = levels_[level].selected;
    return m && sel >= 0 && sel < static_cast<int>(m->items.size()) && m->items[sel].submenu;
  }

  // Enter or a click on the selected item: opens its sub-menu or chooses its command.
  void Activate(size_t level, bool byMouse) {
    QMenuPtr m = QFindMenu(levels_[level].menu);
    int sel = levels_[level].selected;
    if (!m || sel < 0 || sel >= static_cast<int>(m->items.size())) return;
    const QMenuItem& it = m->items[sel];
    if (it.submenu) {
      // Opened by keyboard, the sub-menu starts with its first item selected; the mouse will
      // choose its own.
      OpenSub(level, !byMouse);
      return;
    }
    // A greyed item is not chosen and leaves the menu open.
    if (Enabled(it) && Selectable(it)) Choose(it, levels_[level].system);
  }

  void OnChar(UINT ch) {
    // Enter and Escape also produce characters (0x0D and 0x1B), but OnKey has dealt with them as
    // keys.
    if (ch < 0x20 || ch >= 0x80) return;
    int key = tolower(static_cast<int>(ch));
    bool onBar = bar_ && levels_.empty();
    HMENU menuH = onBar ? bar_ : levels_.empty() ? nullptr : levels_.back().menu;
    QMenuPtr m = QFindMenu(menuH);
    if (!m) return;
    int current = onBar ? barSel_ : levels_.back().selected;
    // A mnemonic found once is carried out. One shared by several items just moves the highlight
    // to the next of them, wrapping round: with hits 1, 4 and 6, item 4 leads to 6 and item 6 back
    // to 1.
    std::vector<int> hits;
    for (size_t i = 0; i < m->items.size(); ++i)
      if (Selectable(m->items[i]) && QMenuMnemonic(m->items[i].text) == key) hits.push_back(static_cast<int>(i));
    int target = -1;
    bool execute = false;
    if (hits.size() == 1) {
      target = hits[0];
      execute = true;
    } else if (hits.size() > 1) {
      target = hits[0];
      for (int h : hits)
        if (h > current) {
          target = h;
          break;
        }
    } else {
      UINT flags = onBar ? 0 : MF_POPUP;
      if (!levels_.empty() && levels_.back().system) flags |= MF_SYSMENU;
      // No item has this mnemonic, so the owner is asked, as owner-drawn menus need. The high word
      // of its answer is the action and the low word an item position.
      LRESULT r = SendMessage(owner_, WM_MENUCHAR, MAKEWPARAM(ch, flags), reinterpret_cast<LPARAM>(menuH));
      switch (HIWORD(r)) {
        case MNC_CLOSE: done_ = true; return;
        case MNC_EXECUTE: target = LOWORD(r), execute = true; break;
        case MNC_SELECT: target = LOWORD(r); break;
        default: return;
      }
      // The owner may have changed or destroyed the menu while answering, and its position is not
      // bound to exist.
      if (!(m = QFindMenu(menuH)) || target >= static_cast<int>(m->items.size())) return;
    }
    if (onBar) {
      SelectBar(target, false);
      if (execute) OpenBarPopup(true);
      return;
    }
    size_t top = levels_.size() - 1;
    Select(top, target, false);
    if (execute) Activate(top, false);
  }

  // ---- Mouse ----

  // Where a screen point falls: a pop-up level and its item, or a bar item.
  struct Hit {
    // A level with item -1 is a pop-up's border; all three at -1 mean a point outside the menus.
    int level = -1;
    int item = -1;
    int barItem = -1;
  };

  Hit HitTest(POINT pt) const {
    Hit h;
    // Goes from the innermost pop-up outwards, because a sub-menu overlaps its parent's edge and
    // lies on top. A hit on a pop-up ends the search, so the bar beneath it is not considered.
    for (int i = static_cast<int>(levels_.size()) - 1; i >= 0; --i) {
      RECT wr{};
      GetWindowRect(levels_[i].wnd, &wr);
      if (!InRect(wr, pt)) continue;
      h.level = i;
      QMenuPtr m = QFindMenu(levels_[i].menu);
      // Pop-up windows have no frame of their own, their border being painted in the client area,
      // so window and client origin coincide.
      POINT c{pt.x - wr.left, pt.y - wr.top};
      if (m)
        for (size_t k = 0; k < m->items.size(); ++k)
          if (InRect(m->items[k].rect, c)) h.item = static_cast<int>(k);
      return h;
    }
    if (bar_) {
      QMenuPtr bar = QFindMenu(bar_);
      RECT wr{};
      GetWindowRect(owner_, &wr);
      POINT c{pt.x - wr.left, pt.y - wr.top};
      if (bar)
        for (size_t k = 0; k < bar->items.size(); ++k)
          if (InRect(bar->items[k].rect, c) && Selectable(bar->items[k])) h.barItem = static_cast<int>(k);
    }
    return h;
  }

  void OnMouse(UINT message, POINT pt) {
    bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN;
    bool up = message == WM_LBUTTONUP || message == WM_RBUTTONUP;
    bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_RBUTTONDBLCLK;
    // Remembered so that a press on the bar followed by a drag opens the items passed over, even
    // if the first one had no pop-up.
    if (down) buttonDown_ = true;
    Hit h = HitTest(pt);
    if (h.level >= 0) {
      size_t level = static_cast<size_t>(h.level);
      if (h.item >= 0) {
        QMenuPtr m = QFindMenu(levels_[level].menu);
        bool sub = m && m->items[h.item].submenu;
        bool selectable = m && Selectable(m->items[h.item]);
        if (message == WM_MOUSEMOVE || down) {
          // Deeper levels belong to the old item and close before the highlight moves. A separator
          // clears the highlight.
          if (levels_[level].selected != h.item) {
            CloseAbove(level);
            Select(level, selectable ? h.item : -1, true);
          }
          if (sub) OpenSub(level, false);
        } else if (up && (!right || (flags_ & TPM_RIGHTBUTTON) || !popupMode_)) {
          // Releasing chooses an item that was already highlighted by a move or a press. The
          // release of the click that brought up the menu therefore chooses nothing if the pointer
          // has not moved onto an item.
          if (levels_[level].selected == h.item && !sub) Activate(level, true);
        }
      } else if (message == WM_MOUSEMOVE && level + 1 == levels_.size()) {
        // On the border of the innermost pop-up nothing is highlighted. Outer levels keep theirs,
        // which leads to the open sub-menu.
        Select(level, -1, true);
      }
      if (up) buttonDown_ = false;
      return;
    }
    if (h.barItem >= 0) {
      if (down) {
        if (h.barItem == barSel_ && !levels_.empty()) {
          done_ = true;  // a second click on the open item closes the menu
        } else {
          while (!levels_.empty()) CloseLevel();
          SelectBar(h.barItem, true);
          OpenBarPopup(false);
        }
      } else if (message == WM_MOUSEMOVE && h.barItem != barSel_ && (!levels_.empty() || buttonDown_)) {
        while (!levels_.empty()) CloseLevel();
        // Sliding along the bar switches pop-ups while one is open or the button is held;
        // otherwise passing over the bar changes nothing.
        SelectBar(h.barItem, true);
        OpenBarPopup(false);
      }
      if (up) buttonDown_ = false;
      return;
    }
    // Outside every menu.
    if (down) {
      // The click ends the menu and is used up: the loop has removed the message and does not
      // dispatch it.
      done_ = true;
    } else if (message == WM_MOUSEMOVE && !levels_.empty()) {
      // Leaving the innermost pop-up drops its highlight, unless it leads to a sub-menu.
      if (!SelectedHasSub(levels_.size() - 1)) Select(levels_.size() - 1, -1, true);
    }
    if (up) buttonDown_ = false;
  }

  // ---- The loop ----

  void Loop() {
    // WM_ENTERIDLE goes out once each time the queue runs dry, not once per wait; the next message
    // retrieved arms it again.
    bool idleSent = false;
    while (!done_) {
      if (!IsWindow(owner_)) break;
      if (GetCapture() != owner_) {
        // Someone took the capture (a window that was activated, a drag): the menu ends.
        break;
      }
      MSG msg;
      if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!idleSent && Notify()) {
          idleSent = true;
          SendMessage(owner_, WM_ENTERIDLE, MSGF_MENU,
                      reinterpret_cast<LPARAM>(levels_.empty() ? nullptr : levels_.back().wnd));
          // The handler may have posted messages or ended the menu, so both are checked again
          // before waiting.
          continue;
        }
        WaitMessage();
        continue;
      }
      idleSent = false;
      if (msg.message == WM_QUIT) {
        // The loop has swallowed WM_QUIT, so it is posted again for the program's own message
        // loop.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      // A message filter hook that returns non-zero has used the message up.
      if (QHasHooks(WH_MSGFILTER) && QCallHooks(WH_MSGFILTER, MSGF_MENU, 0, reinterpret_cast<LPARAM>(&msg))) continue;
      UINT m = msg.message;
      if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        // Posts the WM_CHAR or WM_SYSCHAR from which OnChar later finds mnemonics.
        TranslateMessage(&msg);
        OnKey(static_cast<UINT>(msg.wParam));
        continue;
      }
      if (m == WM_CHAR || m == WM_SYSCHAR) {
        OnChar(static_cast<UINT>(msg.wParam));
        continue;
      }
      // Key releases are dropped so that the owner does not see the end of a key press that the
      // menu handled.
      if (m == WM_KEYUP || m == WM_SYSKEYUP || m == WM_DEADCHAR || m == WM_SYSDEADCHAR) continue;
      if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK)) {
        // Non-client mouse messages come in the same order as the client ones, so a shift converts
        // them: WM_NCLBUTTONDOWN is 0xA1, and 0xA1 - 0xA0 + 0x200 is 0x201, WM_LBUTTONDOWN.
        // OnMouse can then treat both alike.
        UINT mm = m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK ? m - WM_NCMOUSEMOVE + WM_MOUSEMOVE : m;
        // msg.pt is in screen coordinates for both kinds, unlike the position in lParam.
        if (mm != WM_MOUSEWHEEL) OnMouse(mm, msg.pt);
        continue;
      }
      DispatchMessage(&msg);
    }
  }

  HWND owner_;
  UINT flags_;
  bool popupMode_;
  // Null unless RunBar started the loop.
  HMENU bar_ = nullptr;
  int barSel_ = -1;
  // The open pop-ups, outermost first.
  std::vector<Level> levels_;
  bool done_ = false;
  bool buttonDown_ = false;
  // The id of the chosen command; 0 means the menu ended without one.
  UINT chosen_ = 0;
  bool chosenSystem_ = false;
  CMenuTracker* previous_ = nullptr;
};

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // QPaintPopup fills the whole client area, so erasing first would just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint run even when no level is found, because the area must be
      // validated or WM_PAINT would keep coming.
      HDC hdc = BeginPaint(hwnd, &ps);
      CMenuTracker* t = t_tracker;
      const CMenuTracker::Level* l = t ? t->LevelOf(hwnd) : nullptr;
      if (l) {
        if (QMenuPtr m = QFindMenu(l->menu)) {
          RECT client;
          GetClientRect(hwnd, &client);
          QPaintPopup(*m, t->Owner(), hdc, client, l->selected);
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Sends what a menu chose to its owner.
void Deliver(HWND owner, UINT id, bool system, POINT pt) {
  // An id of 0 means that nothing was chosen. The message is posted, not sent, so its handler runs
  // after the tracking function has returned and may open a menu itself.
  if (!id || !IsWindow(owner)) return;
  if (system)
    PostMessage(owner, WM_SYSCOMMAND, id, MAKELPARAM(pt.x, pt.y));
  else
    PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// Runs a window's system menu, opened by the mouse on its icon or by Alt+Space (the first
// item selected), and sends what it chose to the window.
void TrackSystemMenu(QWnd* w, bool byKey, POINT pt) {
  if (!(w->style & WS_SYSMENU)) return;
  HWND hwnd = w->hwnd;
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  // Done before the menu opens, so its items match whether the window is maximised or minimised at
  // this moment.
  QUpdateSystemMenu(w, sys);
  CMenuTracker tracker(hwnd, 0, false);
  UINT id = tracker.RunSystem(sys, byKey, !byKey);
  Deliver(hwnd, id, true, pt);
}

// Runs a window's menu bar from one of its items and sends what it chose to the window.
void TrackMenuBar(HWND hwnd, HMENU bar, int item, bool open, bool selectFirst, bool buttonDown, POINT pt) {
  CMenuTracker tracker(hwnd, 0, false);
  UINT id = tracker.RunBar(bar, item, open, selectFirst, buttonDown);
  Deliver(hwnd, id, tracker.ChosenSystem(), pt);
}

}  // namespace

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
  QWndPtr w = QFindWnd(owner);
  // The owner must belong to the calling thread, since the loop reads this thread's messages and
  // works with its capture.
  if (!w || w->threadId != QCurrentThreadId() || !QFindMenu(menu)) return FALSE;
  // A second menu during a running one is refused unless the caller asks for it with TPM_RECURSE.
  if (t_tracker && !(flags & TPM_RECURSE)) return FALSE;
  UINT id;
  bool system;
  {
    // The inner block destroys the tracker, and so restores t_tracker, before the command is
    // delivered.
    CMenuTracker tracker(owner, flags, true);
    id = tracker.RunPopup(menu, x, y, params);
    system = tracker.ChosenSystem();
  }
  // With TPM_RETURNCMD the id is the result and no command is posted; 0 means nothing was chosen.
  // Without it the result is TRUE even when the user dismissed the menu.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  if (!(flags & TPM_NONOTIFY)) Deliver(owner, id, system, POINT{x, y});
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
  if (!t_tracker) return FALSE;
  t_tracker->Cancel();
  // The loop may be asleep in WaitMessage, and setting the flag does not wake it. An empty message
  // does.
  PostMessage(t_tracker->Owner(), WM_NULL, 0, 0);
  return TRUE;
}

bool QMenuBarTrackState(HWND hwnd, int* selected, bool* open) {
  CMenuTracker* t = t_tracker;
  // On false the output values are left untouched. A pop-up tracked by TrackPopupMenu has no bar
  // and so also answers false.
  if (!t || t->Owner() != hwnd || !t->Bar()) return false;
  *selected = t->BarSelected();
  *open = t->BarOpen();
  return true;
}

void QTrackMenuByMouse(QWnd* w, int hit, POINT screen) {
  HWND hwnd = w->hwnd;
  if (t_tracker) return;
  if (hit == HTSYSMENU) {
    TrackSystemMenu(w, false, screen);
    return;
  }
  QMenuPtr bar = QWindowMenuBar(w);
  if (!bar) return;
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  POINT c{screen.x - wr.left, screen.y - wr.top};
  int item = -1;
  for (size_t i = 0; i < bar->items.size(); ++i)
    if (InRect(bar->items[i].rect, c) && Selectable(bar->items[i])) item = static_cast<int>(i);
  // A click on an empty part of the bar or on a separator starts no menu.
  if (item < 0) return;
  // The pop-up opens at once without a selected item, and the button counts as held so that the
  // user can drag to a command and release.
  TrackMenuBar(hwnd, bar->handle, item, true, false, true, screen);
}

void QTrackMenuByKey(QWnd* w, int ch) {
  HWND hwnd = w->hwnd;
  if (t_tracker) return;
  if (ch == ' ') {
    TrackSystemMenu(w, true, POINT{});
    return;
  }
  QMenuPtr bar = QWindowMenuBar(w);
  if (!bar || bar->items.empty()) return;
  int item = -1;
  // Alt or F10 alone highlights the first selectable item without opening it, as `ch != 0` is
  // passed for `open` below. A letter opens its item at once.
  if (ch == 0) {
    for (size_t i = 0; i < bar->items.size() && item < 0; ++i)
      if (Selectable(bar->items[i])) item = static_cast<int>(i);
  } else {
    int key = ch < 0x80 ? tolower(ch) : 0;
    for (size_t i = 0; i < bar->items.size() && item < 0; ++i)
      if (Selectable(bar->items[i]) && QMenuMnemonic(bar->items[i].text) == key) item = static_cast<int>(i);
    if (item < 0) {
      LRESULT r = SendMessage(hwnd, WM_MENUCHAR, MAKEWPARAM(ch, 0), reinterpret_cast<LPARAM>(bar->handle));
      if (HIWORD(r) == MNC_EXECUTE || HIWORD(r) == MNC_SELECT) item = LOWORD(r);
      // The position came from the owner, so it is checked against the bar's length before use.
      if (item < 0 || item >= static_cast<int>(bar->items.size())) return;
    }
  }
  if (item < 0) return;
  TrackMenuBar(hwnd, bar->handle, item, ch != 0, true, false, POINT{});
}

// Takes a position, not a command id. The stored rectangle is relative to the window showing the
// menu, so that window's origin turns it into screen coordinates. A menu that is neither an open
// pop-up nor this window's bar has no place on the screen and gives FALSE.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect) {
  QMenuPtr m = QFindMenu(menu);
  if (!m || !rect || item >= m->items.size()) return FALSE;
  RECT r = m->items[item].rect;
  RECT origin{};
  if (m->shownIn && IsWindow(m->shownIn)) {
    GetWindowRect(m->shownIn, &origin);
  } else if (QWndPtr w = QFindWnd(hwnd); w && GetMenu(hwnd) == menu) {
    GetWindowRect(hwnd, &origin);
  } else {
    return FALSE;
  }
  OffsetRect(&r, origin.left, origin.top);
  *rect = r;
  return TRUE;
}

// Returns the position of the first item containing the point. Items of a menu that is not showing
// fail in GetMenuItemRect, so the result is then -1, as it is for a menu without items.
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screen) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    RECT r;
    if (GetMenuItemRect(hwnd, menu, static_cast<UINT>(i), &r) && InRect(r, screen)) return i;
  }
  return -1;
}
