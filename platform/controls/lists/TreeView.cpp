// The "SysTreeView32" class: a hierarchy of labelled items with optional lines, expand
// buttons, images, state images and check boxes. Items are inserted and read through
// TVITEM records; texts, images and whether an item has children may come from the parent
// on demand (TVN_GETDISPINFO). The parent hears of selection, expansion, deletion, label
// editing, clicks and keys through WM_NOTIFY, and may draw items itself (NM_CUSTOMDRAW).
// A parent that answers WM_NOTIFYFORMAT with NFR_UNICODE gets the W codes of the
// notifications that carry no text (selection, expansion, deletion).
#include <algorithm>
#include <cstring>

#include "platform/controls/lists/TreeViewInternal.h"
#include "platform/win/TimerClock.h"

namespace qtree {

namespace {

// Timer id for the delayed label edit. ButtonDown starts it, any later left press kills it, and
// WM_TIMER ignores other ids.
constexpr UINT_PTR kEditTimer = 1;
constexpr DWORD kSearchPauseMs = 1000;  // typing after this long starts a new search
// Size in characters of both the narrow and the wide tip buffer in TipText, terminating null
// included.
constexpr int kInfoTipSize = 1024;
// Name of the window property that holds the edit box's previous window procedure while EditProc
// stands in front of it.
const char kEditProcProp[] = "QTreeEditProc";

// TVI_ROOT and null both name the hidden root. Find answers null for either, so code that accepts
// the root as a parent has to test this before it treats a null from Find as a bad handle.
bool IsRootHandle(HTREEITEM h) { return h == TVI_ROOT || h == nullptr; }

// The walk starts at the parent, so an item is not its own ancestor. Callers that mean "this item
// or anything below it" compare for equality as well. A null item gives false.
bool IsAncestor(const Item* a, const Item* it) {
  for (const Item* p = it ? it->parent : nullptr; p; p = p->parent)
    if (p == a) return true;
  return false;
}

void Invalidate(HWND hwnd, Tree* t) {
  // With redraw switched off nothing is invalidated here. WM_SETREDRAW calls Changed when it is
  // switched on again, which makes up for the skipped repaints.
  if (t->redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// TVM_SETBKCOLOR, TVM_SETTEXTCOLOR and TVM_SETLINECOLOR: the new colour, repainted; the old one.
COLORREF ReplaceColor(HWND hwnd, Tree* t, COLORREF* color, LPARAM lParam) {
  COLORREF old = *color;
  *color = static_cast<COLORREF>(lParam);
  Invalidate(hwnd, t);
  return old;
}

// Only marks the row list and the scroll bars as stale, so a run of inserts does no layout work of
// its own. Code that reads rows or row numbers calls EnsureRows first, and WM_PAINT refreshes the
// scroll bars. The flags are set even while redraw is off.
void Changed(HWND hwnd, Tree* t) {
  t->rowsDirty = true;
  t->scrollDirty = true;
  Invalidate(hwnd, t);
}

// ---- Notifications ----

UINT Code(Tree* t, UINT ansi, UINT wide) { return t->unicode ? wide : ansi; }

LRESULT Notify(HWND hwnd, NMHDR* h, UINT code) { return qctl::NotifyParentNm(hwnd, h, code); }

// Describes an item without its text, which is what lets one record serve both the A and the W
// code. A null item leaves the handle, state and lParam at zero, as when there was no selection
// before.
void FillTvItem(TVITEM* item, Item* it) {
  item->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  item->hItem = it ? Handle(it) : nullptr;
  item->state = it ? it->state : 0;
  item->stateMask = 0xFFFF;
  item->lParam = it ? it->lParam : 0;
}

// NMTREEVIEW notification; the A and W records have the same layout when no text is sent.
LRESULT NotifyTreeView(HWND hwnd, Tree* t, UINT ansi, UINT wide, UINT action, Item* oldItem, Item* newItem) {
  NMTREEVIEW nm{};
  nm.action = action;
  FillTvItem(&nm.itemOld, oldItem);
  FillTvItem(&nm.itemNew, newItem);
  // The point is where the cursor is now, in client coordinates, not the position stored in the
  // message that led here.
  GetCursorPos(&nm.ptDrag);
  ScreenToClient(hwnd, &nm.ptDrag);
  return Notify(hwnd, &nm.hdr, Code(t, ansi, wide));
}

// TVN_GETDISPINFO for the fields in mask; the answer lands in *out.
void AskDispInfo(HWND hwnd, Item* it, UINT mask, NMTVDISPINFO* out, char* buf, int size) {
  *out = NMTVDISPINFO{};
  // The record starts with the item's stored values, so a field the parent does not touch comes
  // back as it was stored.
  out->item.mask = mask;
  out->item.hItem = Handle(it);
  out->item.state = it->state;
  out->item.stateMask = 0xFFFF;
  out->item.lParam = it->lParam;
  out->item.pszText = buf;
  out->item.cchTextMax = size;
  out->item.iImage = it->image;
  out->item.iSelectedImage = it->selImage;
  out->item.cChildren = it->children;
  // The text starts empty, so a parent that does not answer yields an empty label instead of
  // whatever was in the buffer.
  if (buf && size > 0) buf[0] = '\0';
  Notify(hwnd, &out->hdr, TVN_GETDISPINFO);
}

void DeleteItem(HWND hwnd, Tree* t, Item* it, bool notify);

}  // namespace

// A handle is the item's address. It is looked up in the set of live items before anything reads
// through it, so the handle of a deleted item gives null.
Item* Find(Tree* t, HTREEITEM h) {
  if (IsRootHandle(h)) return nullptr;
  auto* it = reinterpret_cast<Item*>(h);
  return t->live.count(it) ? it : nullptr;
}

// Returns the stored label, or asks the parent when the label is a callback. That question runs
// the parent's code, so callers have to check afterwards that the window, the tree and the item
// still exist.
std::string TextOf(HWND hwnd, Tree* t, Item* it) {
  if (!it->textCallback) return it->text;
  char buf[MAX_PATH + 1];
  NMTVDISPINFO di;
  AskDispInfo(hwnd, it, TVIF_TEXT, &di, buf, sizeof buf);
  // The parent may fill the buffer or point pszText at a string of its own, so the answer is read
  // through pszText and not from buf.
  std::string text = di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACK ? std::string(di.item.pszText) : "";
  // TVIF_DI_SETITEM in the answer asks the control to remember it. The label then stops being a
  // callback and the parent is not asked for it again. The item may have been deleted during the
  // call, hence the second test.
  if ((di.item.mask & TVIF_DI_SETITEM) && t->live.count(it)) {
    it->text = text;
    it->textCallback = false;
  }
  return text;
}

int ImageOf(HWND hwnd, Tree* t, Item* it, bool selected) {
  int img = selected ? it->selImage : it->image;
  // A fixed image index is returned without running the parent; only I_IMAGECALLBACK leads to a
  // question, for the normal or the selected image but not both.
  if (img != I_IMAGECALLBACK) return img;
  NMTVDISPINFO di;
  AskDispInfo(hwnd, it, selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE, &di, nullptr, 0);
  img = selected ? di.item.iSelectedImage : di.item.iImage;
  // The conditional picks which of the two fields is written, so remembering the normal image
  // leaves the selected one a callback if it was one.
  if ((di.item.mask & TVIF_DI_SETITEM) && t->live.count(it)) (selected ? it->selImage : it->image) = img;
  return img;
}

// Real children settle the matter without a question. Otherwise the parent is asked, or the stored
// count decides. An item inserted with cChildren 1 and no children yet thus counts as expandable,
// and the parent can add the children when it hears TVN_ITEMEXPANDING.
bool HasChildren(HWND hwnd, Tree* t, Item* it) {
  if (it->first) return true;
  if (it->children == I_CHILDRENCALLBACK) {
    NMTVDISPINFO di;
    AskDispInfo(hwnd, it, TVIF_CHILDREN, &di, nullptr, 0);
    if ((di.item.mask & TVIF_DI_SETITEM) && t->live.count(it)) it->children = di.item.cChildren ? 1 : 0;
    return di.item.cChildren != 0;
  }
  return it->children > 0;
}

namespace {

// ---- Selection ----

void EnsureVisible(HWND hwnd, Tree* t, Item* it);
bool Expand(HWND hwnd, Tree* t, Item* it, UINT action, bool byUser);

// Moves the caret to it (null clears it), asking the parent first; false when refused.
bool Select(HWND hwnd, Tree* t, Item* it, UINT how) {
  // Selecting the current item again succeeds without notifications, and also without scrolling it
  // into view.
  if (it == t->caret) return true;
  Item* old = t->caret;
  if (NotifyTreeView(hwnd, t, TVN_SELCHANGINGA, TVN_SELCHANGINGW, how, old, it)) return false;
  // The parent may have destroyed the window or deleted items while it handled the notification.
  // The window is tested first, then that it still has this tree, then that the item is alive. The
  // same sequence guards many later steps that follow a notification.
  if (!IsWindow(hwnd) || TreeOf(hwnd) != t) return false;
  if (it && !t->live.count(it)) return false;
  // The caret is read afresh instead of using old, because the parent's handler may itself have
  // moved the selection.
  if (t->caret && t->live.count(t->caret)) t->caret->state &= ~TVIS_SELECTED;
  t->caret = it;
  if (it) {
    it->state |= TVIS_SELECTED;
    EnsureVisible(hwnd, t, it);
  }
  Invalidate(hwnd, t);
  // The former item is named only if it still exists. The new state is already in place, so a
  // parent that asks for the caret from its handler gets the new item.
  NotifyTreeView(hwnd, t, TVN_SELCHANGEDA, TVN_SELCHANGEDW, how, old && t->live.count(old) ? old : nullptr, it);
  return true;
}

// Positions count rows, not pixels. With 50 rows and a page of 10 the last allowed top is 40, so a
// request for row 50 ends at 40. A tree shorter than the page stays at 0, and callers may pass
// values out of range.
void ScrollTo(HWND hwnd, Tree* t, int top) {
  EnsureRows(t);
  int page = std::max(1, VisibleRows(hwnd, t));
  int maxTop = std::max(0, static_cast<int>(t->rows.size()) - page);
  top = std::clamp(top, 0, maxTop);
  if (top == t->top) return;
  t->top = top;
  // When the scroll bars are already marked stale, the next paint updates them, so moving the
  // thumb here is left out.
  if (!t->scrollDirty && !(StyleOf(hwnd) & TVS_NOSCROLL)) SetScrollPos(hwnd, SB_VERT, top, TRUE);
  Invalidate(hwnd, t);
}

// Expands the item's ancestors and scrolls it into view.
void EnsureVisible(HWND hwnd, Tree* t, Item* it) {
  std::vector<Item*> chain;
  for (Item* p = it->parent; p && p != &t->root; p = p->parent) chain.push_back(p);
  // The chain was gathered from the item upwards, so the reverse walk opens the outermost ancestor
  // first.
  for (auto a = chain.rbegin(); a != chain.rend(); ++a)
    if (!((*a)->state & TVIS_EXPANDED)) Expand(hwnd, t, *a, TVE_EXPAND, false);
  if (!IsWindow(hwnd) || TreeOf(hwnd) != t || !t->live.count(it)) return;
  EnsureRows(t);
  // A negative row means the item is not in the list of shown rows, for example because the parent
  // refused to let an ancestor expand.
  if (it->row < 0) return;
  int page = std::max(1, VisibleRows(hwnd, t));
  // Scrolls no further than needed. An item above the view becomes the top row, one below it the
  // bottom row: with a page of 10, row 14 gives top 14 - 10 + 1 = 5, which shows rows 5 to 14.
  if (it->row < t->top) ScrollTo(hwnd, t, it->row);
  else if (it->row >= t->top + page) ScrollTo(hwnd, t, it->row - page + 1);
}

// ---- Expansion ----

// Deletes the children of an item (each told to the parent).
void DeleteChildren(HWND hwnd, Tree* t, Item* it) {
  // The parent may delete the item itself while it hears of a child going.
  while (IsWindow(hwnd) && TreeOf(hwnd) == t && t->live.count(it) && it->first) DeleteItem(hwnd, t, it->first, true);
}

// TVM_EXPAND and the user's clicks and keys. A program's TVM_EXPAND tells the parent only
// until the item has been expanded once; the user's always do.
bool Expand(HWND hwnd, Tree* t, Item* it, UINT flags, bool byUser) {
  UINT action = flags & TVE_ACTIONMASK;
  // A toggle is resolved to expand or collapse first, so the tests below and the parent's
  // notifications deal with just those two actions.
  if (action == TVE_TOGGLE) action = (it->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
  if (action != TVE_EXPAND && action != TVE_COLLAPSE) return false;
  bool expanded = it->state & TVIS_EXPANDED;
  if (action == TVE_COLLAPSE && !expanded) {
    // A reset also works on an item that is already collapsed. Its children are deleted, and
    // clearing TVIS_EXPANDEDONCE means that the next TVM_EXPAND tells the parent again, so it can
    // fill the branch anew.
    if ((flags & TVE_COLLAPSERESET) && it->first) {
      DeleteChildren(hwnd, t, it);
      if (!IsWindow(hwnd) || TreeOf(hwnd) != t || !t->live.count(it)) return true;
      it->state &= ~TVIS_EXPANDEDONCE;
      Changed(hwnd, t);
      return true;
    }
    return false;
  }
  // An open item needs no work and causes no notification. A partial expansion goes on, since it
  // still has a state bit to set.
  if (action == TVE_EXPAND && expanded && !(flags & TVE_EXPANDPARTIAL)) return true;
  if (action == TVE_EXPAND && !HasChildren(hwnd, t, it)) return false;
  // HasChildren may have asked the parent, which may have deleted the item in its handler.
  if (!t->live.count(it)) return false;
  bool tell = byUser || !(it->state & TVIS_EXPANDEDONCE);
  if (tell) {
    // A nonzero answer refuses the change. This is also the moment at which a parent can add
    // children on demand, before the item is marked as expanded.
    if (NotifyTreeView(hwnd, t, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDINGW, action, nullptr, it)) return false;
    if (!IsWindow(hwnd) || TreeOf(hwnd) != t || !t->live.count(it)) return false;
  }
  if (action == TVE_EXPAND) {
    it->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    if (flags & TVE_EXPANDPARTIAL) it->state |= TVIS_EXPANDPARTIAL;
    else it->state &= ~TVIS_EXPANDPARTIAL;
  } else {
    it->state &= ~(TVIS_EXPANDED | TVIS_EXPANDPARTIAL);
  }
  Changed(hwnd, t);
  if (tell) {
    NotifyTreeView(hwnd, t, TVN_ITEMEXPANDEDA, TVN_ITEMEXPANDEDW, action, nullptr, it);
    // The expansion or collapse did take place, so the result is true even when the parent has
    // since removed the item.
    if (!IsWindow(hwnd) || TreeOf(hwnd) != t || !t->live.count(it)) return true;
  }
  if (action == TVE_COLLAPSE) {
    // A selection inside the collapsed branch moves up to the item.
    if (t->caret && IsAncestor(it, t->caret)) Select(hwnd, t, it, TVC_UNKNOWN);
    if (!IsWindow(hwnd) || TreeOf(hwnd) != t || !t->live.count(it)) return true;
    // The children go after the selection has moved up to this item. If the parent refused that
    // move, DeleteItem finds another item for the selection.
    if (flags & TVE_COLLAPSERESET) {
      DeleteChildren(hwnd, t, it);
      if (!IsWindow(hwnd) || TreeOf(hwnd) != t || !t->live.count(it)) return true;
      it->state &= ~TVIS_EXPANDEDONCE;
      Changed(hwnd, t);
    }
  }
  return true;
}

// ---- Insertion and deletion ----

void Link(Item* parent, Item* after, Item* it) {
  // A null after puts the item at the front; otherwise after must already be a child of the same
  // parent. The first item of an empty parent becomes both first and last.
  it->parent = parent;
  if (!after) {
    it->next = parent->first;
    it->prev = nullptr;
    if (parent->first) parent->first->prev = it;
    parent->first = it;
    if (!parent->last) parent->last = it;
    return;
  }
  it->prev = after;
  it->next = after->next;
  if (after->next) after->next->prev = it;
  else parent->last = it;
  after->next = it;
}

// Takes the item out of its sibling list but leaves its parent pointer and its own children alone.
// DeleteItem relies on this: the detached branch can still be walked and read while the parent
// hears of the deletions.
void Unlink(Item* it) {
  Item* parent = it->parent;
  if (it->prev) it->prev->next = it->next;
  else parent->first = it->next;
  if (it->next) it->next->prev = it->prev;
  else parent->last = it->prev;
  it->next = it->prev = nullptr;
}

// Touches only the fields named in the mask. For that reason the same routine can fill a new item
// over its defaults and change an existing one.
void ApplyItem(Item* it, const TVITEMEX& item, bool withIntegral) {
  if (item.mask & TVIF_TEXT) {
    it->textCallback = item.pszText == LPSTR_TEXTCALLBACK;
    it->text = !it->textCallback && item.pszText ? item.pszText : "";
  }
  if (item.mask & TVIF_IMAGE) it->image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) it->selImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) it->lParam = item.lParam;
  if (item.mask & TVIF_CHILDREN) it->children = item.cChildren;
  // Only bits in stateMask change. With state 0x2000 and stateMask 0xF000 the item gets state
  // image 2, and its expanded, selected and bold bits stay as they are.
  if (item.mask & TVIF_STATE) {
    // The caret is moved by TVM_SELECTITEM only; TVIS_SELECTED here just marks the item.
    it->state = (it->state & ~item.stateMask) | (item.state & item.stateMask);
  }
  // The height factor is kept at 1 or more, because row heights are multiplied by it.
  if (withIntegral && (item.mask & TVIF_INTEGRAL)) it->integral = std::max(1, item.iIntegral);
}

Item* Insert(HWND hwnd, Tree* t, const TVINSERTSTRUCT* ins, bool ex) {
  if (!ins) return nullptr;
  Item* parent = &t->root;
  if (!IsRootHandle(ins->hParent)) {
    parent = Find(t, ins->hParent);
    // A branch under deletion takes no new items. DeleteItem has already listed the items it will
    // announce, so a late child would be freed without a TVN_DELETEITEM.
    if (!parent || parent->dying) return nullptr;
  }
  auto* it = new Item;
  TVITEMEX item{};
  // The plain record is shorter than the extended one, so just its own size is copied and the
  // remaining fields stay zero.
  if (ex) item = ins->itemex;
  else memcpy(&item, &ins->item, sizeof(TVITEM));
  ApplyItem(it, item, ex);
  // With check boxes an item starts with state image 1, unless the caller supplied a state image
  // of its own.
  if ((StyleOf(hwnd) & TVS_CHECKBOXES) && !(it->state & TVIS_STATEIMAGEMASK)) it->state |= INDEXTOSTATEIMAGEMASK(1);
  Item* after = parent->last;
  HTREEITEM where = ins->hInsertAfter;
  if (where == TVI_FIRST) {
    after = nullptr;
  } else if (where == TVI_SORT) {
    // Before the first sibling whose text sorts after the new one; callback texts go last.
    after = parent->last;
    if (!it->textCallback) {
      after = nullptr;
      // Walks on while siblings sort before or equal to the new label, so a duplicate lands after
      // its equals. Inserting "m" among "a", "k", "z" stops at "z" and leaves after at "k".
      // Siblings with callback texts are passed over, as they hold no label to compare.
      for (Item* s = parent->first; s; s = s->next) {
        if (!s->textCallback && lstrcmpi(s->text.c_str(), it->text.c_str()) > 0) break;
        after = s;
      }
    }
  } else if (where != TVI_LAST && where != TVI_ROOT && where) {
    Item* sib = Find(t, where);
    // An unknown handle, or one that belongs to a different parent, is not an error: the item goes
    // to the end.
    after = sib && sib->parent == parent ? sib : parent->last;
  }
  Link(parent, after, it);
  t->live.insert(it);
  Changed(hwnd, t);
  return it;
}

// Frees an item and everything below it, without notifications. The caller must have unlinked it
// first, since its siblings and parent are not updated here. The next pointer is read before the
// child is freed.
void FreeTree(Tree* t, Item* it) {
  for (Item* c = it->first; c;) {
    Item* next = c->next;
    FreeTree(t, c);
    c = next;
  }
  t->live.erase(it);
  delete it;
}

void EndEdit(HWND hwnd, Tree* t, bool cancel);

// Removes an item and its branch. The parent hears TVN_DELETEITEM for each, children
// first, while the items can still be read.
void DeleteItem(HWND hwnd, Tree* t, Item* it, bool notify) {
  // An edit inside the branch is cancelled before anything is detached. That sends
  // TVN_ENDLABELEDIT, whose handler may delete this same item, so it is checked again below. The
  // dying flag stops a nested call for an item whose deletion is already under way.
  if (t->editItem && (t->editItem == it || IsAncestor(it, t->editItem))) EndEdit(hwnd, t, true);
  if (!t->live.count(it) || it->dying) return;
  std::vector<Item*> order;
  std::vector<Item*> stack{it};
  // Lists each item ahead of its descendants, so reading the list backwards gives children first.
  // For A with children B and C, and D under B, the order is A, C, B, D and the parent hears D, B,
  // C, A.
  while (!stack.empty()) {
    Item* x = stack.back();
    stack.pop_back();
    order.push_back(x);
    for (Item* c = x->first; c; c = c->next) stack.push_back(c);
  }
  // The whole branch is marked before the first notification, so a handler can neither delete part
  // of it again nor insert into it.
  for (Item* x : order) x->dying = true;
  bool caretInside = t->caret && (t->caret == it || IsAncestor(it, t->caret));
  Item* heir = nullptr;
  // The selection passes to the next sibling, else the previous one, else the parent item. It is
  // chosen before Unlink clears the sibling links.
  if (caretInside && !t->destroying)
    heir = it->next ? it->next : it->prev ? it->prev : (it->parent != &t->root ? it->parent : nullptr);
  Unlink(it);
  // The tree forgets its references to the branch before the parent runs, so a query from a
  // handler does not return an item that is about to be freed.
  for (Item* x : order) {
    if (x == t->drop) t->drop = nullptr;
    if (x == t->hot) t->hot = nullptr;
    if (x == t->clickedSelected) t->clickedSelected = nullptr;
  }
  if (caretInside) t->caret = nullptr;
  // The row list may still hold items of the detached branch, so it is marked stale before the
  // parent can ask for rows.
  t->rowsDirty = true;
  if (notify) {
    for (auto x = order.rbegin(); x != order.rend(); ++x) {
      if (!IsWindow(hwnd) || TreeOf(hwnd) != t) return;
      if (!t->live.count(*x)) continue;
      NMTREEVIEW nm{};
      nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
      nm.itemOld.hItem = Handle(*x);
      nm.itemOld.lParam = (*x)->lParam;
      Notify(hwnd, &nm.hdr, Code(t, TVN_DELETEITEMA, TVN_DELETEITEMW));
    }
  }
  FreeTree(t, it);
  if (!IsWindow(hwnd) || TreeOf(hwnd) != t) return;
  Changed(hwnd, t);
  // If a handler has selected something in the meantime, that choice stands. Otherwise the move
  // goes through Select, so the parent can still refuse it and leave the tree without a selection.
  if (heir && t->live.count(heir) && !t->caret) Select(hwnd, t, heir, TVC_UNKNOWN);
}

void DeleteAll(HWND hwnd, Tree* t) {
  if (t->edit) EndEdit(hwnd, t, true);
  // Emptying the tree moves no selection anywhere.
  t->destroying = true;
  while (IsWindow(hwnd) && TreeOf(hwnd) == t && t->root.first) DeleteItem(hwnd, t, t->root.first, true);
  if (!IsWindow(hwnd) || TreeOf(hwnd) != t) return;
  t->destroying = false;
  t->caret = t->drop = t->hot = nullptr;
  t->top = 0;
  t->xOffset = 0;
  Changed(hwnd, t);
}

// ---- Sorting ----

// Puts a parent's children in a new order: kids[perm[0]], kids[perm[1]], ...
void Reorder(Item* parent, const std::vector<Item*>& kids, const std::vector<size_t>& perm) {
  // The order must hold each index of kids exactly once, as a child left out would drop from the
  // list. Kids A, B, C with the order 2, 0, 1 become C, A, B. With no children both ends stay
  // null.
  parent->first = parent->last = nullptr;
  Item* prev = nullptr;
  for (size_t i : perm) {
    Item* c = kids[i];
    c->prev = prev;
    c->next = nullptr;
    if (prev) prev->next = c;
    else parent->first = c;
    prev = c;
  }
  parent->last = prev;
}

std::vector<Item*> ChildrenOf(const Item* parent) {
  std::vector<Item*> kids;
  for (Item* c = parent->first; c; c = c->next) kids.push_back(c);
  return kids;
}

// Sorting moves indexes and not items, so the lists they refer to keep their order until Reorder
// applies the result.
std::vector<size_t> Identity(size_t n) {
  std::vector<size_t> perm(n);
  for (size_t i = 0; i < n; ++i) perm[i] = i;
  return perm;
}

// TVM_SORTCHILDREN: by label, ignoring case; the labels are the tree's own, so nothing runs
// while it sorts.
void SortChildrenByText(Item* parent, bool recurse) {
  std::vector<Item*> kids = ChildrenOf(parent);
  std::vector<size_t> perm = Identity(kids.size());
  qctl::MergeSort(perm, [&](size_t a, size_t b) { return lstrcmpi(kids[a]->text.c_str(), kids[b]->text.c_str()) < 0; });
  Reorder(parent, kids, perm);
  if (recurse)
    for (Item* c : kids) SortChildrenByText(c, true);
}

// TVM_SORTCHILDRENCB: the caller's callback sees the items' values only, and may do anything
// meanwhile (even delete items or the tree), so the new order is applied only when the tree,
// the parent and its children are still the ones it sorted.
BOOL SortChildrenByCallback(HWND hwnd, Tree* t, TVSORTCB sort) {
  Item* parent = IsRootHandle(sort.hParent) ? &t->root : Find(t, sort.hParent);
  if (!parent) return FALSE;
  std::vector<Item*> kids = ChildrenOf(parent);
  std::vector<LPARAM> params;
  // The values are copied before the sort, so a callback that deletes items cannot make the
  // comparison read freed memory.
  for (Item* c : kids) params.push_back(c->lParam);
  std::vector<size_t> perm = Identity(kids.size());
  qctl::MergeSort(perm, [&](size_t a, size_t b) { return sort.lpfnCompare(params[a], params[b], sort.lParam) < 0; });
  if (!IsWindow(hwnd) || TreeOf(hwnd) != t) return FALSE;
  if (!IsRootHandle(sort.hParent) && Find(t, sort.hParent) != parent) return FALSE;
  // Compares the children one by one and in order, so an insertion, removal or move during the
  // sort drops the result.
  if (ChildrenOf(parent) != kids) return FALSE;
  Reorder(parent, kids, perm);
  Changed(hwnd, t);
  return TRUE;
}

// ---- Label editing ----

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read at the start because WM_NCDESTROY removes the property and yet still has to pass the
  // message on to this procedure.
  auto old = reinterpret_cast<WNDPROC>(GetProp(edit, kEditProcProp));
  HWND tree = GetParent(edit);
  switch (message) {
    case WM_GETDLGCODE:
      // In a dialog, Enter and Escape would otherwise go to the default and cancel buttons and not
      // reach the edit box.
      return DLGC_WANTALLKEYS | CallWindowProc(old, edit, message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // Enter offers the text to the parent and Escape drops it. EndEdit destroys this window,
        // so the message is not passed on afterwards.
        if (Tree* t = TreeOf(tree)) EndEdit(tree, t, wParam == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      // The characters that follow the Enter and Escape keys are swallowed too, as a single-line
      // edit box would beep at them.
      if (wParam == '\r' || wParam == 27) return 0;
      break;
    case WM_KILLFOCUS:
      // EndEdit clears t->edit before it destroys the box, so the loss of focus caused by that
      // destruction fails this test and does not end the edit twice. In the ordinary case the old
      // procedure runs first, while the window still exists.
      if (Tree* t = TreeOf(tree); t && t->edit == edit) {
        CallWindowProc(old, edit, message, wParam, lParam);
        EndEdit(tree, t, false);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      RemoveProp(edit, kEditProcProp);
      SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      break;
  }
  return CallWindowProc(old, edit, message, wParam, lParam);
}

HWND BeginEdit(HWND hwnd, Tree* t, Item* it) {
  // An edit already open is finished, not cancelled, so its text is offered to the parent. That
  // may delete the item about to be edited, hence the test that follows.
  if (t->edit) EndEdit(hwnd, t, false);
  if (!t->live.count(it)) return nullptr;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  EnsureVisible(hwnd, t, it);
  if (!IsWindow(hwnd) || !t->live.count(it)) return nullptr;
  std::string text = TextOf(hwnd, t, it);
  NMTVDISPINFO di{};
  di.item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT;
  di.item.hItem = Handle(it);
  di.item.state = it->state;
  di.item.lParam = it->lParam;
  di.item.pszText = text.data();
  di.item.cchTextMax = static_cast<int>(text.size()) + 1;
  // A nonzero answer forbids the edit. No edit box exists yet at this point, so nothing has to be
  // undone.
  if (Notify(hwnd, &di.hdr, TVN_BEGINLABELEDIT)) return nullptr;
  if (!IsWindow(hwnd) || TreeOf(hwnd) != t || !t->live.count(it)) return nullptr;
  RECT r = LabelRect(hwnd, t, it);
  RECT client;
  GetClientRect(hwnd, &client);
  // The box leaves room to type: 40 pixels more than the label and at least 60, but not past the
  // right edge of the client area unless that leaves under 20. A label 100 wide at x 150 in a
  // client area 200 wide wants 140 and gets 50.
  int w = std::max<int>(r.right - r.left + 40, 60);
  w = std::min<int>(w, std::max<int>(client.right - r.left, 20));
  HWND edit = CreateWindowEx(0, WC_EDIT, text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, r.left - 1, r.top, w,
                             r.bottom - r.top, hwnd, nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(LabelFont(t, it)), FALSE);
  // The property has to be in place before the procedure is replaced, because EditProc reads it
  // for each message it gets.
  SetProp(edit, kEditProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtr(edit, GWLP_WNDPROC)));
  SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc));
  t->edit = edit;
  t->editItem = it;
  SendMessage(edit, EM_SETSEL, 0, -1);
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
  Invalidate(hwnd, t);
  return edit;
}

// Ends the edit: the parent sees the new text (null when cancelled) and keeps it by
// answering TRUE.
void EndEdit(HWND hwnd, Tree* t, bool cancel) {
  // Both fields are cleared before anything else runs. The notification and DestroyWindow can lead
  // back here, and a nested call then finds no edit and returns.
  HWND edit = t->edit;
  Item* it = t->editItem;
  if (!edit) return;
  t->edit = nullptr;
  t->editItem = nullptr;
  std::string text = qctl::WindowText(edit);
  if (it && t->live.count(it)) {
    NMTVDISPINFO di{};
    di.item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT;
    di.item.hItem = Handle(it);
    di.item.state = it->state;
    di.item.lParam = it->lParam;
    di.item.pszText = cancel ? nullptr : text.data();
    di.item.cchTextMax = cancel ? 0 : static_cast<int>(text.size()) + 1;
    LRESULT keep = Notify(hwnd, &di.hdr, TVN_ENDLABELEDIT);
    // The control stores the text only if the parent agreed and the label is its own. For a
    // callback label the parent holds the text and has to update it itself.
    if (IsWindow(hwnd) && TreeOf(hwnd) == t && t->live.count(it) && !cancel && keep && !it->textCallback) {
      it->text = text;
      Changed(hwnd, t);
    }
  }
  // Asked before the box is destroyed, since that takes the focus away from it. The tree takes the
  // focus back only if the box had it, so a click into another window is not undone.
  bool hadFocus = GetFocus() == edit;
  DestroyWindow(edit);
  if (IsWindow(hwnd)) {
    if (hadFocus) SetFocus(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

// ---- Incremental search ----

bool StartsWith(const std::string& text, const std::string& prefix) {
  // Ignores case for ASCII letters only: "do" matches "Documents". Bytes from 0x80 up may be
  // halves of double-byte characters and must match exactly. A prefix longer than the label does
  // not match.
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(prefix[i]);
    if (a < 0x80 && b < 0x80 ? tolower(a) != tolower(b) : a != b) return false;
  }
  return true;
}

void SearchChar(HWND hwnd, Tree* t, const std::string& ch) {
  DWORD now = QGetTimerClock().Now();
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFFFB to 5 is 10 ms. A
  // pause of exactly 1000 ms still continues the search.
  bool fresh = t->search.empty() || now - t->searchTime > kSearchPauseMs;
  t->searchTime = now;
  if (fresh) t->search.clear();
  // The same character typed again steps through the items that start with it.
  bool repeat = !fresh && t->search == ch;
  if (!repeat) t->search += ch;
  const std::string& want = repeat ? ch : t->search;
  EnsureRows(t);
  int n = static_cast<int>(t->rows.size());
  if (!n) return;
  int start = t->caret && t->caret->row >= 0 ? t->caret->row : 0;
  // A new or repeated character starts after the caret so that the selection moves on. A growing
  // prefix starts at the caret, so typing "d" and then "o" stays on "dog" if "d" had found it.
  int from = (fresh || repeat) ? start + 1 : start;
  for (int k = 0; k < n; ++k) {
    // The index wraps round, so n steps look at each row once; when the search began after the
    // caret, the caret's own row comes last.
    Item* it = t->rows[(from + k) % n];
    if (StartsWith(TextOf(hwnd, t, it), want)) {
      Select(hwnd, t, it, TVC_BYKEYBOARD);
      return;
    }
    // Fetching a callback label runs the parent. If that changed the tree, the row list may hold
    // deleted items, so the search stops.
    if (!IsWindow(hwnd) || TreeOf(hwnd) != t || t->rowsDirty) return;
  }
}

// ---- Keyboard ----

Item* RowItem(Tree* t, int row) {
  // Rows out of range are clamped, so moving up from the first row or paging past the end stays on
  // the nearest row. An empty tree gives null.
  EnsureRows(t);
  if (t->rows.empty()) return nullptr;
  return t->rows[std::clamp(row, 0, static_cast<int>(t->rows.size()) - 1)];
}

void ToggleCheck(HWND hwnd, Tree* t, Item* it) {
  // The state image index sits in bits 12 to 15, so 0x2000 gives 2. Index 0 means the item has no
  // box and is left alone; 1 becomes 2 and anything else becomes 1.
  UINT idx = (it->state & TVIS_STATEIMAGEMASK) >> 12;
  if (!idx) return;
  UINT next = idx == 1 ? 2 : 1;
  it->state = (it->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(next);
  Invalidate(hwnd, t);
}

void KeyDown(HWND hwnd, Tree* t, WPARAM vk) {
  NMTVKEYDOWN kd{};
  kd.wVKey = static_cast<WORD>(vk);
  Notify(hwnd, &kd.hdr, TVN_KEYDOWN);
  if (!IsWindow(hwnd) || TreeOf(hwnd) != t) return;
  EnsureRows(t);
  // A caret inside a collapsed branch has no row and is treated like no caret, so Up and Down then
  // go to the first row.
  Item* c = t->caret && t->caret->row >= 0 ? t->caret : nullptr;
  int row = c ? c->row : -1;
  // A page is one row less than fits, so one row stays in view as context: 10 visible rows move by
  // 9.
  int page = std::max(1, VisibleRows(hwnd, t) - 1);
  auto go = [&](Item* it) {
    if (it) Select(hwnd, t, it, TVC_BYKEYBOARD);
  };
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  if (ctrl && (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_HOME || vk == VK_END)) {
    // Control with the movement keys scrolls without moving the selection.
    int n = static_cast<int>(t->rows.size());
    // The targets may lie outside the tree, such as n for End; ScrollTo limits them.
    int target = vk == VK_UP ? t->top - 1 : vk == VK_DOWN ? t->top + 1 : vk == VK_PRIOR ? t->top - page
                 : vk == VK_NEXT ? t->top + page : vk == VK_HOME ? 0 : n;
    ScrollTo(hwnd, t, target);
    return;
  }
  switch (vk) {
    case VK_UP: go(c ? RowItem(t, row - 1) : RowItem(t, 0)); break;
    case VK_DOWN: go(c ? RowItem(t, row + 1) : RowItem(t, 0)); break;
    case VK_HOME: go(RowItem(t, 0)); break;
    case VK_END: go(RowItem(t, static_cast<int>(t->rows.size()) - 1)); break;
    case VK_PRIOR: go(RowItem(t, row - page)); break;
    case VK_NEXT: go(RowItem(t, row + page)); break;
    case VK_LEFT:
      if (!c) break;
      // Left closes an open item first and moves to the parent item on the next press. Right
      // mirrors this by opening first and then entering the first child.
      if (c->state & TVIS_EXPANDED) Expand(hwnd, t, c, TVE_COLLAPSE, true);
      else if (c->parent != &t->root) go(c->parent);
      break;
    case VK_BACK:
      if (c && c->parent != &t->root) go(c->parent);
      break;
    case VK_RIGHT:
      if (!c) break;
      if (!(c->state & TVIS_EXPANDED)) Expand(hwnd, t, c, TVE_EXPAND, true);
      else if (c->first) go(c->first);
      break;
    case VK_ADD:
      if (c && !(c->state & TVIS_EXPANDED)) Expand(hwnd, t, c, TVE_EXPAND, true);
      break;
    case VK_SUBTRACT:
      if (c && (c->state & TVIS_EXPANDED)) Expand(hwnd, t, c, TVE_COLLAPSE, true);
      break;
    case VK_MULTIPLY:
      if (c) {
        // The whole branch opens.
        std::vector<Item*> stack{c};
        while (!stack.empty()) {
          Item* x = stack.back();
          stack.pop_back();
          // Expanding runs the parent, which may have deleted items that are still waiting on the
          // stack.
          if (!t->live.count(x)) continue;
          if (!(x->state & TVIS_EXPANDED)) Expand(hwnd, t, x, TVE_EXPAND, true);
          if (!IsWindow(hwnd) || TreeOf(hwnd) != t) return;
          // The children are read after the expansion, so those the parent added while it was told
          // are opened as well.
          for (Item* k = x->first; k; k = k->next) stack.push_back(k);
        }
      }
      break;
    case VK_SPACE:
      if (c && (StyleOf(hwnd) & TVS_CHECKBOXES)) ToggleCheck(hwnd, t, c);
      break;
    case VK_F2:
      if (c && (StyleOf(hwnd) & TVS_EDITLABELS)) BeginEdit(hwnd, t, c);
      break;
    case VK_RETURN: {
      NMHDR h{};
      Notify(hwnd, &h, NM_RETURN);
      break;
    }
  }
}

void CharTyped(HWND hwnd, Tree* t, WPARAM ch) {
  // A double-byte character arrives as two WM_CHAR messages. The lead byte is held in pendingLead
  // until the next message completes it, and the pair is searched as one unit.
  auto byte = static_cast<unsigned char>(ch);
  if (!t->pendingLead.empty()) {
    std::string c = t->pendingLead + static_cast<char>(byte);
    t->pendingLead.clear();
    SearchChar(hwnd, t, c);
    return;
  }
  if (IsDBCSLeadByte(byte)) {
    t->pendingLead = std::string(1, static_cast<char>(byte));
    return;
  }
  if (byte < 0x20 || byte == 0x7F) return;
  if (byte == ' ' && t->search.empty()) return;  // space belongs to the check boxes
  SearchChar(hwnd, t, std::string(1, static_cast<char>(byte)));
}

// ---- Mouse ----

void SetHot(HWND hwnd, Tree* t, Item* it) {
  // Mouse moves within the same item end here, without a repaint or a new tracking request.
  if (it == t->hot) return;
  t->hot = it;
  // A tip showing for the last item goes; the next one is asked for when the mouse rests.
  if (t->tips && IsWindowVisible(t->tips)) SendMessage(t->tips, TTM_POP, 0, 0);
  if (StyleOf(hwnd) & TVS_TRACKSELECT) Invalidate(hwnd, t);
  if (it) {
    // Windows drops the leave request once it has been delivered, so it is made again whenever
    // another item becomes hot. The WM_MOUSELEAVE it brings clears the hot item.
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&tme);
  }
}

void ButtonDown(HWND hwnd, Tree* t, POINT p, bool doubleClick) {
  if (t->edit) EndEdit(hwnd, t, false);
  if (!IsWindow(hwnd)) return;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  Item* it = nullptr;
  // The hit test comes after the edit has ended and the focus has moved, since the parent hears of
  // both and may change the tree.
  UINT where = HitTest(hwnd, t, p, &it);
  if (!it) return;
  // A press on the expand button neither selects the item nor sends NM_CLICK or NM_DBLCLK.
  if (where & TVHT_ONITEMBUTTON) {
    Expand(hwnd, t, it, TVE_TOGGLE, true);
    return;
  }
  bool onItem = (where & TVHT_ONITEM) || ((StyleOf(hwnd) & TVS_FULLROWSELECT) && (where & TVHT_ONITEMRIGHT));
  if (doubleClick) {
    NMHDR h{};
    // A nonzero answer to the double click keeps the item from toggling. The parent may also have
    // destroyed the window or the item, so those are tested before the expansion.
    if (!Notify(hwnd, &h, NM_DBLCLK) && IsWindow(hwnd) && TreeOf(hwnd) == t && t->live.count(it) && onItem)
      Expand(hwnd, t, it, TVE_TOGGLE, true);
    return;
  }
  // The parent hears the click before the selection moves, as the control's own loop told it.
  NMHDR h{};
  if (Notify(hwnd, &h, NM_CLICK)) return;
  if (!IsWindow(hwnd) || TreeOf(hwnd) != t || !t->live.count(it)) return;
  if ((where & TVHT_ONITEMSTATEICON) && (StyleOf(hwnd) & TVS_CHECKBOXES)) {
    ToggleCheck(hwnd, t, it);
    return;
  }
  if (!onItem) return;
  if (it == t->caret && (where & TVHT_ONITEMLABEL) && (StyleOf(hwnd) & TVS_EDITLABELS)) {
    // A second click on the selected label edits it, unless a double click follows.
    t->clickedSelected = it;
    // The second press of a double click kills this timer in TreeProc, so the edit opens only when
    // the double-click time passes without one.
    SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
    return;
  }
  Select(hwnd, t, it, TVC_BYMOUSE);
}

void RightDown(HWND hwnd, Tree* t, POINT p) {
  if (t->edit) EndEdit(hwnd, t, false);
  if (!IsWindow(hwnd)) return;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  Item* it = nullptr;
  HitTest(hwnd, t, p, &it);
  // The item under the mouse stays marked while the parent handles the click.
  Item* oldDrop = t->drop;
  if (it) {
    t->drop = it;
    Invalidate(hwnd, t);
  }
  NMHDR h{};
  LRESULT handled = Notify(hwnd, &h, NM_RCLICK);
  if (!IsWindow(hwnd) || TreeOf(hwnd) != t) return;
  if (it) {
    // The parent's handler may have deleted the item that was marked before, in which case no mark
    // is restored.
    t->drop = oldDrop && t->live.count(oldDrop) ? oldDrop : nullptr;
    Invalidate(hwnd, t);
  }
  if (!handled) {
    // Without an answer from the parent the click becomes a context menu request in screen
    // coordinates. TreeProc has no case for it, so DefWindowProc passes it up to the parent
    // window.
    POINT s = p;
    ClientToScreen(hwnd, &s);
    SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(s.x, s.y));
  }
}

// ---- Info tips ----

void MakeTips(HWND hwnd, Tree* t) {
  if (t->tips || (StyleOf(hwnd) & TVS_NOTOOLTIPS)) return;
  t->tips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                           hwnd, nullptr, nullptr, nullptr);
  if (!t->tips) return;
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  // One tool covers the whole window, and the tooltip watches the mouse through its own subclass.
  // The text is a callback, so it is fetched when a tip is due and TipText picks the item from
  // t->hot.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = hwnd;
  ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
  ti.lpszText = LPSTR_TEXTCALLBACK;
  SendMessage(t->tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

// The tip of the item under the mouse: the parent's info tip with TVS_INFOTIP, else nothing.
void TipText(HWND hwnd, Tree* t, NMTTDISPINFO* di) {
  di->lpszText = di->szText;
  di->szText[0] = '\0';
  Item* it = t->hot;
  if (!it || !t->live.count(it) || !(StyleOf(hwnd) & TVS_INFOTIP)) return;
  // The buffer starts empty: a parent that leaves it so shows no tip (it may show its own).
  static thread_local char buf[kInfoTipSize];
  buf[0] = '\0';
  if (t->unicode) {
    WCHAR wide[kInfoTipSize] = {};
    MultiByteToWideChar(CP_ACP, 0, buf, -1, wide, kInfoTipSize);
    NMTVGETINFOTIPW tip{};
    tip.pszText = wide;
    tip.cchTextMax = kInfoTipSize;
    tip.hItem = Handle(it);
    tip.lParam = it->lParam;
    Notify(hwnd, &tip.hdr, TVN_GETINFOTIPW);
    // The parent may have filled the buffer to its end, so a terminator is forced before the text
    // is converted.
    wide[kInfoTipSize - 1] = 0;
    WideCharToMultiByte(CP_ACP, 0, wide, -1, buf, sizeof buf, nullptr, nullptr);
  } else {
    NMTVGETINFOTIP tip{};
    tip.pszText = buf;
    tip.cchTextMax = kInfoTipSize;
    tip.hItem = Handle(it);
    tip.lParam = it->lParam;
    Notify(hwnd, &tip.hdr, TVN_GETINFOTIP);
    buf[sizeof buf - 1] = '\0';
  }
  // The tooltip reads the text after this function has returned, which is why buf is static and
  // not on the stack.
  di->lpszText = buf;
}

// ---- TVM_GETITEM / TVM_SETITEM ----

BOOL GetItem(HWND hwnd, Tree* t, TVITEMEX* item, bool ex) {
  if (!item) return FALSE;
  Item* it = Find(t, item->hItem);
  if (!it) return FALSE;
  UINT mask = item->mask;
  if (mask & TVIF_TEXT) {
    std::string text = TextOf(hwnd, t, it);
    if (item->pszText && item->pszText != LPSTR_TEXTCALLBACK && item->cchTextMax > 0) {
      // One byte is kept for the terminator: with cchTextMax 4, "hello" comes back as "hel".
      size_t n = qctl::CharStart(text, std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1)));
      memcpy(item->pszText, text.data(), n);
      item->pszText[n] = '\0';
    }
  }
  // Images are returned as stored, so I_IMAGECALLBACK is handed back without asking the parent.
  // Text and child counts, by contrast, are resolved above and below.
  if (mask & TVIF_IMAGE) item->iImage = it->image;
  if (mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = it->selImage;
  if (mask & TVIF_PARAM) item->lParam = it->lParam;
  if (mask & TVIF_STATE) item->state = it->state & item->stateMask;
  if (mask & TVIF_CHILDREN) {
    if (it->children == I_CHILDRENCALLBACK) item->cChildren = HasChildren(hwnd, t, it) ? 1 : 0;
    else item->cChildren = it->first ? 1 : std::max(0, it->children);
  }
  if (ex && (mask & TVIF_INTEGRAL)) item->iIntegral = it->integral;
  return TRUE;
}

BOOL SetItem(HWND hwnd, Tree* t, const TVITEMEX* item, bool ex) {
  if (!item) return FALSE;
  Item* it = Find(t, item->hItem);
  if (!it) return FALSE;
  ApplyItem(it, *item, ex);
  Changed(hwnd, t);
  return TRUE;
}

Item* NextItem(HWND hwnd, Tree* t, UINT rel, HTREEITEM h) {
  Item* it = Find(t, h);
  // Brings row numbers and the row list up to date, since the visible-item relations below depend
  // on them.
  EnsureRows(t);
  switch (rel) {
    case TVGN_ROOT: return t->root.first;
    case TVGN_CARET: return t->caret;
    case TVGN_DROPHILITE: return t->drop;
    case TVGN_FIRSTVISIBLE: return t->top < static_cast<int>(t->rows.size()) ? t->rows[t->top] : nullptr;
    // This is the last row of the whole expanded tree, whether or not it is scrolled into view.
    case TVGN_LASTVISIBLE: return t->rows.empty() ? nullptr : t->rows.back();
    case TVGN_CHILD:
      if (h == TVI_ROOT || !h) return t->root.first;
      return it ? it->first : nullptr;
    case TVGN_NEXT: return it ? it->next : nullptr;
    case TVGN_PREVIOUS: return it ? it->prev : nullptr;
    // The hidden root is not shown to callers, so a top-level item has no parent.
    case TVGN_PARENT: return it && it->parent != &t->root ? it->parent : nullptr;
    case TVGN_NEXTVISIBLE:
      if (!it || it->row < 0) return nullptr;
      return it->row + 1 < static_cast<int>(t->rows.size()) ? t->rows[it->row + 1] : nullptr;
    case TVGN_PREVIOUSVISIBLE:
      if (!it || it->row <= 0) return nullptr;
      return t->rows[it->row - 1];
  }
  (void)hwnd;
  return nullptr;
}

LRESULT Scroll(HWND hwnd, Tree* t, bool vertical, WPARAM wParam) {
  if (vertical) {
    int page = std::max(1, VisibleRows(hwnd, t) - 1);
    int top = t->top;
    switch (LOWORD(wParam)) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= page; break;
      case SB_PAGEDOWN: top += page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        // The message carries just 16 bits of the thumb position, so the full value is taken from
        // the scroll bar.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_VERT, &si);
        top = si.nTrackPos;
        break;
      }
      case SB_TOP: top = 0; break;
      case SB_BOTTOM: top = static_cast<int>(t->rows.size()); break;
      default: return 0;
    }
    ScrollTo(hwnd, t, top);
    return 0;
  }
  // Horizontal positions are pixels, unlike the row-based vertical ones: a line is one indent and
  // a page the width of the client area.
  int x = t->xOffset;
  RECT rc;
  GetClientRect(hwnd, &rc);
  switch (LOWORD(wParam)) {
    case SB_LINELEFT: x -= t->indent; break;
    case SB_LINERIGHT: x += t->indent; break;
    case SB_PAGELEFT: x -= rc.right; break;
    case SB_PAGERIGHT: x += rc.right; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(hwnd, SB_HORZ, &si);
      x = si.nTrackPos;
      break;
    }
    default: return 0;
  }
  t->xOffset = std::max(0, x);
  UpdateScrollBars(hwnd, t);
  Invalidate(hwnd, t);
  return 0;
}

void AskFormat(HWND hwnd, Tree* t) {
  HWND parent = qctl::NotifyTarget(hwnd);
  // Without a parent, or with any answer but NFR_UNICODE, the A codes are used.
  t->unicode = parent && SendMessage(parent, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(hwnd), NF_QUERY) == NFR_UNICODE;
}

LRESULT TreeProc(HWND hwnd, Tree* t, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      AskFormat(hwnd, t);
      ComputeItemHeight(hwnd, t);
      if (StyleOf(hwnd) & TVS_CHECKBOXES) MakeCheckImages(hwnd, t);
      MakeTips(hwnd, t);
      return 0;
    case WM_DESTROY:
      // Every item is deleted, so that the parent frees what it keeps with them.
      t->destroying = true;
      if (t->edit) EndEdit(hwnd, t, true);
      while (t->root.first) DeleteItem(hwnd, t, t->root.first, true);
      if (t->tips) DestroyWindow(t->tips), t->tips = nullptr;
      return 0;
    case WM_NCDESTROY:
      // Frees whatever is still in the tree without notifications, such as an item that was
      // inserted while the window was being destroyed.
      while (t->root.first) {
        Item* it = t->root.first;
        Unlink(it);
        FreeTree(t, it);
      }
      // Only the check images and the bold font are released here. The image lists and the font
      // that the program handed over remain its own.
      if (t->checkImages) ImageList_Destroy(t->checkImages);
      if (t->boldFont) DeleteObject(t->boldFont);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      // Scroll bars that appear or vanish change the client area, so they are settled before
      // painting starts.
      if (t->scrollDirty) UpdateScrollBars(hwnd, t);
      qctl::PaintMessage(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, t, hdc); });
      return 0;
    case WM_SIZE:
      UpdateScrollBars(hwnd, t);
      Invalidate(hwnd, t);
      return 0;
    case WM_SETREDRAW:
      t->redraw = wParam != 0;
      if (t->redraw) Changed(hwnd, t);
      return 0;
    case WM_STYLECHANGED:
      if (StyleOf(hwnd) & TVS_CHECKBOXES) {
        MakeCheckImages(hwnd, t);
        ComputeItemHeight(hwnd, t);
      }
      Changed(hwnd, t);
      return 0;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wParam);
      if (t->boldFont) DeleteObject(t->boldFont), t->boldFont = nullptr;
      ComputeItemHeight(hwnd, t);
      Changed(hwnd, t);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_ENABLE:
      Invalidate(hwnd, t);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      t->focused = message == WM_SETFOCUS;
      Invalidate(hwnd, t);
      NMHDR h{};
      Notify(hwnd, &h, t->focused ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NOTIFYFORMAT:
      if (lParam == NF_REQUERY) {
        AskFormat(hwnd, t);
        return t->unicode ? NFR_UNICODE : NFR_ANSI;
      }
      // Other queries, such as the tooltip's, are answered with ANSI, which makes the tooltip send
      // the TTN_GETDISPINFO code that WM_NOTIFY tests for.
      return NFR_ANSI;
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NMHDR*>(lParam);
      if (h && t->tips && h->hwndFrom == t->tips && h->code == TTN_GETDISPINFO)
        TipText(hwnd, t, reinterpret_cast<NMTTDISPINFO*>(lParam));
      return 0;
    }
    case WM_KEYDOWN:
      if (t->edit) return 0;
      KeyDown(hwnd, t, wParam);
      return 0;
    case WM_CHAR:
      if (!t->edit) CharTyped(hwnd, t, wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Any new left press calls off an edit that is waiting to start; ButtonDown may set the
      // timer again.
      KillTimer(hwnd, kEditTimer);
      t->clickedSelected = nullptr;
      ButtonDown(hwnd, t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_RBUTTONDOWN:
      RightDown(hwnd, t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_RBUTTONUP:
      return 0;
    case WM_RBUTTONDBLCLK: {
      NMHDR h{};
      Notify(hwnd, &h, NM_RDBLCLK);
      return 0;
    }  // the button-down handling has told the parent; no second context menu
    case WM_TIMER:
      if (wParam == kEditTimer) {
        // A window timer repeats until it is killed. The edit then opens only if the clicked item
        // still exists and is still the selected one.
        KillTimer(hwnd, kEditTimer);
        Item* it = t->clickedSelected;
        t->clickedSelected = nullptr;
        if (it && t->live.count(it) && it == t->caret) BeginEdit(hwnd, t, it);
      }
      return 0;
    case WM_MOUSEMOVE: {
      Item* it = nullptr;
      UINT where = HitTest(hwnd, t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &it);
      SetHot(hwnd, t, (where & TVHT_ONITEM) ? it : nullptr);
      return 0;
    }
    case WM_MOUSELEAVE:
      SetHot(hwnd, t, nullptr);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && t->hot && (StyleOf(hwnd) & TVS_TRACKSELECT)) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_VSCROLL:
    case WM_HSCROLL:
      // The edit box does not move with the rows, so scrolling finishes the edit first.
      if (t->edit) EndEdit(hwnd, t, false);
      return Scroll(hwnd, t, message == WM_VSCROLL, wParam);
    case WM_MOUSEWHEEL: {
      // Turning the wheel away from the user gives a positive delta and scrolls up: 120 becomes -3
      // rows.
      int lines = -static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA * 3;
      ScrollTo(hwnd, t, t->top + lines);
      return 0;
    }

    case TVM_INSERTITEMA:
      return reinterpret_cast<LRESULT>(Handle(Insert(hwnd, t, reinterpret_cast<const TVINSERTSTRUCT*>(lParam), true)));
    case TVM_DELETEITEM: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      if (IsRootHandle(h)) {
        DeleteAll(hwnd, t);
        return TRUE;
      }
      Item* it = Find(t, h);
      if (!it) return FALSE;
      DeleteItem(hwnd, t, it, true);
      return TRUE;
    }
    case TVM_EXPAND: {
      Item* it = Find(t, reinterpret_cast<HTREEITEM>(lParam));
      return it ? Expand(hwnd, t, it, static_cast<UINT>(wParam), false) : FALSE;
    }
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      HTREEITEM h;
      // The caller passes the item handle in the first bytes of the rectangle that will receive
      // the answer, so it is copied out before the rectangle is written.
      memcpy(&h, r, sizeof h);
      Item* it = Find(t, h);
      if (!it) return FALSE;
      EnsureRows(t);
      if (it->row < 0) return FALSE;
      if (wParam) {
        *r = LabelRect(hwnd, t, it);
      } else {
        RECT client;
        GetClientRect(hwnd, &client);
        int y = RowY(t, it->row);
        *r = RECT{0, y, client.right, y + t->itemHeight * std::max(1, it->integral)};
      }
      return TRUE;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(t->live.size());
    case TVM_GETINDENT:
      return t->indent;
    case TVM_SETINDENT:
      // The indent is kept at 5 pixels or more.
      t->indent = std::max(static_cast<int>(wParam), 5);
      Changed(hwnd, t);
      return 0;
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == TVSIL_NORMAL  ? t->images
                                       : wParam == TVSIL_STATE ? t->stateImages
                                                               : nullptr);
    case TVM_SETIMAGELIST: {
      auto list = reinterpret_cast<HIMAGELIST>(lParam);
      HIMAGELIST old;
      if (wParam == TVSIL_NORMAL) {
        // The former list goes back to the caller and is not destroyed, as the program owns it.
        old = t->images;
        t->images = list;
      } else if (wParam == TVSIL_STATE) {
        old = t->stateImages;
        t->stateImages = list;
      } else {
        return 0;
      }
      ComputeItemHeight(hwnd, t);
      Changed(hwnd, t);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(Handle(NextItem(hwnd, t, static_cast<UINT>(wParam & 0xFF),
                                                       reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_SELECTITEM: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      Item* it = Find(t, h);
      // Null clears the selection or the drop mark, but a handle that matches no item is refused
      // so that a stale one does not do the same.
      if (!it && h) return FALSE;
      switch (wParam & 0xFF) {
        case TVGN_CARET:
          return Select(hwnd, t, it, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
          t->drop = it;
          Invalidate(hwnd, t);
          return TRUE;
        case TVGN_FIRSTVISIBLE:
          if (!it) return FALSE;
          EnsureVisible(hwnd, t, it);
          EnsureRows(t);
          // EnsureVisible has opened the ancestors, so the item normally has a row now. Near the
          // end of the tree it may not reach the top, since ScrollTo limits the position.
          if (it->row >= 0) ScrollTo(hwnd, t, it->row);
          return TRUE;
      }
      return FALSE;
    }
    case TVM_GETITEMA:
      return GetItem(hwnd, t, reinterpret_cast<TVITEMEX*>(lParam), true);
    case TVM_SETITEMA:
      return SetItem(hwnd, t, reinterpret_cast<const TVITEMEX*>(lParam), true);
    case TVM_GETITEMSTATE: {
      Item* it = Find(t, reinterpret_cast<HTREEITEM>(wParam));
      return it ? (it->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_EDITLABELA: {
      Item* it = Find(t, reinterpret_cast<HTREEITEM>(lParam));
      return it ? reinterpret_cast<LRESULT>(BeginEdit(hwnd, t, it)) : 0;
    }
    case TVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(t->edit);
    case TVM_ENDEDITLABELNOW:
      if (!t->edit) return FALSE;
      EndEdit(hwnd, t, wParam != 0);
      return TRUE;
    case TVM_GETVISIBLECOUNT:
      return VisibleRows(hwnd, t);
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      Item* it = nullptr;
      info->flags = HitTest(hwnd, t, info->pt, &it);
      info->hItem = Handle(it);
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_SORTCHILDREN: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      Item* parent = IsRootHandle(h) ? &t->root : Find(t, h);
      if (!parent) return FALSE;
      SortChildrenByText(parent, wParam != 0);
      Changed(hwnd, t);
      return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
      auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
      if (!sort || !sort->lpfnCompare) return FALSE;
      return SortChildrenByCallback(hwnd, t, *sort);
    }
    case TVM_ENSUREVISIBLE: {
      Item* it = Find(t, reinterpret_cast<HTREEITEM>(lParam));
      if (!it) return FALSE;
      EnsureVisible(hwnd, t, it);
      return TRUE;
    }
    case TVM_GETISEARCHSTRINGA: {
      // The buffer must hold the returned length plus one for the null. A caller can pass a null
      // buffer first to learn the length.
      if (lParam) memcpy(reinterpret_cast<char*>(lParam), t->search.c_str(), t->search.size() + 1);
      return static_cast<LRESULT>(t->search.size());
    }
    case TVM_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(t->tips);
    case TVM_SETTOOLTIPS: {
      HWND old = t->tips;
      t->tips = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_SETITEMHEIGHT: {
      int old = t->itemHeight;
      // The value is read as signed, so that -1 can bring back the automatic height. Zero and
      // other negative values leave the setting as it was.
      int h = static_cast<short>(LOWORD(wParam));
      if (h == -1) {
        t->customHeight = -1;
      } else if (h > 0) {
        // Heights are rounded down to even numbers unless TVS_NONEVENHEIGHT is set: 17 becomes 16.
        // A height of 1 is left alone, as rounding would make it 0.
        if (!(StyleOf(hwnd) & TVS_NONEVENHEIGHT) && h > 1) h &= ~1;
        t->customHeight = h;
      }
      ComputeItemHeight(hwnd, t);
      Changed(hwnd, t);
      return old;
    }
    case TVM_GETITEMHEIGHT:
      return t->itemHeight;
    case TVM_SETBKCOLOR:
      // The cast through int extends the sign, so a stored colour of 0xFFFFFFFF is returned as -1
      // in a 64-bit build too.
      return static_cast<LRESULT>(static_cast<int>(ReplaceColor(hwnd, t, &t->bk, lParam)));
    case TVM_SETTEXTCOLOR:
      return static_cast<LRESULT>(static_cast<int>(ReplaceColor(hwnd, t, &t->text, lParam)));
    case TVM_GETBKCOLOR:
      return static_cast<LRESULT>(static_cast<int>(t->bk));
    case TVM_GETTEXTCOLOR:
      return static_cast<LRESULT>(static_cast<int>(t->text));
    case TVM_SETLINECOLOR:
      return ReplaceColor(hwnd, t, &t->line, lParam);
    case TVM_GETLINECOLOR:
      return t->line;
    case TVM_SETSCROLLTIME: {
      UINT old = t->scrollTime;
      t->scrollTime = static_cast<UINT>(wParam);
      return old;
    }
    case TVM_GETSCROLLTIME:
      return t->scrollTime;
    case CCM_SETUNICODEFORMAT: {
      BOOL old = t->unicode;
      t->unicode = wParam != 0;
      return old;
    }
    case CCM_GETUNICODEFORMAT:
      return t->unicode;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The initializer registers the window class during program start-up. CS_DBLCLKS is needed because
// Windows sends double-click messages only to classes that have it, and ButtonDown and the edit
// timer depend on them.
[[maybe_unused]] const ATOM registeredTreeView =
    qctl::RegisterControlClass(WC_TREEVIEW, qctl::StateProc<Tree, TreeProc>, CS_DBLCLKS, IDC_ARROW);

}  // namespace

}  // namespace qtree
