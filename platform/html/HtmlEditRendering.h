// The drawn form of an edited document and the numbers that tie the page's elements to the
// document's nodes. After a change only the children of BODY that differ are drawn and laid
// out again; the rest of the page stays as it was laid out.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/html/HtmlDom.h"

namespace qhtml {

class Page;

class EditRendering {
 public:
  // The whole document as drawn (dom::RenderHtml's form), numbered afresh; the page built
  // from it is the one Patch keeps up to date.
  std::string Html(const dom::Node& root);
  // Brings `page`, built from the last Html, up to the document by replacing the children of
  // BODY that changed; true when it is up to date (also when nothing changed), false when it
  // must be built again from Html().
  bool Patch(const dom::Node& root, Page& page);

  int IdOf(const dom::Node* node) const;  // -1 when the node is not drawn
  dom::Node* NodeOf(int id) const;        // null when no node has the number

 private:
  struct Unit {
    const dom::Node* node = nullptr;
    uint64_t hash = 0;
    int first = -1, last = -1;  // its numbers; -1 when nothing in it is numbered
  };
  void Forget();
  std::vector<Unit> Units(const dom::Node* body) const;

  // Numbers in document order with room between them, so that a block drawn again gets
  // numbers of its own between those of its neighbours.
  std::map<int, const dom::Node*> nodes_;
  std::unordered_map<const dom::Node*, int> ids_;
  std::vector<Unit> units_;
  uint64_t shell_ = 0;  // everything but BODY's children
  int bodyId_ = -1;
  int end_ = 0;  // above every number in use
  bool built_ = false;
};

}  // namespace qhtml
