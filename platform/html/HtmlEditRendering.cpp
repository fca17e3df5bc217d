/*
 * Draws a document tree as HTML with spaced-out numbers on its nodes, and later redraws only the
 * run of BODY's children that changed. Html drops all earlier state, numbers the tree and keeps
 * one hash for each child of BODY and one for the rest. Patch hashes the tree again, sets aside
 * the equal blocks at both ends and swaps the middle in the page. The maps and units change only
 * after the page has accepted the swap, so a refusal leaves them as they were and the caller goes
 * through Html again. IdOf and NodeOf answer from the two maps.
 */
#include "platform/html/HtmlEditRendering.h"

#include <algorithm>
#include <climits>

#include "platform/html/HtmlPage.h"

namespace qhtml {

namespace {

using dom::Node;

constexpr int kRoom = 16;         // numbers left free after each numbered node
constexpr int kEndRoom = 1 << 20;  // free numbers after the last one

// FNV-1a over what a node is and holds. Nodes are told apart by identity too: the page's
// numbers stand for node objects, so a node replaced by an equal one must be drawn again.
struct Fingerprint {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void One(const dom::Node& n, bool withCount) {
    const dom::Node* self = &n;
    Bytes(&self, sizeof self);
    Bytes(&n.type, sizeof n.type);
    // The terminating zero is hashed along with the text, so that "ab" before "c" does not give
    // the same bytes as "a" before "bc".
    Bytes(n.tag.data(), n.tag.size() + 1);
    for (const dom::Attr& a : n.attrs) {
      Bytes(a.name.data(), a.name.size() + 1);
      Bytes(a.value.data(), (a.value.size() + 1) * sizeof(char16_t));
    }
    Bytes(n.text.data(), (n.text.size() + 1) * sizeof(char16_t));
    size_t count = n.children.size();
    // BODY's child count stays out of the shell's hash; otherwise a block more or less would look
    // like a change of the shell and Patch would give up.
    if (withCount) Bytes(&count, sizeof count);
  }
  void Tree(const dom::Node& n, const dom::Node* skipChildrenOf) {
    One(n, &n != skipChildrenOf);
    if (&n == skipChildrenOf) return;
    for (const dom::NodeP& c : n.children) Tree(*c, skipChildrenOf);
  }
};

uint64_t TreeHash(const Node& n, const Node* skipChildrenOf = nullptr) {
  Fingerprint f;
  f.Tree(n, skipChildrenOf);
  return f.h;
}

}  // namespace

void EditRendering::Forget() {
  nodes_.clear();
  ids_.clear();
  units_.clear();
  built_ = false;
}

std::vector<EditRendering::Unit> EditRendering::Units(const Node* body) const {
  std::vector<Unit> out;
  if (!body) return out;
  out.reserve(body->children.size());
  for (const dom::NodeP& c : body->children) out.push_back({c.get(), TreeHash(*c), -1, -1});
  return out;
}

namespace {

// The lowest and highest numbers below a node.
void RangeOf(const Node& n, const std::unordered_map<const Node*, int>& ids, int& first, int& last) {
  if (auto it = ids.find(&n); it != ids.end()) {
    if (first < 0 || it->second < first) first = it->second;
    last = std::max(last, it->second);
  }
  for (const dom::NodeP& c : n.children) RangeOf(*c, ids, first, last);
}

}  // namespace

std::string EditRendering::Html(const Node& root) {
  Forget();
  struct Spaced : dom::Numbering {
    EditRendering& r;
    int next = kRoom;
    explicit Spaced(EditRendering& owner) : r(owner) {}
    // Nodes get 16, 32, 48 and so on, which leaves fifteen free numbers between two neighbours for
    // Patch to hand out.
    int Number(const Node* n) override {
      int id = next;
      next += kRoom;
      r.nodes_[id] = n;
      r.ids_[n] = id;
      return id;
    }
  } numbering(*this);
  std::string html = dom::RenderHtml(root, numbering);
  end_ = numbering.next + kEndRoom;
  const Node* body = dom::Body(const_cast<Node*>(&root));
  shell_ = TreeHash(root, body);
  bodyId_ = IdOf(body);
  units_ = Units(body);
  for (Unit& u : units_) RangeOf(*u.node, ids_, u.first, u.last);
  built_ = body && bodyId_ >= 0;
  return html;
}

bool EditRendering::Patch(const Node& root, Page& page) {
  if (!built_) return false;
  const Node* body = dom::Body(const_cast<Node*>(&root));
  // A BODY that was exchanged has no number of its own, and a change in HEAD or in BODY's
  // attributes alters the shell's hash.
  if (!body || IdOf(body) != bodyId_ || TreeHash(root, body) != shell_) return false;
  std::vector<Unit> now = Units(body);
  auto same = [](const Unit& a, const Unit& b) { return a.node == b.node && a.hash == b.hash; };
  size_t head = 0;
  while (head < now.size() && head < units_.size() && same(now[head], units_[head])) ++head;
  size_t tail = 0;
  while (tail < now.size() - head && tail < units_.size() - head &&
         same(now[now.size() - 1 - tail], units_[units_.size() - 1 - tail]))
    ++tail;
  const size_t oldCount = units_.size() - head - tail, newCount = now.size() - head - tail;
  if (oldCount == 0 && newCount == 0) return true;
  // Old blocks A B against new A X B give head 1, tail 1, oldCount 0 and newCount 1: a pure
  // insertion or removal has no counterpart to swap.
  if (oldCount == 0 || newCount == 0) return false;
  // Each old block must be an element of the page (a comment is not drawn).
  for (size_t i = head; i < head + oldCount; ++i)
    if (units_[i].first < 0) return false;

  // The free numbers between the neighbours that stay.
  int low = bodyId_, high = end_;
  for (size_t i = head; i-- > 0;)
    if (units_[i].last >= 0) {
      low = units_[i].last;
      break;
    }
  for (size_t i = head + oldCount; i < units_.size(); ++i)
    if (units_[i].first >= 0) {
      high = units_[i].first;
      break;
    }
  struct Counting : dom::Numbering {
    int count = 0;
    int Number(const Node*) override { return count++; }
  } counting;
  // A trial rendering, only to learn how many numbers the new blocks need.
  for (size_t i = head; i < head + newCount; ++i) dom::RenderHtml(*now[i].node, counting);
  // Past this test the step is at least 1 and the highest number, low + count * step, stays below
  // high. With low 32, high 96 and three nodes the step is 64 / 4 = 16 and they get 48, 64 and 80.
  if (counting.count >= high - low) return false;
  struct Spread : dom::Numbering {
    int next, step;
    std::vector<std::pair<int, const Node*>> given;
    Spread(int low, int s) : next(low + s), step(s) {}
    int Number(const Node* n) override {
      given.emplace_back(next, n);
      next += step;
      return given.back().first;
    }
  } spread(low, std::max(1, (high - low) / (counting.count + 1)));
  std::string html;
  for (size_t i = head; i < head + newCount; ++i) html += dom::RenderHtml(*now[i].node, spread);
  if (!page.ReplaceBodyChildren(units_[head].first, int(oldCount), html)) return false;

  // The replaced blocks' numbers go, the new ones come.
  for (auto it = nodes_.upper_bound(low); it != nodes_.end() && it->first < high;) {
    // The way back from node to number goes only while it still names this number.
    if (auto id = ids_.find(it->second); id != ids_.end() && id->second == it->first) ids_.erase(id);
    it = nodes_.erase(it);
  }
  for (auto& [id, n] : spread.given) {
    nodes_[id] = n;
    ids_[n] = id;
  }
  for (size_t i = head; i < head + newCount; ++i) RangeOf(*now[i].node, ids_, now[i].first, now[i].last);
  units_.erase(units_.begin() + long(head), units_.begin() + long(head + oldCount));
  units_.insert(units_.begin() + long(head), now.begin() + long(head), now.begin() + long(head + newCount));
  return true;
}

int EditRendering::IdOf(const Node* node) const {
  auto it = ids_.find(node);
  return it == ids_.end() ? -1 : it->second;
}

Node* EditRendering::NodeOf(int id) const {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : const_cast<Node*>(it->second);
}

}  // namespace qhtml
