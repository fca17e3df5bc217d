// The editable document of the HTML editing component: a mutable tree of elements, texts and
// comments, parsed from HTML and written back as the editor's callers expect it (tag names in
// capitals, attribute names as set, values quoted unless they are plain words). Texts are
// UTF-16, as the component's interfaces hand them out; tag and attribute names are ASCII.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qhtml::dom {

enum class NodeType { Element = 1, Text = 3, Comment = 8, Document = 9 };

struct Node;
using NodeP = std::shared_ptr<Node>;

struct Attr {
  std::string name;  // as set (case kept); looked up without regard to case
  std::u16string value;
};

struct Node : std::enable_shared_from_this<Node> {
  explicit Node(NodeType t) : type(t) {}
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeType type;
  std::string tag;  // elements: upper case
  std::vector<Attr> attrs;
  std::u16string text;  // texts and comments
  Node* parent = nullptr;
  std::vector<NodeP> children;
  // Where the node last stood among its parent's children: Index() looks there first and then
  // outwards, so that a walk over a wide element does not search its children from the start
  // for every node.
  mutable size_t slot = 0;
  // The interface object that stands for this node while one exists, so that asking twice
  // gives the same object (callers compare them).
  void* wrapper = nullptr;

  bool IsElement() const { return type == NodeType::Element; }
  bool IsText() const { return type == NodeType::Text; }
  bool Is(std::string_view upperTag) const { return IsElement() && tag == upperTag; }
  const Attr* FindAttr(std::string_view name) const;
  std::u16string GetAttr(std::string_view name) const;  // "" when absent
  bool HasAttr(std::string_view name) const { return FindAttr(name) != nullptr; }
  void SetAttr(std::string_view name, const std::u16string& value);
  bool RemoveAttr(std::string_view name);  // true when it was there
  int Index() const;                       // place among the parent's children, -1 without
  Node* ParentElement() const;             // the parent when it is an element
  NodeP Self() { return shared_from_this(); }
};

NodeP NewElement(std::string_view tag);  // the tag is upper-cased
NodeP NewText(const std::u16string& text);
NodeP NewComment(const std::u16string& text);
NodeP NewDocument();

// Tree changes. A child that has a parent is taken out of it first.
void InsertChild(Node* parent, size_t index, const NodeP& child);
void AppendChild(Node* parent, const NodeP& child);
// Takes the node out of its parent; the returned pointer keeps it alive.
NodeP Detach(Node* node);
// Replaces the node by its children, in place.
void Unwrap(Node* node);
NodeP Clone(const Node& node, bool deep);

// Parsing with gumbo. A whole document always has HTML, HEAD and BODY; a fragment is parsed
// as the content of an element with the tag `contextTag`.
NodeP ParseDocument(const std::string& utf8);
std::vector<NodeP> ParseFragment(const std::string& utf8, std::string_view contextTag);

// Writing.
std::u16string OuterHtml(const Node& node);
std::u16string InnerHtml(const Node& node);
std::u16string InnerText(const Node& node);
std::u16string TextContent(const Node& node);  // the texts below, as they are

// The document as it is drawn: every element carries data-qid with its number in `ids`, and
// texts that can hold the caret are wrapped in Q-T elements numbered likewise; empty blocks
// get a line break so that they keep a line's height.
std::string RenderHtml(const Node& root, std::vector<const Node*>& ids);
// The numbers of the nodes that the drawn document numbers, asked in document order.
class Numbering {
 public:
  virtual int Number(const Node* node) = 0;

 protected:
  ~Numbering() = default;
};
// As above with numbers of the caller's; `node` may also be one block of BODY.
std::string RenderHtml(const Node& node, Numbering& numbering);

// Kinds of tags.
bool IsVoidTag(std::string_view upperTag);
bool IsBlockTag(std::string_view upperTag);
// The nearest block element that holds the node (the node itself when it is one), else
// the BODY or the root.
Node* BlockOf(Node* node);
Node* Body(Node* document);
Node* Head(Node* document);
Node* HtmlElement(Node* document);
// Elements below `root` in document order whose tag is `upperTag` ("*": every element).
void Collect(Node* root, std::string_view upperTag, std::vector<NodeP>& out);
// The next and previous node in document order (pre-order), null at the ends.
Node* NextInOrder(Node* node, const Node* root = nullptr);
Node* PrevInOrder(Node* node);
bool Contains(const Node* ancestor, const Node* node);  // node is ancestor or below it

// UTF-8 and UTF-16.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
std::u16string U16(std::string_view ascii);
std::string Upper(std::string_view s);
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace qhtml::dom
