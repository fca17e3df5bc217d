/*
 * Turns HTML into a tree of Nodes that can be searched and edited, and turns that tree back into
 * markup or plain text. ParseDocument and ParseFragment run gumbo, copy its tree through
 * ConvertInto and then free it, so the Nodes hold nothing of gumbo's. A parent owns its children
 * through NodeP, while a child knows its parent by a plain pointer; InsertChild, Detach and Unwrap
 * keep both sides in step, and slot remembers where a child was last found. Write gives the plain
 * markup, Render a version whose elements carry numbers that lead back to their Nodes.
 */
#include "platform/html/HtmlDom.h"

#include <gumbo.h>

#include "platform/html/HtmlDepth.h"

#include <algorithm>
#include <cctype>

namespace qhtml::dom {

namespace {

bool InList(std::string_view tag, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), tag) != list.end();
}

// The tag in upper case, the form that Is, IsVoidTag and IsBlockTag are given throughout. An
// unknown element has no normalized name, so its name is taken from the source text.
std::string TagOf(const GumboNode* g) {
  const GumboElement& e = g->v.element;
  if (e.tag != GUMBO_TAG_UNKNOWN) return Upper(gumbo_normalized_tagname(e.tag));
  GumboStringPiece piece = e.original_tag;
  gumbo_tag_from_original_text(&piece);
  return Upper(std::string_view(piece.data ? piece.data : "", piece.data ? piece.length : 0));
}

// Makes the node alone; ConvertInto attaches it and sees to its children. Null for a kind of node
// that the tree does not hold.
NodeP ConvertOne(const GumboNode* g) {
  switch (g->type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
      NodeP n = NewElement(TagOf(g));
      const GumboVector& attrs = g->v.element.attributes;
      for (unsigned i = 0; i < attrs.length; ++i) {
        auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
        // Names keep the case the author wrote them in.
        std::string name = a->original_name.data && a->original_name.length
                               ? std::string(a->original_name.data, a->original_name.length)
                               : std::string(a->name);
        n->attrs.push_back({name, FromUtf8(a->value)});
      }
      return n;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA: return NewText(FromUtf8(g->v.text.text));
    case GUMBO_NODE_COMMENT: return NewComment(FromUtf8(g->v.text.text));
    default: return nullptr;
  }
}

// Converts gumbo's nodes `kids` into children of `into`, without recursion: a document may
// nest as deep as it likes. Elements below kMaxElementDepth (counted from `into`) are left
// out and their content goes into the element at that depth, as the page view does.
void ConvertInto(const GumboVector& kids, Node* into) {
  struct Step {
    const GumboNode* g;
    Node* into;
    int depth;
  };
  // Each step carries the Node it will be attached to. The plain pointer stays valid, because that
  // Node already hangs in the tree under the caller's root when its children are pushed.
  std::vector<Step> todo;
  auto push = [&](const GumboVector& v, Node* to, int depth) {
    for (unsigned i = v.length; i-- > 0;) todo.push_back({static_cast<const GumboNode*>(v.data[i]), to, depth});
  };
  push(kids, into, 1);
  bool cut = false;
  while (!todo.empty()) {
    Step s = todo.back();
    todo.pop_back();
    bool element = s.g->type == GUMBO_NODE_ELEMENT || s.g->type == GUMBO_NODE_TEMPLATE;
    // Direct children of the root have depth 1. An element at 257 with children is skipped and
    // they are pushed with the same target, the element at 256; their depth still grows, so nested
    // ones are skipped as well. An element without children adds no level and is kept.
    if (element && s.depth > kMaxElementDepth && s.g->v.element.children.length != 0) {
      cut = true;
      push(s.g->v.element.children, s.into, s.depth + 1);
      continue;
    }
    NodeP n = ConvertOne(s.g);
    if (!n) continue;
    AppendChild(s.into, n);
    if (element) push(s.g->v.element.children, n.get(), s.depth + 1);
  }
  // Reported once for the whole document, however many elements were cut.
  if (cut) Notice("HTML nested too deeply: elements below the depth limit were flattened");
}
// The no-break space is written by name, so that it stays visible in the markup and cannot be
// mistaken for an ordinary space.
void EscapeText(std::u16string_view t, std::u16string& out, bool attr) {
  for (char16_t c : t) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += attr ? u"<" : u"&lt;"; break;
      case u'>': out += attr ? u">" : u"&gt;"; break;
      case u'"': out += attr ? u"&quot;" : u"\""; break;
      case 0xA0: out += u"&nbsp;"; break;
      default: out += c;
    }
  }
}

// A value of letters, digits and "#", "-", "." goes without quotes, as the editor's markup
// helpers expect of attributes such as border=1 or color=#FF0000.
bool PlainValue(std::u16string_view v) {
  // An empty value needs its quotes, or the attribute would end in a bare equals sign and the
  // parser would take what follows as the value.
  if (v.empty()) return false;
  for (char16_t c : v)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#' ||
          c == u'-' || c == u'.'))
      return false;
  return true;
}

// Declared ahead because Write and WriteChildren call each other.
void Write(const Node& n, std::u16string& out);

void WriteChildren(const Node& n, std::u16string& out) {
  // A parser does not decode entities inside script and style, so their text must go out
  // unescaped.
  bool raw = n.Is("SCRIPT") || n.Is("STYLE");
  for (const NodeP& c : n.children) {
    if (raw && c->IsText())
      out += c->text;
    else
      Write(*c, out);
  }
}

void Write(const Node& n, std::u16string& out) {
  switch (n.type) {
    case NodeType::Text: EscapeText(n.text, out, false); break;
    case NodeType::Comment:
      out += u"<!--";
      out += n.text;
      out += u"-->";
      break;
    case NodeType::Document: WriteChildren(n, out); break;
    case NodeType::Element:
      out += u'<';
      out += U16(n.tag);
      for (const Attr& a : n.attrs) {
        out += u' ';
        out += U16(a.name);
        out += u'=';
        // border=1 stays bare, while 50% is quoted because of the percent sign.
        if (PlainValue(a.value)) {
          out += a.value;
        } else {
          out += u'"';
          EscapeText(a.value, out, true);
          out += u'"';
        }
      }
      out += u'>';
      if (IsVoidTag(n.tag)) break;
      WriteChildren(n, out);
      out += u"</";
      out += U16(n.tag);
      out += u'>';
      break;
  }
}

// Texts right inside table structure may not hold an element: the parser would move it out.
bool TableStructure(const Node* n) {
  return n && (n->Is("TABLE") || n->Is("TBODY") || n->Is("THEAD") || n->Is("TFOOT") || n->Is("TR") ||
               n->Is("COLGROUP") || n->Is("SELECT"));
}

// Writes markup for display in which each element, and each text outside the head-like elements,
// carries its number as data-qid. An element takes its number before its children do, so numbers
// are asked for in document order. Comments are left out and take no number.
void Render(const Node& n, std::u16string& out, Numbering& ids, bool inHead) {
  switch (n.type) {
    case NodeType::Document:
      for (const NodeP& c : n.children) Render(*c, out, ids, inHead);
      break;
    case NodeType::Comment: break;
    case NodeType::Text: {
      bool blank = n.text.find_first_not_of(u" \t\r\n") == std::u16string::npos;
      // Blank text between rows or cells is written bare: a wrapper there would be moved out in
      // front of the table. Text in a title, option or textarea stays bare too, since those show
      // no elements inside them.
      if (inHead || (blank && TableStructure(n.parent))) {
        EscapeText(n.text, out, false);
        break;
      }
      out += u"<q-t data-qid=" + U16(std::to_string(ids.Number(&n))) + u">";
      EscapeText(n.text, out, false);
      out += u"</q-t>";
      break;
    }
    case NodeType::Element: {
      out += u'<';
      out += U16(n.tag);
      for (const Attr& a : n.attrs) {
        // The document may bring a data-qid of its own. It would come first, and a parser keeps
        // the first of two equal attributes, so the real number would be lost.
        if (EqualNoCase(a.name, "data-qid")) continue;
        out += u' ';
        out += U16(a.name);
        out += u"=\"";
        EscapeText(a.value, out, true);
        out += u'"';
      }
      out += u" data-qid=" + U16(std::to_string(ids.Number(&n))) + u">";
      if (IsVoidTag(n.tag)) break;
      bool head = inHead || n.Is("HEAD") || n.Is("TITLE") || n.Is("SCRIPT") || n.Is("STYLE") || n.Is("TEXTAREA") ||
                  n.Is("OPTION");
      if (n.Is("SCRIPT") || n.Is("STYLE")) {
        for (const NodeP& c : n.children)
          if (c->IsText()) out += c->text;
      } else {
        for (const NodeP& c : n.children) Render(*c, out, ids, head);
      }
      // A block without content collapses to no height, so it gets a line break that has no number
      // and no Node. An empty text still counts as no content; a comment or a child element counts
      // as content.
      bool empty = true;
      for (const NodeP& c : n.children)
        if (!c->IsText() || !c->text.empty()) empty = false;
      if (empty && !head && IsBlockTag(n.tag) && !TableStructure(&n) && !n.Is("HTML") && !n.Is("UL") && !n.Is("OL"))
        out += u"<br>";
      out += u"</";
      out += U16(n.tag);
      out += u'>';
      break;
    }
  }
}

bool IsSpace16(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Appends the text as it would read on the page. Outside PRE, a run of white space becomes one
// space, and none at the start of the output or of a line. Two DIVs holding a and b give a, CR LF,
// b, CR LF; InnerText then trims the end.
void Text(const Node& n, std::u16string& out, bool pre) {
  for (const NodeP& c : n.children) {
    if (c->IsText()) {
      if (pre) {
        out += c->text;
        continue;
      }
      for (char16_t ch : c->text) {
        if (IsSpace16(ch)) {
          if (!out.empty() && out.back() != u' ' && out.back() != u'\n') out += u' ';
        } else {
          out += ch;
        }
      }
    } else if (c->IsElement()) {
      if (c->Is("SCRIPT") || c->Is("STYLE") || c->Is("HEAD")) continue;
      // A BR adds a break each time, so two in a row leave an empty line. Block edges add one only
      // when the output is not already at a line start, so nested blocks do not pile up breaks.
      if (c->Is("BR")) {
        while (!out.empty() && out.back() == u' ') out.pop_back();
        out += u"\r\n";
        continue;
      }
      bool block = IsBlockTag(c->tag);
      if (block && !out.empty() && out.back() != u'\n') {
        while (!out.empty() && out.back() == u' ') out.pop_back();
        out += u"\r\n";
      }
      Text(*c, out, pre || c->Is("PRE"));
      if (block && !out.empty() && out.back() != u'\n') {
        while (!out.empty() && out.back() == u' ') out.pop_back();
        out += u"\r\n";
      }
    }
  }
}

}  // namespace

// A child may live on through a NodeP held elsewhere, and its plain parent pointer would then
// dangle.
Node::~Node() {
  for (NodeP& c : children) c->parent = nullptr;
}

// The pointer leads into attrs and holds only until the list is changed. Null tells a missing
// attribute from an empty one, which GetAttr does not.
const Attr* Node::FindAttr(std::string_view name) const {
  for (const Attr& a : attrs)
    if (EqualNoCase(a.name, name)) return &a;
  return nullptr;
}

std::u16string Node::GetAttr(std::string_view name) const {
  const Attr* a = FindAttr(name);
  return a ? a->value : std::u16string();
}

// An existing attribute keeps its place and the spelling of its name; only the value is replaced.
void Node::SetAttr(std::string_view name, const std::u16string& value) {
  for (Attr& a : attrs)
    if (EqualNoCase(a.name, name)) {
      a.value = value;
      return;
    }
  attrs.push_back({std::string(name), value});
}

bool Node::RemoveAttr(std::string_view name) {
  for (auto it = attrs.begin(); it != attrs.end(); ++it)
    if (EqualNoCase(it->name, name)) {
      attrs.erase(it);
      return true;
    }
  return false;
}

// Position among the parent's children, or -1 without a parent. The search starts at the
// remembered slot and widens to both sides: with slot 5 and one sibling newly inserted in front,
// it tries 5, 4, then 6 and stores 6. A walk over many siblings thus stays cheap.
int Node::Index() const {
  if (!parent) return -1;
  const std::vector<NodeP>& kids = parent->children;
  const size_t n = kids.size();
  if (n == 0) return -1;
  // Changes beside a node move it by as many places as were inserted or removed before it.
  const size_t from = std::min(slot, n - 1);
  // Runs until both ends are passed. The test d <= from also keeps the unsigned from - d from
  // wrapping below zero.
  for (size_t d = 0; d <= from || from + d < n; ++d) {
    if (d <= from && kids[from - d].get() == this) return int(slot = from - d);
    if (from + d < n && kids[from + d].get() == this) return int(slot = from + d);
  }
  return -1;
}

Node* Node::ParentElement() const { return parent && parent->IsElement() ? parent : nullptr; }

NodeP NewElement(std::string_view tag) {
  auto n = std::make_shared<Node>(NodeType::Element);
  n->tag = Upper(tag);
  return n;
}
NodeP NewText(const std::u16string& text) {
  auto n = std::make_shared<Node>(NodeType::Text);
  n->text = text;
  return n;
}
NodeP NewComment(const std::u16string& text) {
  auto n = std::make_shared<Node>(NodeType::Comment);
  n->text = text;
  return n;
}
NodeP NewDocument() { return std::make_shared<Node>(NodeType::Document); }

// Moves the child if it already has a parent. An index past the end appends.
void InsertChild(Node* parent, size_t index, const NodeP& child) {
  if (!parent || !child || child.get() == parent) return;
  // The caller's reference may be the very entry in the old parent's list that Detach erases, so a
  // copy is needed to keep the node alive and the pointer right.
  NodeP keep = child;
  if (child->parent) {
    Node* old = child->parent;
    int at = child->Index();
    // Taking the child out shifts later siblings down by one. Moving A before C in A B C asks for
    // index 2, which becomes 1: B C remains, and the result is B A C.
    if (old == parent && at >= 0 && size_t(at) < index) --index;
    Detach(child.get());
  }
  index = std::min(index, parent->children.size());
  parent->children.insert(parent->children.begin() + long(index), keep);
  keep->parent = parent;
  keep->slot = index;
}

void AppendChild(Node* parent, const NodeP& child) {
  if (parent) InsertChild(parent, parent->children.size(), child);
}

// The returned NodeP may be the last one, in which case ignoring it destroys the node and what
// only it owns.
NodeP Detach(Node* node) {
  if (!node) return nullptr;
  NodeP keep = node->Self();
  if (Node* p = node->parent) {
    int at = node->Index();
    if (at >= 0) p->children.erase(p->children.begin() + at);
    node->parent = nullptr;
  }
  return keep;
}

// Replaces a node by its children, in place and in order. A node without a parent is left as it
// is.
void Unwrap(Node* node) {
  Node* p = node ? node->parent : nullptr;
  if (!p) return;
  NodeP keep = node->Self();
  const size_t at = size_t(node->Index());
  // The children move in one step: one by one, a wide element would shift its own and its
  // parent's children once for each of them.
  std::vector<NodeP> kids = std::move(node->children);
  // The list must be empty before the node goes, or its destructor would clear the parent pointers
  // just given to the children.
  node->children.clear();
  for (size_t i = 0; i < kids.size(); ++i) {
    kids[i]->parent = p;
    // Places as they are while the node is still there. Detach then moves each child down by one,
    // which Index finds at its second try.
    kids[i]->slot = at + 1 + i;
  }
  p->children.insert(p->children.begin() + long(at + 1), kids.begin(), kids.end());
  Detach(node);
}

// The copy has no parent. A shallow one carries tag, attributes and text but no children.
NodeP Clone(const Node& node, bool deep) {
  auto n = std::make_shared<Node>(node.type);
  n->tag = node.tag;
  n->attrs = node.attrs;
  n->text = node.text;
  if (deep)
    for (const NodeP& c : node.children) AppendChild(n.get(), Clone(*c, true));
  return n;
}

NodeP ParseDocument(const std::string& utf8) {
  GumboOutput* out = gumbo_parse_with_options(&BoundedParseOptions(), utf8.data(), utf8.size());
  NodeP doc = NewDocument();
  if (out) {
    ConvertInto(out->document->v.document.children, doc.get());
    gumbo_destroy_output(&BoundedParseOptions(), out);
  }
  // The result has an HTML element even if the parse failed. BODY and HEAD are not ensured here,
  // so Body and Head can still return null.
  if (!HtmlElement(doc.get())) AppendChild(doc.get(), NewElement("HTML"));
  return doc;
}

// The context decides what the parser accepts: with TR a td survives, with DIV its tags would be
// dropped. The nodes come back without a parent, ready for InsertChild.
std::vector<NodeP> ParseFragment(const std::string& utf8, std::string_view contextTag) {
  GumboOptions opts = BoundedParseOptions();
  std::string lower(contextTag);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  GumboTag ctx = gumbo_tag_enum(lower.c_str());
  // Elements that would start a new document or take no content parse like a DIV's content.
  if (ctx == GUMBO_TAG_UNKNOWN || ctx == GUMBO_TAG_HTML || ctx == GUMBO_TAG_HEAD || IsVoidTag(Upper(contextTag)))
    ctx = GUMBO_TAG_DIV;
  opts.fragment_context = ctx;
  opts.fragment_namespace = GUMBO_NAMESPACE_HTML;
  std::vector<NodeP> result;
  GumboOutput* out = gumbo_parse_with_options(&opts, utf8.data(), utf8.size());
  if (!out) return result;
  const GumboNode* root = out->root;
  if (root && root->type == GUMBO_NODE_ELEMENT) {
    NodeP holder = NewDocument();
    ConvertInto(root->v.element.children, holder.get());
    // Loops over a copy of the list, because every Detach removes an entry from the holder's own.
    for (const NodeP& c : std::vector<NodeP>(holder->children)) result.push_back(Detach(c.get()));
  }
  gumbo_destroy_output(&opts, out);
  return result;
}

// Afterwards ids[k] is the node whose data-qid is k. The pointers own nothing and hold only as
// long as the tree does.
std::string RenderHtml(const Node& root, std::vector<const Node*>& ids) {
  struct InOrder : Numbering {
    std::vector<const Node*>& ids;
    explicit InOrder(std::vector<const Node*>& v) : ids(v) {}
    int Number(const Node* n) override {
      ids.push_back(n);
      return int(ids.size() - 1);
    }
  } numbering(ids);
  ids.clear();
  return RenderHtml(root, numbering);
}

// For callers that hand out the numbers themselves.
std::string RenderHtml(const Node& node, Numbering& numbering) {
  std::u16string s;
  Render(node, s, numbering, false);
  return ToUtf8(s);
}

std::u16string OuterHtml(const Node& node) {
  std::u16string s;
  Write(node, s);
  return s;
}

std::u16string InnerHtml(const Node& node) {
  std::u16string s;
  WriteChildren(node, s);
  return s;
}

// A text node gives its text untouched. Otherwise spaces and line breaks are trimmed at the end,
// but only spaces at the start, so the break of a leading BR remains.
std::u16string InnerText(const Node& node) {
  if (node.IsText()) return node.text;
  std::u16string s;
  Text(node, s, node.Is("PRE"));
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\n' || s.back() == u'\r')) s.pop_back();
  size_t lead = 0;
  while (lead < s.size() && s[lead] == u' ') ++lead;
  return s.substr(lead);
}

// Joins the raw texts without line breaks or collapsing, and includes script and style, which
// InnerText skips. A comment gives its text when asked directly but adds nothing to its parent's.
std::u16string TextContent(const Node& node) {
  if (!node.IsElement() && node.type != NodeType::Document) return node.text;
  std::u16string s;
  for (const NodeP& c : node.children)
    if (c->type != NodeType::Comment) s += TextContent(*c);
  return s;
}

bool IsVoidTag(std::string_view t) {
  return InList(t, {"AREA", "BASE", "BASEFONT", "BR", "COL", "EMBED", "FRAME", "HR", "IMG", "INPUT", "KEYGEN", "LINK",
                    "META", "PARAM", "SOURCE", "TRACK", "WBR"});
}

bool IsBlockTag(std::string_view t) {
  return InList(t, {"P", "DIV", "H1", "H2", "H3", "H4", "H5", "H6", "LI", "UL", "OL", "TABLE", "TBODY", "THEAD",
                    "TFOOT", "TR", "TD", "TH", "PRE", "BLOCKQUOTE", "HR", "BODY", "HTML", "CENTER", "DL", "DT", "DD",
                    "ADDRESS", "FORM", "CAPTION"});
}

// The search starts with the node itself. HR is a block tag but takes no content, so it cannot be
// the block that something lies in.
Node* BlockOf(Node* node) {
  for (Node* n = node; n; n = n->parent)
    if (n->IsElement() && (IsBlockTag(n->tag) && !n->Is("HR"))) return n;
  return nullptr;
}

// Takes either the document or the HTML element itself.
Node* HtmlElement(Node* document) {
  if (!document) return nullptr;
  if (document->Is("HTML")) return document;
  for (const NodeP& c : document->children)
    if (c->Is("HTML")) return c.get();
  return nullptr;
}

namespace {
Node* ChildOfHtml(Node* document, std::string_view tag) {
  Node* html = HtmlElement(document);
  if (!html) return nullptr;
  for (const NodeP& c : html->children)
    if (c->Is(tag)) return c.get();
  return nullptr;
}
}  // namespace

Node* Body(Node* document) { return ChildOfHtml(document, "BODY"); }
Node* Head(Node* document) { return ChildOfHtml(document, "HEAD"); }

// Appends matches in document order without clearing out; the root itself is not tested. The NodeP
// entries keep the nodes alive while the caller edits the tree.
void Collect(Node* root, std::string_view upperTag, std::vector<NodeP>& out) {
  if (!root) return;
  for (const NodeP& c : root->children) {
    if (c->IsElement() && (upperTag == "*" || c->tag == upperTag)) out.push_back(c);
    Collect(c.get(), upperTag, out);
  }
}

// First child, else the next sibling of the node or of its nearest ancestor that has one. The
// climb stops at root, so a walk started there ends with its last descendant; a null root lets it
// run to the end of the tree.
Node* NextInOrder(Node* node, const Node* root) {
  if (!node) return nullptr;
  if (!node->children.empty()) return node->children.front().get();
  for (Node* n = node; n && n != root; n = n->parent) {
    Node* p = n->parent;
    if (!p) return nullptr;
    int i = n->Index();
    if (size_t(i + 1) < p->children.size()) return p->children[size_t(i + 1)].get();
    if (p == root) return nullptr;
  }
  return nullptr;
}

// The reverse step: the last, deepest descendant of the previous sibling, or the parent when there
// is none. No root bounds it, so callers have to stop it themselves.
Node* PrevInOrder(Node* node) {
  if (!node || !node->parent) return nullptr;
  int i = node->Index();
  if (i == 0) return node->parent;
  Node* n = node->parent->children[size_t(i - 1)].get();
  while (!n->children.empty()) n = n->children.back().get();
  return n;
}

// A node contains itself.
bool Contains(const Node* ancestor, const Node* node) {
  for (const Node* n = node; n; n = n->parent)
    if (n == ancestor) return true;
  return false;
}

std::string ToUtf8(std::u16string_view t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    uint32_t c = t[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000) {
      // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600, written below as four bytes.
      c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    uint32_t c;
    int n;
    if (b < 0x80) {
      c = b;
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      n = 4;
    } else {
      out += char16_t(0xFFFD);
      ++i;
      continue;
    }
    // Checked before the loop that reads the following bytes, which would otherwise run past the
    // end.
    if (i + size_t(n) > s.size()) {
      out += char16_t(0xFFFD);
      break;
    }
    bool bad = false;
    for (int k = 1; k < n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((t & 0xC0) != 0x80) bad = true;
      c = (c << 6) | (t & 0x3F);
    }
    // Only the first byte is given up, so a valid character after it is not lost: C3 41 gives
    // U+FFFD and then A.
    if (bad) {
      out += char16_t(0xFFFD);
      ++i;
      continue;
    }
    i += size_t(n);
    if (c >= 0x10000) {
      // Above 0xFFFF a surrogate pair is needed: 0x1F600 leaves 0xF600, whose upper bits 0x3D and
      // lower ten bits 0x200 give D83D DE00.
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

// One unit for each byte, which is right for ASCII alone; other text goes through FromUtf8.
std::u16string U16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string Upper(std::string_view s) {
  std::string out(s);
  // The cast matters: toupper is undefined for the negative values a plain char may hold.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace qhtml::dom
