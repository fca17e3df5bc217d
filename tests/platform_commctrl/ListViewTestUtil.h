// A parent window for the list view and header tests that records every WM_NOTIFY with the
// fields those notices carry, can answer them, and input helpers in client coordinates.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "CommCtrlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace lvtest {

using cctest::Key;
using cctest::OutputPath;
using cctest::Screen;

// One received notice, flattened so tests can compare plain values. The meaning of a field depends
// on code: item holds the virtual key for LVN_KEYDOWN, newState holds the draw stage for
// NM_CUSTOMDRAW, and sub holds a width or an order for header notices. Fields that ParentProc does
// not fill keep their defaults, so item is -1 for a notice that names no row.
struct Note {
  UINT code;
  int item = -1;
  int sub = 0;
  UINT newState = 0, oldState = 0, changed = 0;
  HWND from = nullptr;
};

struct Recorder {
  std::vector<Note> notes;
  // Plain copies of the structures: the device context in them is meant for use during WM_DRAWITEM
  // itself, so read only the values afterwards.
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<UINT> measures;
  UINT rowHeight = 0;  // answer to WM_MEASUREITEM when not 0
  // Answers a notice; the default answer is 0.
  std::function<LRESULT(NMHDR*)> answer;
  std::vector<UINT> Codes() const {
    std::vector<UINT> out;
    for (const Note& n : notes) out.push_back(n.code);
    return out;
  }
  // The codes without the focus, custom-draw and display-info notices painting brings.
  std::vector<UINT> Events() const {
    std::vector<UINT> out;
    for (const Note& n : notes)
      if (n.code != NM_CUSTOMDRAW && n.code != NM_SETFOCUS && n.code != NM_KILLFOCUS && n.code != LVN_GETDISPINFO &&
          n.code != HDN_GETDISPINFO)
        out.push_back(n.code);
    return out;
  }
  std::vector<Note> Only(UINT code) const {
    std::vector<Note> out;
    for (const Note& n : notes)
      if (n.code == code) out.push_back(n);
    return out;
  }
  // Leaves rowHeight and answer in place, so a test can drop the notices of its setup and still
  // have later ones answered the same way.
  void Clear() { notes.clear(), draws.clear(), measures.clear(); }
};

// A static inside an inline function is one object for the whole program, so ParentProc and the
// tests see the same log. All parent windows write into it.
inline Recorder& Rec() {
  static Recorder r;
  return r;
}

inline LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorder& r = Rec();
  switch (message) {
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      Note n{nm->code};
      n.from = nm->hwndFrom;
      char cls[64] = "";
      GetClassName(nm->hwndFrom, cls, sizeof cls);
      // The sender's class decides which structure lParam points to. Casting before this check
      // could read fields the sender never supplied.
      if (std::string(cls) == WC_LISTVIEW) {
        switch (nm->code) {
          case LVN_ITEMCHANGING:
          case LVN_ITEMCHANGED:
          case LVN_INSERTITEM:
          case LVN_DELETEITEM:
          case LVN_COLUMNCLICK:
          case LVN_BEGINDRAG: {
            auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
            n.item = lv->iItem, n.sub = lv->iSubItem, n.newState = lv->uNewState, n.oldState = lv->uOldState;
            n.changed = lv->uChanged;
            break;
          }
          case NM_CLICK:
          case NM_DBLCLK:
          case NM_RCLICK:
          case LVN_ITEMACTIVATE: {
            auto* ia = reinterpret_cast<NMITEMACTIVATE*>(nm);
            n.item = ia->iItem, n.sub = ia->iSubItem;
            break;
          }
          case LVN_GETDISPINFO:
          case LVN_BEGINLABELEDIT:
          case LVN_ENDLABELEDIT: {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
            n.item = di->item.iItem, n.sub = di->item.iSubItem;
            break;
          }
          // There is no row in this notice, so the key takes the item field.
          case LVN_KEYDOWN: n.item = reinterpret_cast<NMLVKEYDOWN*>(nm)->wVKey; break;
          case NM_CUSTOMDRAW: {
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
            n.item = static_cast<int>(cd->nmcd.dwItemSpec), n.sub = cd->iSubItem, n.newState = cd->nmcd.dwDrawStage;
            break;
          }
        }
      } else if (nm->code <= HDN_FIRST && nm->code >= HDN_LAST) {
        // Notification codes count downwards as unsigned values, which makes HDN_FIRST the largest
        // and explains the reversed looking range test.
        auto* hd = reinterpret_cast<NMHEADER*>(nm);
        n.item = hd->iItem;
        // The item pointer may be null, and its fields count only when the mask names them. With
        // both bits set, the order is stored last and replaces the width.
        if (hd->pitem && (hd->pitem->mask & HDI_WIDTH)) n.sub = hd->pitem->cxy;
        if (hd->pitem && (hd->pitem->mask & HDI_ORDER)) n.sub = hd->pitem->iOrder;
      }
      // Recorded before the answer runs, so the note keeps the values as they arrived, and notices
      // raised from inside the answer are logged after this one.
      r.notes.push_back(n);
      return r.answer ? r.answer(nm) : 0;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      r.draws.push_back(*d);
      cctest::FillDrawnItem(d);
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      r.measures.push_back(m->CtlType);
      // With rowHeight 0 the height already in the structure stands.
      if (r.rowHeight) m->itemHeight = r.rowHeight;
      return TRUE;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

inline HWND MakeParent(int w = 480, int h = 360) {
  HWND top = cctest::MakeTopWindow("LvTestParent", ParentProc, "list view", WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN,
                                   100, 100, w, h);
  PumpUntilIdle();
  return top;
}

inline HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The parent comes before the rectangle here but after it in MakeChildControl, so take care when
// swapping one call for the other.
inline HWND MakeControl(const char* cls, DWORD style, HWND parent, int x, int y, int w, int h, int id = 7) {
  return cctest::MakeChildControl(cls, "", style, x, y, w, h, parent, id);
}

// The windows go first because their destruction can still send notices to ParentProc. Resetting
// the recorder afterwards removes those too, along with rowHeight and answer.
inline void DestroyAll() {
  cctest::DestroyTopWindows();
  Rec() = Recorder{};
}

// A test with a fresh recording parent, closed with everything else after the test.
class ParentTest : public ::testing::Test {
 protected:
  void SetUp() override { parent = MakeParent(); }
  void TearDown() override { DestroyAll(); }
  HWND parent = nullptr;
};

// Moves the pointer to the spot before any button message, as a real mouse would, and returns once
// the queue is idle. Asking for WM_MOUSEMOVE injects just the one move.
inline void Mouse(HWND hwnd, int x, int y, UINT message) {
  POINT p = Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  if (message != WM_MOUSEMOVE) InjectMouse(p.x, p.y, message);
  PumpUntilIdle();
}

// The modifiers go down before the button and come up after its release has been handled, so the
// control sees them held for the whole click.
inline void Click(HWND hwnd, int x, int y, std::initializer_list<UINT> mods = {}, bool right = false) {
  for (UINT m : mods) InjectKey(m, true);
  Mouse(hwnd, x, y, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
  Mouse(hwnd, x, y, right ? WM_RBUTTONUP : WM_LBUTTONUP);
  for (UINT m : mods) InjectKey(m, false);
  PumpUntilIdle();
}

inline COLORREF PixelAt(HWND hwnd, int x, int y) { return cctest::Pixel(hwnd, x, y); }

}  // namespace lvtest
