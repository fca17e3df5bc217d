// A parent window that records what its controls tell it, and input helpers for the tests
// of the standard controls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct Notice {
  UINT message;  // WM_COMMAND or WM_NOTIFY
  int id;
  int code;
  HWND from;
  bool operator==(const Notice& o) const { return message == o.message && id == o.id && code == o.code; }
};

struct DrawRecord {
  UINT ctlType, ctlId, itemId, action, state;
  ULONG_PTR data;
  RECT rc;
};

struct ScrollRecord {
  UINT message;  // WM_HSCROLL or WM_VSCROLL
  int code;
  int pos;
  HWND bar;
};

struct ParentLog {
  std::vector<ScrollRecord> scrolls;
  std::vector<Notice> notices;
  std::vector<DrawRecord> draws;
  std::vector<MEASUREITEMSTRUCT> measures;
  UINT itemHeight = 0;              // the answer to WM_MEASUREITEM when not 0
  std::function<UINT(int index)> variableHeight;  // per item, for variable owner-draw
  std::vector<UINT> otherMessages;  // registered messages and the like, when asked for
  UINT watch = 0;                   // a message to count in otherMessages
  std::function<LRESULT(UINT, WPARAM, LPARAM)> onWatch;
  // Command codes from one control.
  std::vector<int> Codes(int id) const;
  void Clear() { notices.clear(), draws.clear(), measures.clear(), otherMessages.clear(), scrolls.clear(); }
};

ParentLog& Log();
// A visible top-level window of the recording class, 400x300 at (100, 100) by default.
HWND MakeParent(int w = 400, int h = 300);
HWND MakeChild(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, HWND parent, int id,
               DWORD exStyle = 0);
// Destroys every top-level window and pumps.
void ResetAll();

// Mouse at a control's client point.
void ClickAt(HWND hwnd, int x, int y, bool doubleClick = false);
void MouseDown(HWND hwnd, int x, int y);
void MouseUp(HWND hwnd, int x, int y);
void MoveTo(HWND hwnd, int x, int y);
// A key with modifiers held (VK_SHIFT / VK_CONTROL).
void Press(UINT vk, std::initializer_list<UINT> mods = {});
std::string TextOf(HWND hwnd);
// The list of a dropped-down combo box: the only visible top-level list box.
HWND DroppedComboList();
HFONT GuiFont();
// Where test images go.
std::string OutputPath(const char* name);
