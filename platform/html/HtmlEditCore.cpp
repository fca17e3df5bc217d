// Tree operations of the editing component that work on places and ranges: splitting,
// removing what lies between two places, wrapping and joining blocks.
#include "platform/html/HtmlEditCore.h"

#include <algorithm>
#include <cstdint>

namespace qhtml::edit {

using namespace dom;

// The key is the child index at each level from the root down, then the offset. Offset 4 in the
// first text of the root's third child gives {2, 0, 4}.
std::vector<int> Key(const EditPoint& p) {
  std::vector<int> k;
  for (Node* n = p.node.get(); n && n->parent; n = n->parent) k.push_back(n->Index());
  std::reverse(k.begin(), k.end());
  k.push_back(p.offset);
  return k;
}

// Document order is the lexicographic order of the keys. A shorter key that begins a longer one
// sorts first, which is right: place {2} in the root stands before child 2, so before {2, 0}, a
// place inside that child.
int Compare(const EditPoint& a, const EditPoint& b) {
  std::vector<int> ka = Key(a), kb = Key(b);
  if (ka < kb) return -1;
  return ka == kb ? 0 : 1;
}

bool Attached(const Node* n, const Node* root) { return Contains(root, n); }

// Holds a place as a node, so that it survives tree changes that would make an offset stale.
// Inside a text the node is split and keeps the head: "hello" at 2 becomes "he", marker, "llo".
// For a null node or a parentless text the marker comes back outside any tree.
NodeP PlaceMarker(const EditPoint& p) {
  NodeP m = NewComment(u"\x1F");
  Node* n = p.node.get();
  if (!n) return m;
  if (n->IsText() || n->type == NodeType::Comment) {
    Node* parent = n->parent;
    if (!parent) return m;
    int at = n->Index();
    int off = std::clamp(p.offset, 0, int(n->text.size()));
    if (off == 0) {
      InsertChild(parent, size_t(at), m);
    } else if (off >= int(n->text.size())) {
      InsertChild(parent, size_t(at + 1), m);
    } else {
      NodeP rest = NewText(n->text.substr(size_t(off)));
      n->text.resize(size_t(off));
      InsertChild(parent, size_t(at + 1), m);
      InsertChild(parent, size_t(at + 2), rest);
    }
  } else {
    InsertChild(n, size_t(std::clamp(p.offset, 0, int(n->children.size()))), m);
  }
  return m;
}

bool IsMarker(const Node* n) { return n && n->type == NodeType::Comment && n->text == u"\x1F"; }

// Both ends stay, as do the elements that hold `to`; those are entered and only their part before
// it is removed. With a null `to` everything after `from` up to the end of `root` goes.
void RemoveBetween(Node* from, Node* to, Node* root) {
  Node* n = NextInOrder(from, root);
  while (n && n != to) {
    if (to && Contains(n, to)) {
      n = NextInOrder(n, root);  // descend: the end lies inside
      continue;
    }
    // Skip the subtree, then take it out.
    Node* next = nullptr;
    // The follower is found before the detach, since a detached node has no parent to climb from:
    // the next sibling of the node or of its nearest ancestor that has one.
    for (Node* k = n; k && k != root; k = k->parent) {
      Node* p = k->parent;
      if (!p) break;
      int i = k->Index();
      if (size_t(i + 1) < p->children.size()) {
        next = p->children[size_t(i + 1)].get();
        break;
      }
    }
    Detach(n);
    n = next;
  }
}

void MergeTexts(Node* parent) { MergeTexts(parent, 0, SIZE_MAX); }

// Joins neighbouring texts among the children from `first` to `last` inclusive. The earlier node
// of a pair survives. After a join `i` stays put, so a run of three collapses into one, and `last`
// drops by one with the shifted children.
void MergeTexts(Node* parent, size_t first, size_t last) {
  if (!parent) return;
  for (size_t i = first; i < last && i + 1 < parent->children.size();) {
    Node* a = parent->children[i].get();
    Node* b = parent->children[i + 1].get();
    if (a->IsText() && b->IsText()) {
      // The joined text grows in the longer one's room: a walk that joins each new text to the
      // one it has joined so far moves that text in place instead of copying it anew each time.
      if (b->text.size() > a->text.size()) {
        b->text.insert(0, a->text);
        a->text.swap(b->text);
      } else {
        a->text += b->text;
      }
      Detach(b);
      if (last != SIZE_MAX) --last;
    } else {
      ++i;
    }
  }
}

// Undoes PlaceMarker and gives the place where the marker stood, preferring a text to an element.
// The offset is read before the texts are joined: "he", marker, "llo" gives offset 2 in "hello". A
// marker without a parent gives an empty place.
EditPoint TakeMarker(const NodeP& m) {
  EditPoint p;
  Node* parent = m->parent;
  if (!parent) return p;
  int at = m->Index();
  Node* before = at > 0 ? parent->children[size_t(at - 1)].get() : nullptr;
  Node* after = size_t(at + 1) < parent->children.size() ? parent->children[size_t(at + 1)].get() : nullptr;
  Detach(m.get());
  if (before && before->IsText()) {
    p = {before->Self(), int(before->text.size())};
    if (after && after->IsText()) {
      before->text += after->text;
      Detach(after);
    }
  } else if (after && after->IsText()) {
    p = {after->Self(), 0};
  } else {
    p = {parent->Self(), at};
  }
  return p;
}

// Table cells, lists and BODY are absent, so DeleteRange does not pour their content into another
// block.
bool Joinable(const Node* block) {
  static const char* const kTags[] = {"P", "DIV", "H1", "H2", "H3", "H4", "H5", "H6", "LI", "PRE", "BLOCKQUOTE"};
  if (!block) return false;
  for (const char* t : kTags)
    if (block->tag == t) return true;
  return false;
}

// Both places must have a node. Across two paragraphs "ab|cd" and "ef|gh" the result is one
// paragraph "abgh" with the place at offset 2.
EditPoint DeleteRange(Node* root, EditPoint a, EditPoint b) {
  if (Compare(a, b) > 0) std::swap(a, b);
  if (a.node == b.node && a.node->IsText()) {
    a.node->text.erase(size_t(a.offset), size_t(b.offset - a.offset));
    return a;
  }
  // The later place is marked first: a marker or split there leaves the earlier place's offset
  // valid, while the other order would shift it.
  NodeP mb = PlaceMarker(b);
  NodeP ma = PlaceMarker(a);
  RemoveBetween(ma.get(), mb.get(), root);
  Node* ba = BlockOf(ma.get());
  Node* bb = BlockOf(mb.get());
  if (ba && bb && ba != bb && Joinable(ba) && Joinable(bb) && !Contains(ba, bb) && !Contains(bb, ba)) {
    // The rest of the second block follows the first one's text.
    std::vector<NodeP> kids = bb->children;
    // The children are walked in a copy of the list because AppendChild takes each one out of
    // `bb`. The end marker moves along with them.
    for (const NodeP& k : kids) AppendChild(ba, k);
    Node* up = bb->parent;
    Detach(bb);
    // Removes ancestors that the join left empty, such as a list whose last item went, but keeps
    // an emptied cell or BODY.
    while (up && up->IsElement() && up->children.empty() && !up->Is("BODY") && !up->Is("HTML") && !up->Is("TD")) {
      Node* next = up->parent;
      Detach(up);
      up = next;
    }
  }
  // The end marker must go first, or it would keep an emptied inline element alive and stand
  // between the two texts that TakeMarker joins. The start marker stays during the pruning, so the
  // inline element around the place survives.
  Detach(mb.get());
  PruneEmptyInlines(BlockOf(ma.get()));
  return TakeMarker(ma);
}

void PruneEmptyInlines(Node* n) {
  if (!n) return;
  for (const NodeP& c : std::vector<NodeP>(n->children)) PruneEmptyInlines(c.get());
  static const char* const kInline[] = {"B", "I", "U", "S", "STRIKE", "STRONG", "EM", "FONT", "SPAN", "SUB", "SUP", "A"};
  if (!n->IsElement() || !n->children.empty() || !n->parent) return;
  for (const char* t : kInline)
    if (n->tag == t) {
      // A named anchor is a place to link to even when empty.
      if (!(n->Is("A") && (n->HasAttr("name") || n->HasAttr("id")))) Detach(n);
      return;
    }
}

// Splits the tree after `at`, up to and including `top`, which must be an ancestor of `at`. For P
// holding "a", B("b", `at`, "c"), "d", the new P holds B("c"), "d" and follows the old one. The
// result is null when `at` is `top`.
NodeP SplitTree(Node* top, Node* at) {
  NodeP carry;
  Node* cur = at;
  while (cur && cur != top) {
    Node* p = cur->parent;
    if (!p) break;
    NodeP clone = Clone(*p, false);
    // The half from the level below goes in before the later siblings, which keeps document order.
    if (carry) AppendChild(clone.get(), carry);
    int i = cur->Index();
    while (p->children.size() > size_t(i + 1)) AppendChild(clone.get(), p->children[size_t(i + 1)]);
    carry = clone;
    if (p == top) break;
    cur = p;
  }
  if (carry && top->parent) InsertChild(top->parent, size_t(top->Index() + 1), carry);
  return carry;
}

// Descends through first children but does not enter void elements, which have no content to hold
// a place.
EditPoint StartOf(Node* n) {
  Node* k = n;
  while (k && !k->children.empty() && !k->children.front()->IsText() && k->children.front()->IsElement() &&
         !IsVoidTag(k->children.front()->tag))
    k = k->children.front().get();
  if (k && !k->children.empty() && k->children.front()->IsText()) return {k->children.front(), 0};
  return {k ? k->Self() : nullptr, 0};
}

// Moves a place between children into a text beside it, without descending into elements. Between
// "ab" and "cd", `preferEnd` gives offset 2 in "ab", otherwise offset 0 in "cd". The offset must
// lie within 0 and the child count.
EditPoint Normalise(const EditPoint& p, bool preferEnd) {
  Node* n = p.node.get();
  if (!n || n->IsText() || !n->IsElement()) return p;
  int k = p.offset;
  if (preferEnd && k > 0 && n->children[size_t(k - 1)]->IsText())
    return {n->children[size_t(k - 1)], int(n->children[size_t(k - 1)]->text.size())};
  if (size_t(k) < n->children.size() && n->children[size_t(k)]->IsText()) return {n->children[size_t(k)], 0};
  if (k > 0 && n->children[size_t(k - 1)]->IsText())
    return {n->children[size_t(k - 1)], int(n->children[size_t(k - 1)]->text.size())};
  return p;
}

// With markers as ends the texts are wholly inside the range, as PlaceMarker has split those at
// its edges. The pointers do not own the nodes.
std::vector<Node*> TextsBetween(Node* ma, Node* mb, Node* root) {
  std::vector<Node*> out;
  for (Node* n = NextInOrder(ma, root); n && n != mb; n = NextInOrder(n, root))
    if (n->IsText() && !n->text.empty()) out.push_back(n);
  return out;
}

// Contains counts a node as within itself, so the result is `a` when `a` holds `b`; nodes of
// separate trees give null.
Node* CommonAncestor(Node* a, Node* b) {
  for (Node* x = a; x; x = x->parent)
    if (Contains(x, b)) return x;
  return nullptr;
}

// The copy keeps the elements around the range: offsets 1 to 2 of "bcd" in a B give a B holding
// "c". `commonOut` receives the original ancestor, not the copy.
NodeP CloneRange(Node* root, const EditPoint& a0, const EditPoint& b0, Node** commonOut) {
  EditPoint a = a0, b = b0;
  if (Compare(a, b) > 0) std::swap(a, b);
  Node* common = CommonAncestor(a.node.get(), b.node.get());
  if (common && !common->IsElement() && common->parent) common = common->parent;
  if (!common) return nullptr;
  if (commonOut) *commonOut = common;
  // Work on a copy: find the two places in it by their paths below the common ancestor.
  NodeP copy = Clone(*common, true);
  auto locate = [&](const EditPoint& p) -> EditPoint {
    std::vector<int> path;
    for (Node* n = p.node.get(); n && n != common; n = n->parent) path.push_back(n->Index());
    Node* c = copy.get();
    for (auto it = path.rbegin(); it != path.rend(); ++it) c = c->children[size_t(*it)].get();
    return {c->Self(), p.offset};
  };
  // Both places are located before a marker goes in, since markers and splits would shift the
  // child indices the paths rely on.
  EditPoint ca = locate(a), cb = locate(b);
  NodeP mb = PlaceMarker(cb);
  NodeP ma = PlaceMarker(ca);
  // Everything before the start and after the end goes.
  std::vector<Node*> before;
  // The nodes are only listed here, because detaching one during the walk would cut off the way to
  // the next. Elements that hold the start stay.
  for (Node* n = NextInOrder(copy.get(), copy.get()); n && n != ma.get(); n = NextInOrder(n, copy.get()))
    if (!Contains(n, ma.get())) before.push_back(n);
  // Innermost first: detaching an outer node frees the inner ones still listed after it.
  for (auto it = before.rbegin(); it != before.rend(); ++it)
    if ((*it)->parent && Contains(copy.get(), *it)) Detach(*it);
  RemoveBetween(mb.get(), nullptr, copy.get());
  Detach(ma.get());
  Detach(mb.get());
  (void)root;
  return copy;
}

}  // namespace qhtml::edit
