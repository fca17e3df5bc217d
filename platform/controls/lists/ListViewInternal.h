// What the list view's files share: its state, its geometry and the item operations that
// painting, input and the message handler all use. Private to platform/controls.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/basic/ControlUtil.h"

namespace qlv {

struct SubItem {
  std::string text;
  bool callback = false;  // LPSTR_TEXTCALLBACK: the parent answers LVN_GETDISPINFO
  int image = -1;
};

struct Item {
  std::vector<SubItem> subs;  // [0] is the item's own label
  UINT state = 0;
  int image = 0;
  LPARAM lParam = 0;
  int indent = 0;
};

struct Column {
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  std::string text;
  int subItem = 0;
  int image = -1;
};

struct State {
  std::vector<Item> items;
  std::vector<Column> columns;
  std::vector<int> order;  // order[position] = column index
  HWND header = nullptr;
  HFONT font = nullptr;
  HIMAGELIST normal = nullptr, small = nullptr, stateImages = nullptr;
  COLORREF bk = 0, text = 0, textBk = 0;
  DWORD exStyle = 0;
  UINT callbackMask = 0;
  int focus = -1, mark = -1, hot = -1;
  int originX = 0, originY = 0;  // scroll position in pixels (report: a whole number of rows)
  int rowHeight = 0;             // 0: measure again
  int textHeight = 0;
  int listColumnWidth = 0;       // LVS_LIST and small icons: set by LVM_SETCOLUMNWIDTH, else measured
  int measuredWidth = 0;         // 0: measure the labels again
  bool hasFocus = false;
  bool updatingBars = false;
  SCROLLINFO lastV{}, lastH{};
  // The left button: a press on an item becomes a click, a drag, or a label edit.
  bool lDown = false, rDown = false, dragStarted = false, editOnUp = false;
  int downItem = -1;
  POINT downPt{};
  // The in-place label editor.
  HWND edit = nullptr;
  int editItem = -1;
  WNDPROC editOld = nullptr;
  bool endingEdit = false;
  // Type-ahead search.
  std::string search;
  DWORD searchTime = 0;
  bool destroying = false;
};

inline State* Get(HWND hwnd) { return qctl::State<State>(hwnd); }
inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
inline int View(HWND hwnd) { return static_cast<int>(StyleOf(hwnd) & LVS_TYPEMASK); }
inline int Count(const State* s) { return static_cast<int>(s->items.size()); }
inline bool Valid(const State* s, int i) { return i >= 0 && i < Count(s); }

// ---- Geometry (ListViewPaint.cpp) ----
int RowHeight(HWND hwnd, State* s);
int HeaderHeight(HWND hwnd, State* s);
// Places or hides the header for the view and the client size.
void Layout(HWND hwnd, State* s);
RECT ItemArea(HWND hwnd, State* s);
int TotalWidth(const State* s);
int ColumnLeft(const State* s, int column);  // in client coordinates
int CountPerPage(HWND hwnd, State* s);
int TopIndex(HWND hwnd, State* s);
// The whole item, and its parts: the state image, the icon and the label.
RECT ItemBounds(HWND hwnd, State* s, int i);
void ItemParts(HWND hwnd, State* s, int i, RECT* stateR, RECT* iconR, RECT* labelR);
BOOL ItemRect(HWND hwnd, State* s, int i, int code, RECT* out);
BOOL SubItemRect(HWND hwnd, State* s, int i, int sub, int code, RECT* out);
int HitTest(HWND hwnd, State* s, LVHITTESTINFO* ht, bool subItems);
void UpdateScrollBars(HWND hwnd, State* s);
void ScrollTo(HWND hwnd, State* s, int x, int y);
BOOL EnsureVisible(HWND hwnd, State* s, int i, bool partialOk);
void InvalidateItem(HWND hwnd, State* s, int i);
void Paint(HWND hwnd, HDC hdc, State* s);
int StringWidth(HWND hwnd, State* s, const std::string& text);
int SmallIconWidth(const State* s);
int StateIconWidth(HWND hwnd, const State* s);
// Width of a cell in the list and small-icon views.
int CellWidth(HWND hwnd, State* s);

// ---- Items (ListView.cpp) ----
std::string ItemText(HWND hwnd, State* s, int i, int sub);
int ItemImage(HWND hwnd, State* s, int i, int sub);
// Changes the bits of mask of item i (every item for -1) with LVN_ITEMCHANGING/CHANGED;
// false when the parent refused or the index is bad.
bool SetItemState(HWND hwnd, State* s, int i, UINT state, UINT mask);
// Focus and selection as a click or a key makes them: only item i selected and focused.
void SelectOnly(HWND hwnd, State* s, int i);
// Items between the selection mark and i selected (added to the selection with keep).
void SelectRange(HWND hwnd, State* s, int i, bool keep);
void SetFocusItem(HWND hwnd, State* s, int i);
LRESULT NotifyListView(HWND hwnd, UINT code, int item, int sub, POINT pt, UINT changed = 0, UINT newState = 0,
                       UINT oldState = 0);
void ToggleCheck(HWND hwnd, State* s, int i);

// ---- Input (ListViewInput.cpp) ----
LRESULT OnMouse(HWND hwnd, State* s, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnKeyDown(HWND hwnd, State* s, WPARAM vk, LPARAM lParam);
LRESULT OnChar(HWND hwnd, State* s, WPARAM ch);
HWND EditLabel(HWND hwnd, State* s, int i);
void EndEdit(HWND hwnd, State* s, bool cancel);

}  // namespace qlv
