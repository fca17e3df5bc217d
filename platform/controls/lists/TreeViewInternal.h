// The tree view's items and state, shared by its message handling (TreeView.cpp) and its
// geometry and painting (TreeViewPaint.cpp).
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/controls/basic/ControlUtil.h"

namespace qtree {

// cChildren as the program gave it; kChildrenAuto until it gives one.
constexpr int kChildrenAuto = -2;

struct Item {
  Item* parent = nullptr;
  Item* first = nullptr;  // children
  Item* last = nullptr;
  Item* next = nullptr;   // siblings
  Item* prev = nullptr;
  std::string text;
  bool textCallback = false;
  int image = 0, selImage = 0;
  UINT state = 0;
  int children = kChildrenAuto;
  LPARAM lParam = 0;
  int integral = 1;
  int row = -1;  // index among the shown rows, -1 when a collapsed ancestor hides it
  int level = 0;
  bool dying = false;  // being deleted: still readable while the parent hears of it
};

struct Tree {
  Item root;  // TVI_ROOT: holds the top-level items
  std::unordered_set<Item*> live;
  Item* caret = nullptr;
  Item* drop = nullptr;
  Item* hot = nullptr;
  Item* editItem = nullptr;
  Item* clickedSelected = nullptr;  // a click on the selected label, waiting to start editing
  HWND edit = nullptr;
  HWND tips = nullptr;
  std::vector<Item*> rows;  // the items shown, top to bottom, when the tree is expanded as it is
  std::vector<int> rowUnits;  // the first unit (item height) of each row, and the total at the end
  bool rowsDirty = true;
  bool scrollDirty = true;  // the scroll bars wait for the next paint, so bulk inserts stay cheap
  int top = 0;      // the first row shown
  int xOffset = 0;  // horizontal scroll in pixels
  int itemHeight = 16;
  int customHeight = -1;
  int indent = 19;
  COLORREF bk = CLR_INVALID, text = CLR_INVALID, line = CLR_DEFAULT;
  HIMAGELIST images = nullptr, stateImages = nullptr;
  HIMAGELIST checkImages = nullptr;  // made for TVS_CHECKBOXES
  HFONT font = nullptr, boldFont = nullptr;
  bool focused = false;
  bool redraw = true;
  bool unicode = false;  // the parent asked for the W forms of the notifications
  std::string search;
  std::string pendingLead;  // the first byte of a double-byte character being typed
  DWORD searchTime = 0;
  UINT scrollTime = 50;
  bool destroying = false;
};

inline HTREEITEM Handle(Item* it) { return reinterpret_cast<HTREEITEM>(it); }
inline Tree* TreeOf(HWND hwnd) { return qctl::State<Tree>(hwnd); }
inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// ---- TreeView.cpp ----
// The item a handle names, or null for a bad handle (TVI_ROOT and null are not items).
Item* Find(Tree* t, HTREEITEM h);
// The label text, asking the parent for callback texts.
std::string TextOf(HWND hwnd, Tree* t, Item* it);
// The normal or selected image, asking the parent for callback images.
int ImageOf(HWND hwnd, Tree* t, Item* it, bool selected);
// Whether the item shows a button: children, or cChildren saying it will have some.
bool HasChildren(HWND hwnd, Tree* t, Item* it);

// ---- TreeViewPaint.cpp ----
void RebuildRows(Tree* t);
void EnsureRows(Tree* t);
// The default height of an item for the font and the image lists.
void ComputeItemHeight(HWND hwnd, Tree* t);
int VisibleRows(HWND hwnd, Tree* t);  // rows that fit whole
int RowY(Tree* t, int row);
// x of the item's first pixel after its indentation (where the state image starts).
int ItemX(HWND hwnd, Tree* t, Item* it);
// The label rectangle of a shown item (its text with a small margin).
RECT LabelRect(HWND hwnd, Tree* t, Item* it);
UINT HitTest(HWND hwnd, Tree* t, POINT p, Item** item);
void UpdateScrollBars(HWND hwnd, Tree* t);
void Paint(HWND hwnd, Tree* t, HDC hdc);
void MakeCheckImages(HWND hwnd, Tree* t);
HFONT LabelFont(Tree* t, Item* it);

}  // namespace qtree
