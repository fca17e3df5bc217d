/*
 * Implements the COM objects through which a caller reads and edits an HTML document by the MSHTML
 * interfaces, together with the small CSS reader and writer behind the style objects. Objects
 * count a reference on their DocAccess and hold smart pointers to nodes, so they work on the live
 * tree and not on a copy. Tree edits made here run between BeginObjectChange and EndChange, while
 * range edits and selection changes are handed to DocAccess. Style objects keep no parsed CSS: a
 * read parses the attribute or STYLE text again, and a write puts the whole text back.
 */
#include "platform/html/HtmlEditObjects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/html/HtmlEditCore.h"
#include "platform/html/HtmlSource.h"

const IID IID_IHTMLDocument2 = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
// From here down to IHTMLControlRange the ids differ only in their first field, so that number
// alone keeps two interfaces apart when QueryInterface compares them.
const IID IID_IHTMLDocument3 = {0x3050F485, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLDOMNode = {0x3050F5DA, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLElement = {0x3050F1FF, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLElementCollection = {0x3050F21F, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLImgElement = {0x3050F240, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLHRElement = {0x3050F1F4, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLParaElement = {0x3050F1F5, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLTable = {0x3050F21E, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLTableRow = {0x3050F23C, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLTableCell = {0x3050F23D, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLStyle = {0x3050F25E, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLStyle2 = {0x3050F4A2, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLRuleStyle = {0x3050F3CF, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLStyleSheet = {0x3050F2E3, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLStyleSheetRule = {0x3050F357, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLStyleSheetRulesCollection = {
    0x3050F2E5, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLStyleSheetsCollection = {
    0x3050F37E, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLSelectionObject = {0x3050F25A, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLTxtRange = {0x3050F220, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID IID_IHTMLControlRange = {0x3050F29C, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const GUID CGID_MSHTML = {0xDE4BA900, 0x59CA, 0x11CF, {0x95, 0x92, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace qhtml::edit {

using namespace dom;

// The length is passed explicitly, so embedded null characters survive and an empty string still
// yields a real BSTR of length 0. A null result therefore means that the allocation failed, which
// PutBstr and SetVariantText rely on. The caller owns the string.
BSTR MakeBstr(const std::u16string& s) {
  BSTR b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.data()), UINT(s.size()));
  return b;
}

// By COM convention a null BSTR stands for the empty string, so it is not an error here. The
// length comes from the BSTR's own prefix, and the argument is not freed.
std::u16string FromBstr(BSTR b) {
  return b ? std::u16string(reinterpret_cast<const char16_t*>(b), SysStringLen(b)) : std::u16string();
}

// Types not listed, such as VT_EMPTY, VT_NULL or VT_DISPATCH, come back as empty text. Callers
// that must tell those from a truly empty string have to look at vt themselves, as SetAttrV does.
std::u16string VariantText(const VARIANT& v) {
  switch (v.vt) {
    case VT_BSTR: return FromBstr(v.bstrVal);
    case VT_I4:
    case VT_INT: return U16(std::to_string(v.lVal));
    case VT_I2: return U16(std::to_string(v.iVal));
    case VT_UI4:
    case VT_UINT: return U16(std::to_string(v.ulVal));
    case VT_BOOL: return v.boolVal ? u"true" : u"false";
    default: return u"";
  }
}

// The variant is initialised and not cleared, so whatever it held before is not freed. On a failed
// allocation it is marked VT_ERROR, because a VT_BSTR with a null pointer would read as a valid
// empty string.
HRESULT SetVariantText(VARIANT* out, const std::u16string& s) {
  if (!out) return E_POINTER;
  VariantInit(out);
  out->vt = VT_BSTR;
  out->bstrVal = MakeBstr(s);
  if (!out->bstrVal) {
    out->vt = VT_ERROR;
    out->scode = E_OUTOFMEMORY;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT PutBstr(BSTR* p, const std::u16string& s) {
  if (!p) return E_POINTER;
  *p = MakeBstr(s);
  return *p ? S_OK : E_OUTOFMEMORY;
}

namespace {

// The rows of a table in order, through its sections.
std::vector<NodeP> TableRows(const Node* table) {
  std::vector<NodeP> rows;
  // Just the direct children and one level of sections are walked, so the rows of a table nested
  // in a cell are left out. The order is that of the source: a TFOOT written before the TBODY has
  // its rows counted first.
  for (const NodeP& c : table->children) {
    if (c->Is("TR")) rows.push_back(c);
    if (c->Is("TBODY") || c->Is("THEAD") || c->Is("TFOOT"))
      for (const NodeP& r : c->children)
        if (r->Is("TR")) rows.push_back(r);
  }
  return rows;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 have where char is signed.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// For " red" followed by a tab, a stops at 1 and b at 4, so three characters from index 1 remain.
// In a blank string a runs up to b and the result is empty. Other white space, such as a no-break
// space, is kept.
std::u16string Trim(const std::u16string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == u' ' || s[a] == u'\t' || s[a] == u'\r' || s[a] == u'\n')) ++a;
  while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t' || s[b - 1] == u'\r' || s[b - 1] == u'\n')) --b;
  return s.substr(a, b - a);
}

// ---------------------------------------------------------------- nodes and elements

class NodeObj final : public IHTMLDOMNode,
                      public IHTMLElement,
                      public IHTMLImgElement,
                      public IHTMLHRElement,
                      public IHTMLParaElement,
                      public IHTMLTable,
                      public IHTMLTableRow,
                      public IHTMLTableCell {
 public:
  // A node has one wrapper at a time: it is recorded in the node here and NodeObject hands it out
  // again while it lives, so equal nodes give equal COM pointers. The record is a plain pointer
  // without a count, so node and wrapper do not keep each other alive in a ring. The count starts
  // at 1, and that reference belongs to whoever asked for the object.
  NodeObj(DocAccess* d, NodeP n) : doc_(d), node_(std::move(n)) {
    doc_->AddRefDoc();
    node_->wrapper = this;
  }

  // One class implements all the element interfaces, but it admits to the tag-bound ones only when
  // the tag fits: a TR answers E_NOINTERFACE for IHTMLTable. IUnknown must yield the same pointer
  // on every request, since COM compares objects by it, hence the fixed choice of the IHTMLDOMNode
  // base. The casts name the exact interface because each base sits at its own offset and the
  // result goes out as void*.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    bool el = node_->IsElement();
    const std::string& t = node_->tag;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDOMNode)
      *out = static_cast<IHTMLDOMNode*>(this);
    else if (el && iid == IID_IHTMLElement)
      *out = static_cast<IHTMLElement*>(this);
    else if (el && t == "IMG" && iid == IID_IHTMLImgElement)
      *out = static_cast<IHTMLImgElement*>(this);
    else if (el && t == "HR" && iid == IID_IHTMLHRElement)
      *out = static_cast<IHTMLHRElement*>(this);
    else if (el && t == "P" && iid == IID_IHTMLParaElement)
      *out = static_cast<IHTMLParaElement*>(this);
    else if (el && t == "TABLE" && iid == IID_IHTMLTable)
      *out = static_cast<IHTMLTable*>(this);
    else if (el && t == "TR" && iid == IID_IHTMLTableRow)
      *out = static_cast<IHTMLTableRow*>(this);
    else if (el && (t == "TD" || t == "TH") && iid == IID_IHTMLTableCell)
      *out = static_cast<IHTMLTableCell*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is copied first, as refs_ is gone once the object has deleted itself. The
    // destructor is private, so this is the way the object ends.
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  Node* GetNode() const { return node_.get(); }

  // IHTMLDOMNode
  HRESULT get_nodeType(long* p) override {
    if (!p) return E_POINTER;
    *p = long(node_->type);
    return S_OK;
  }
  HRESULT get_nodeName(BSTR* p) override {
    switch (node_->type) {
      case NodeType::Text: return PutBstr(p, u"#text");
      case NodeType::Comment: return PutBstr(p, u"#comment");
      case NodeType::Document: return PutBstr(p, u"#document");
      default: return PutBstr(p, U16(node_->tag));
    }
  }
  HRESULT get_nodeValue(VARIANT* p) override {
    if (!p) return E_POINTER;
    // Elements and the document have no value in the DOM, which is reported as VT_NULL with
    // success. Text and comment nodes give their text.
    if (node_->IsElement() || node_->type == NodeType::Document) {
      VariantInit(p);
      p->vt = VT_NULL;
      return S_OK;
    }
    return SetVariantText(p, node_->text);
  }
  // Shared exit for methods that return a node. A missing node is a success with a null pointer,
  // which is how a walk over children or siblings learns that it has reached the end; otherwise
  // the caller receives a counted reference.
  HRESULT Out(Node* n, IHTMLDOMNode** p) {
    if (!p) return E_POINTER;
    *p = n ? NodeObject(doc_, n) : nullptr;
    return S_OK;
  }
  HRESULT get_parentNode(IHTMLDOMNode** p) override { return Out(node_->parent, p); }
  HRESULT get_firstChild(IHTMLDOMNode** p) override {
    return Out(node_->children.empty() ? nullptr : node_->children.front().get(), p);
  }
  HRESULT get_lastChild(IHTMLDOMNode** p) override {
    return Out(node_->children.empty() ? nullptr : node_->children.back().get(), p);
  }
  // The parent is tested before the index is used, so a detached node simply has no siblings. For
  // the first child with d = -1, i becomes -1 and the result is null.
  HRESULT Sibling(int d, IHTMLDOMNode** p) {
    Node* par = node_->parent;
    int i = node_->Index() + d;
    return Out(par && i >= 0 && size_t(i) < par->children.size() ? par->children[size_t(i)].get() : nullptr, p);
  }
  HRESULT get_previousSibling(IHTMLDOMNode** p) override { return Sibling(-1, p); }
  HRESULT get_nextSibling(IHTMLDOMNode** p) override { return Sibling(1, p); }
  HRESULT hasChildNodes(VARIANT_BOOL* p) override {
    if (!p) return E_POINTER;
    *p = node_->children.empty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  // With deep set the node leaves together with its subtree. Without it just the node goes, and
  // its children take its place in the parent.
  HRESULT removeNode(VARIANT_BOOL deep, IHTMLDOMNode** removed) override {
    if (removed) *removed = nullptr;
    if (!node_->parent || node_->type == NodeType::Document) return E_FAIL;
    // The parent, the index and the child count must be read now, because they change as soon as
    // the node is taken out.
    Node* block = node_->parent;
    // Only the texts that now meet where the node stood can join.
    const size_t at = size_t(node_->Index());
    // For a node at index 2 with 3 children, a shallow removal leaves the children at 2 to 4, so
    // the range to join is 1 to 5 with both neighbours. A deep removal moves the right neighbour
    // to 2, and the range is 1 to 2.
    const size_t first = at ? at - 1 : 0, last = at + (deep ? 0 : node_->children.size());
    doc_->BeginObjectChange();
    // The document is told while the node still hangs in the tree, as in the other removals of
    // this class.
    doc_->Removing(node_.get());
    if (deep)
      Detach(node_.get());
    else
      Unwrap(node_.get());
    MergeTexts(block, first, last);
    doc_->EndChange(block);
    // The caller gets this same object with one more reference. The node lives on outside the
    // tree, held by node_, and can be inserted again.
    if (removed) {
      *removed = static_cast<IHTMLDOMNode*>(this);
      AddRef();
    }
    return S_OK;
  }
  HRESULT appendChild(IHTMLDOMNode* child, IHTMLDOMNode** out) override {
    Node* c = NodeOf(child);
    // A child that contains this node is refused, because linking it would close a loop in the
    // tree. NodeOf gives null for objects that are not NodeObj, so nodes of a foreign
    // implementation are refused too. All checks come before BeginObjectChange, so a refused call
    // leaves no change open.
    if (!c || Contains(c, node_.get()) || node_->type == NodeType::Text) return E_INVALIDARG;
    doc_->BeginObjectChange();
    AppendChild(node_.get(), c->Self());
    doc_->EndChange(node_.get());
    return out ? Out(c, out) : S_OK;
  }
  HRESULT insertBefore(IHTMLDOMNode* child, VARIANT ref, IHTMLDOMNode** out) override {
    Node* c = NodeOf(child);
    if (!c || Contains(c, node_.get()) || node_->type == NodeType::Text) return E_INVALIDARG;
    size_t at = node_->children.size();
    // Without a reference object the child goes to the end, as in appendChild. A given reference
    // must be a direct child of this node, otherwise its index would mean a place in some other
    // list.
    if ((ref.vt == VT_DISPATCH || ref.vt == VT_UNKNOWN) && ref.punkVal) {
      Node* r = NodeOf(ref.punkVal);
      if (!r || r->parent != node_.get()) return E_INVALIDARG;
      at = size_t(r->Index());
    }
    doc_->BeginObjectChange();
    InsertChild(node_.get(), at, c->Self());
    doc_->EndChange(node_.get());
    return out ? Out(c, out) : S_OK;
  }
  HRESULT cloneNode(VARIANT_BOOL deep, IHTMLDOMNode** p) override {
    if (!p) return E_POINTER;
    // The clone has no parent, so nothing but the new wrapper keeps it alive once this local
    // pointer ends. The document's tree is not touched, and no change is opened.
    NodeP c = Clone(*node_, deep != VARIANT_FALSE);
    *p = NodeObject(doc_, c.get());
    return S_OK;
  }

  // IHTMLElement
  HRESULT get_tagName(BSTR* p) override { return PutBstr(p, U16(node_->tag)); }
  HRESULT get_id(BSTR* p) override { return PutBstr(p, node_->GetAttr("id")); }
  HRESULT put_id(BSTR v) override { return SetAttr("id", FromBstr(v)); }
  HRESULT get_className(BSTR* p) override { return PutBstr(p, node_->GetAttr("class")); }
  HRESULT put_className(BSTR v) override { return SetAttr("class", FromBstr(v)); }
  HRESULT get_parentElement(IHTMLElement** p) override {
    if (!p) return E_POINTER;
    *p = ElementObject(doc_, node_->ParentElement());
    return S_OK;
  }
  HRESULT get_document(IDispatch** p) override {
    if (!p) return E_POINTER;
    *p = doc_->DocDispatch();
    return S_OK;
  }
  HRESULT get_innerHTML(BSTR* p) override { return PutBstr(p, InnerHtml(*node_)); }
  HRESULT put_innerHTML(BSTR v) override {
    if (IsVoidTag(node_->tag)) return E_FAIL;
    // The text is parsed before the change begins, with this element's tag as the context for the
    // parser.
    std::vector<NodeP> kids = ParseFragment(ToUtf8(FromBstr(v)), node_->tag);
    doc_->BeginObjectChange();
    // The loop runs over a copy of the list, so it stays valid and the nodes stay alive even if
    // the call alters the children.
    for (const NodeP& c : std::vector<NodeP>(node_->children)) doc_->Removing(c.get());
    while (!node_->children.empty()) Detach(node_->children.back().get());
    for (const NodeP& k : kids) AppendChild(node_.get(), k);
    doc_->EndChange(node_.get());
    return S_OK;
  }
  HRESULT get_outerHTML(BSTR* p) override { return PutBstr(p, OuterHtml(*node_)); }
  HRESULT put_outerHTML(BSTR v) override {
    Node* parent = node_->parent;
    // The replacement needs a parent element to go into, so a detached node and a node directly
    // under the document are refused.
    if (!parent || parent->type == NodeType::Document) return E_FAIL;
    std::vector<NodeP> kids = ParseFragment(ToUtf8(FromBstr(v)), parent->tag);
    doc_->BeginObjectChange();
    // The new nodes go in before the old one leaves. With the node at 3 and two new nodes, these
    // land at 3 and 4 and push the old one to 5, from where it is detached. This object then goes
    // on wrapping the detached node, not its replacement.
    size_t at = size_t(node_->Index());
    for (size_t i = 0; i < kids.size(); ++i) InsertChild(parent, at + i, kids[i]);
    doc_->Removing(node_.get());
    Detach(node_.get());
    MergeTexts(parent);
    doc_->EndChange(parent);
    return S_OK;
  }
  HRESULT get_innerText(BSTR* p) override { return PutBstr(p, InnerText(*node_)); }
  HRESULT put_innerText(BSTR v) override {
    if (IsVoidTag(node_->tag)) return E_FAIL;
    doc_->BeginObjectChange();
    for (const NodeP& c : std::vector<NodeP>(node_->children)) doc_->Removing(c.get());
    while (!node_->children.empty()) Detach(node_->children.back().get());
    // Line breaks of the text become BR elements.
    std::u16string s = FromBstr(v), run;
    // The loop takes one extra turn at i == s.size() to write out the last run of text. "a", CR,
    // LF, "b" becomes text, BR, text, because the pair counts as one break, while two LF in a row
    // give two BR elements with no empty text between them.
    for (size_t i = 0; i <= s.size(); ++i) {
      if (i == s.size() || s[i] == u'\n' || s[i] == u'\r') {
        if (!run.empty()) AppendChild(node_.get(), NewText(run));
        run.clear();
        if (i == s.size()) break;
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        AppendChild(node_.get(), NewElement("BR"));
      } else {
        run += s[i];
      }
    }
    doc_->EndChange(node_.get());
    return S_OK;
  }
  // A missing attribute is VT_NULL with success, which differs from a present but empty one,
  // returned as an empty string. The script name "className" is mapped to the attribute "class",
  // as in setAttribute and removeAttribute.
  HRESULT getAttribute(BSTR name, LONG, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    std::string n = ToUtf8(FromBstr(name));
    const Attr* a = node_->FindAttr(n == "className" ? "class" : n);
    if (!a) {
      value->vt = VT_NULL;
      return S_OK;
    }
    return SetVariantText(value, a->value);
  }
  // Common path of the plain setters. An empty value is stored as an empty attribute here;
  // put_align and SetAttrV remove the attribute in that case instead.
  HRESULT SetAttr(std::string_view name, const std::u16string& v) {
    doc_->BeginObjectChange();
    node_->SetAttr(name, v);
    doc_->EndChange(node_.get());
    return S_OK;
  }
  HRESULT setAttribute(BSTR name, VARIANT value, LONG) override {
    std::string n = ToUtf8(FromBstr(name));
    if (n.empty()) return E_INVALIDARG;
    return SetAttr(n == "className" ? "class" : n, VariantText(value));
  }
  HRESULT removeAttribute(BSTR name, LONG, VARIANT_BOOL* success) override {
    std::string n = ToUtf8(FromBstr(name));
    if (n == "className") n = "class";
    bool had = node_->HasAttr(n);
    // A change is opened only when there is something to remove, so a miss leaves the document
    // unmarked. The miss shows in success and not in the return code.
    if (had) {
      doc_->BeginObjectChange();
      node_->RemoveAttr(n);
      doc_->EndChange(node_.get());
    }
    if (success) *success = had ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // The place name is matched without regard to case. For a node at index 2 of its parent,
  // "beforebegin" means index 2 and "afterend" index 3 there, while "afterbegin" and "beforeend"
  // mean 0 and the child count in the node itself.
  HRESULT insertAdjacentHTML(BSTR where, BSTR html) override {
    std::string w = Lower(ToUtf8(FromBstr(where)));
    Node* parent = node_->parent;
    Node* target = nullptr;
    size_t at = 0;
    if (w == "beforebegin" || w == "afterend") {
      if (!parent || parent->type == NodeType::Document) return E_INVALIDARG;
      target = parent;
      at = size_t(node_->Index()) + (w == "afterend" ? 1 : 0);
    } else if (w == "afterbegin" || w == "beforeend") {
      if (IsVoidTag(node_->tag) || !node_->IsElement()) return E_INVALIDARG;
      target = node_.get();
      at = w == "afterbegin" ? 0 : node_->children.size();
    } else {
      return E_INVALIDARG;
    }
    // The context for the parser is the element that receives the nodes, which for the outer two
    // places is the parent and not this node.
    std::vector<NodeP> kids = ParseFragment(ToUtf8(FromBstr(html)), target->tag);
    doc_->BeginObjectChange();
    for (size_t i = 0; i < kids.size(); ++i) InsertChild(target, at + i, kids[i]);
    // Inserted text may now stand next to text that was there before, so neighbouring text nodes
    // are joined.
    MergeTexts(target);
    doc_->EndChange(target);
    return S_OK;
  }
  HRESULT get_style(IHTMLStyle** p) override {
    if (!p) return E_POINTER;
    *p = InlineStyle(doc_, node_.get());
    return S_OK;
  }
  HRESULT get_children(IDispatch** p) override {
    if (!p) return E_POINTER;
    // Text and comment children are left out. The collection is a snapshot: later changes to the
    // tree do not alter its list.
    std::vector<NodeP> items;
    for (const NodeP& c : node_->children)
      if (c->IsElement()) items.push_back(c);
    *p = NewCollection(doc_, std::move(items));
    return S_OK;
  }
  HRESULT get_all(IDispatch** p) override {
    if (!p) return E_POINTER;
    std::vector<NodeP> items;
    Collect(node_.get(), "*", items);
    *p = NewCollection(doc_, std::move(items));
    return S_OK;
  }
  // The value of which picks left, top, width or height. A box with left 10, top 20, right 110 and
  // bottom 50 gives 10, 20, 100 and 30. The rectangle starts zeroed, so it reads as 0 if no layout
  // is filled in.
  HRESULT Box(long* p, int which) {
    if (!p) return E_POINTER;
    RECT r{};
    doc_->LayoutBox(node_.get(), r);
    *p = which == 0 ? r.left : which == 1 ? r.top : which == 2 ? r.right - r.left : r.bottom - r.top;
    return S_OK;
  }
  HRESULT get_offsetLeft(long* p) override { return Box(p, 0); }
  HRESULT get_offsetTop(long* p) override { return Box(p, 1); }
  HRESULT get_offsetWidth(long* p) override { return Box(p, 2); }
  HRESULT get_offsetHeight(long* p) override { return Box(p, 3); }

  // Attributes as BSTR or VARIANT properties.
  HRESULT AttrB(std::string_view n, BSTR* p) { return PutBstr(p, node_->GetAttr(n)); }
  HRESULT AttrV(std::string_view n, VARIANT* p) {
    if (!p) return E_POINTER;
    if (!node_->HasAttr(n)) {
      VariantInit(p);
      p->vt = VT_NULL;
      return S_OK;
    }
    return SetVariantText(p, node_->GetAttr(n));
  }
  // An empty string removes the attribute, but empty text that came from an unsupported type,
  // VT_EMPTY included, is an error and changes nothing. The number 0 becomes the text "0" and is
  // stored.
  HRESULT SetAttrV(std::string_view n, const VARIANT& v) {
    std::u16string s = VariantText(v);
    if (s.empty() && v.vt != VT_BSTR) return E_INVALIDARG;
    if (s.empty()) {
      doc_->BeginObjectChange();
      node_->RemoveAttr(n);
      doc_->EndChange(node_.get());
      return S_OK;
    }
    return SetAttr(n, s);
  }

  // IHTMLImgElement
  HRESULT get_src(BSTR* p) override { return get_href(p); }
  HRESULT put_src(BSTR v) override { return SetAttr("src", FromBstr(v)); }
  HRESULT get_align(BSTR* p) override { return AttrB("align", p); }
  HRESULT put_align(BSTR v) override {
    std::u16string s = FromBstr(v);
    if (s.empty()) {
      doc_->BeginObjectChange();
      node_->RemoveAttr("align");
      doc_->EndChange(node_.get());
      return S_OK;
    }
    return SetAttr("align", s);
  }
  // Without a base, or with about:blank, there is nothing to resolve against and the source is
  // returned unchanged.
  HRESULT get_href(BSTR* p) override {
    std::string src = ToUtf8(node_->GetAttr("src"));
    std::string base = doc_->DocUrl();
    if (src.empty()) return PutBstr(p, u"");
    return PutBstr(p, FromUtf8(base.empty() || base == "about:blank" ? src : ResolveUrl(base, src)));
  }

  // IHTMLHRElement
  HRESULT get_color(VARIANT* p) override { return AttrV("color", p); }
  HRESULT put_color(VARIANT v) override { return SetAttrV("color", v); }
  HRESULT get_size(VARIANT* p) override { return AttrV("size", p); }
  HRESULT put_size(VARIANT v) override { return SetAttrV("size", v); }
  HRESULT get_width(VARIANT* p) override { return AttrV("width", p); }
  HRESULT put_width(VARIANT v) override { return SetAttrV("width", v); }
  // The presence of the attribute is the value; its text does not matter.
  HRESULT get_noShade(VARIANT_BOOL* p) override {
    if (!p) return E_POINTER;
    *p = node_->HasAttr("noshade") ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT put_noShade(VARIANT_BOOL v) override {
    doc_->BeginObjectChange();
    if (v)
      node_->SetAttr("noShade", u"");
    else
      node_->RemoveAttr("noshade");
    doc_->EndChange(node_.get());
    return S_OK;
  }

  // IHTMLTable
  std::vector<NodeP> Rows() const { return TableRows(node_.get()); }
  HRESULT get_rows(IHTMLElementCollection** p) override {
    if (!p) return E_POINTER;
    *p = NewCollection(doc_, Rows());
    return S_OK;
  }
  HRESULT insertRow(long index, IDispatch** row) override {
    if (row) *row = nullptr;
    std::vector<NodeP> rows = Rows();
    // The index counts rows across all sections in the order of TableRows. Both -1 and the row
    // count mean appending.
    if (index < -1 || index > long(rows.size())) return E_INVALIDARG;
    NodeP tr = NewElement("TR");
    doc_->BeginObjectChange();
    // A table without rows gets the new one in its last TBODY, since the loop runs on after a
    // match, or in a new TBODY if it has none. An empty THEAD or TFOOT is not used.
    if (rows.empty()) {
      Node* body = nullptr;
      for (const NodeP& c : node_->children)
        if (c->Is("TBODY")) body = c.get();
      if (!body) {
        NodeP b = NewElement("TBODY");
        AppendChild(node_.get(), b);
        body = b.get();
      }
      AppendChild(body, tr);
    } else if (index == -1 || index == long(rows.size())) {
      // An appended row joins the section of the current last row, so it lands in the TFOOT if the
      // table ends with one.
      Node* last = rows.back().get();
      InsertChild(last->parent, size_t(last->Index() + 1), tr);
    } else {
      // The new row takes the place of the row with this number, in that row's own section, and
      // its position there is looked up because it differs from the table-wide number.
      Node* at = rows[size_t(index)].get();
      InsertChild(at->parent, size_t(at->Index()), tr);
    }
    doc_->EndChange(node_.get());
    if (row) *row = static_cast<IHTMLDOMNode*>(NodeObject(doc_, tr.get()));
    return S_OK;
  }
  // Takes out the item at `index` (-1: the last one).
  HRESULT RemoveItem(const std::vector<NodeP>& items, long index) {
    // For an empty list, -1 becomes 0 - 1 and stays -1, which the next test rejects.
    if (index == -1) index = long(items.size()) - 1;
    if (index < 0 || size_t(index) >= items.size()) return E_INVALIDARG;
    doc_->BeginObjectChange();
    doc_->Removing(items[size_t(index)].get());
    // The vector still holds the node, so it outlives its removal from the tree for the rest of
    // the call.
    Detach(items[size_t(index)].get());
    doc_->EndChange(node_.get());
    return S_OK;
  }
  HRESULT deleteRow(long index) override { return RemoveItem(Rows(), index); }
  HRESULT get_rules(BSTR* p) override { return AttrB("rules", p); }
  HRESULT put_rules(BSTR v) override { return SetAttr("rules", FromBstr(v)); }
  HRESULT get_bgColor(VARIANT* p) override { return AttrV("bgColor", p); }
  HRESULT put_bgColor(VARIANT v) override { return SetAttrV("bgColor", v); }
  HRESULT get_borderColor(VARIANT* p) override { return AttrV("borderColor", p); }
  HRESULT put_borderColor(VARIANT v) override { return SetAttrV("borderColor", v); }
  HRESULT get_border(VARIANT* p) override { return AttrV("border", p); }
  HRESULT put_border(VARIANT v) override { return SetAttrV("border", v); }
  HRESULT get_cellSpacing(VARIANT* p) override { return AttrV("cellSpacing", p); }
  HRESULT put_cellSpacing(VARIANT v) override { return SetAttrV("cellSpacing", v); }
  HRESULT get_cellPadding(VARIANT* p) override { return AttrV("cellPadding", p); }
  HRESULT put_cellPadding(VARIANT v) override { return SetAttrV("cellPadding", v); }

  // IHTMLTableRow
  std::vector<NodeP> Cells() const {
    std::vector<NodeP> cells;
    for (const NodeP& c : node_->children)
      if (c->Is("TD") || c->Is("TH")) cells.push_back(c);
    return cells;
  }
  HRESULT get_cells(IHTMLElementCollection** p) override {
    if (!p) return E_POINTER;
    *p = NewCollection(doc_, Cells());
    return S_OK;
  }
  HRESULT insertCell(long index, IDispatch** cell) override {
    if (cell) *cell = nullptr;
    std::vector<NodeP> cells = Cells();
    if (index < -1 || index > long(cells.size())) return E_INVALIDARG;
    NodeP td = NewElement("TD");
    // The cell number is turned into a child position, because a row may hold text between its
    // cells. With the children text, TD, text, TD, cell 1 means child 3, and appending means child
    // 4, the end of the list.
    size_t at = index == -1 || index == long(cells.size()) ? node_->children.size()
                                                           : size_t(cells[size_t(index)]->Index());
    doc_->BeginObjectChange();
    InsertChild(node_.get(), at, td);
    doc_->EndChange(node_.get());
    if (cell) *cell = static_cast<IHTMLDOMNode*>(NodeObject(doc_, td.get()));
    return S_OK;
  }
  HRESULT deleteCell(long index) override { return RemoveItem(Cells(), index); }
  HRESULT get_rowIndex(long* p) override {
    if (!p) return E_POINTER;
    *p = -1;
    // The nearest enclosing TABLE is searched for, as a row usually sits inside a section. A row
    // outside any table keeps the -1.
    Node* table = node_.get();
    while (table && !table->Is("TABLE")) table = table->parent;
    if (!table) return S_OK;
    std::vector<NodeP> rows = TableRows(table);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].get() == node_.get()) *p = long(i);
    return S_OK;
  }

  // IHTMLTableCell
  long Span(std::string_view n) const {
    // A missing or unreadable number becomes 0 through atol, and whatever is below 1 counts as a
    // span of 1. So "3" gives 3, while "-2" and "x" give 1.
    long v = std::atol(ToUtf8(node_->GetAttr(n)).c_str());
    return v >= 1 ? v : 1;
  }
  HRESULT get_colSpan(long* p) override {
    if (!p) return E_POINTER;
    *p = Span("colSpan");
    return S_OK;
  }
  HRESULT put_colSpan(long v) override {
    if (v < 1) return E_INVALIDARG;
    return SetAttr("colSpan", U16(std::to_string(v)));
  }
  HRESULT get_rowSpan(long* p) override {
    if (!p) return E_POINTER;
    *p = Span("rowSpan");
    return S_OK;
  }
  HRESULT put_rowSpan(long v) override {
    if (v < 1) return E_INVALIDARG;
    return SetAttr("rowSpan", U16(std::to_string(v)));
  }
  HRESULT get_cellIndex(long* p) override {
    if (!p) return E_POINTER;
    *p = -1;
    if (Node* row = node_->parent) {
      long i = 0;
      // Only TD and TH advance the count, and the comparison comes before the step, so the cell
      // itself is not counted. In TD, text, TH the TH gets 1. A detached cell keeps -1.
      for (const NodeP& c : row->children) {
        if (c.get() == node_.get()) *p = i;
        if (c->Is("TD") || c->Is("TH")) ++i;
      }
    }
    return S_OK;
  }

 private:
  ~NodeObj() {
    // The record is cleared so that NodeObject cannot return a deleted wrapper, and just when it
    // still names this object. node_ is a member and is let go after this body, thus after the
    // document's reference.
    if (node_->wrapper == this) node_->wrapper = nullptr;
    doc_->ReleaseDoc();
  }
  DocAccess* doc_;
  NodeP node_;
  std::atomic<ULONG> refs_{1};
};

// ---------------------------------------------------------------- collections

class CollectionObj final : public IHTMLElementCollection {
 public:
  // The list is fixed when the collection is made. It holds the nodes themselves, so they stay
  // valid here even after they leave the tree.
  CollectionObj(DocAccess* d, std::vector<NodeP> items) : doc_(d), items_(std::move(items)) { doc_->AddRefDoc(); }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElementCollection) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  HRESULT get_length(long* p) override {
    if (!p) return E_POINTER;
    *p = long(items_.size());
    return S_OK;
  }
  HRESULT item(VARIANT name, VARIANT index, IDispatch** pdisp) override {
    if (!pdisp) return E_POINTER;
    *pdisp = nullptr;
    // The caller may pass the key in either argument. A name of type VT_I4 or VT_BSTR wins and
    // index is ignored; with any other type in name, index is used.
    const VARIANT& v = name.vt == VT_I4 || name.vt == VT_BSTR ? name : index;
    if (v.vt == VT_I4 || v.vt == VT_INT) {
      // A position out of range is a success with a null result, not an error. The same holds for
      // a name that nothing matches.
      if (v.lVal >= 0 && size_t(v.lVal) < items_.size())
        *pdisp = static_cast<IDispatch*>(NodeObject(doc_, items_[size_t(v.lVal)].get()));
      return S_OK;
    }
    if (v.vt == VT_BSTR) {
      std::u16string id = FromBstr(v.bstrVal);
      // The first element whose id or name equals the text is returned; later ones with the same
      // name can be reached by number.
      for (const NodeP& n : items_)
        if (n->GetAttr("id") == id || n->GetAttr("name") == id) {
          *pdisp = static_cast<IDispatch*>(NodeObject(doc_, n.get()));
          break;
        }
      return S_OK;
    }
    return E_INVALIDARG;
  }

 private:
  ~CollectionObj() { doc_->ReleaseDoc(); }
  DocAccess* doc_;
  std::vector<NodeP> items_;
  std::atomic<ULONG> refs_{1};
};

// ---------------------------------------------------------------- styles

// Where a style's declarations live: an element's style attribute, or a rule of a sheet.
struct StyleHome {
  NodeP element;   // the element with the style attribute, or the STYLE element
  int rule = -1;   // the rule's number in the sheet, -1 for the inline style
};

Declarations ReadDecls(const StyleHome& h) {
  Declarations d;
  if (h.rule < 0) {
    d.Parse(h.element->GetAttr("style"));
  } else {
    std::vector<CssRule> rules = ParseRules(TextContent(*h.element));
    // Only rules with a selector are numbered, the same way as in RulesObj, addRule and
    // removeRule. In a sheet with an @media block, p and h1, rule 1 is h1. If the rule no longer
    // exists, the result is empty.
    int n = -1;
    for (const CssRule& r : rules)
      if (!r.selector.empty() && ++n == h.rule) return r.decls;
  }
  return d;
}

void WriteDecls(const StyleHome& h, const Declarations& d) {
  if (h.rule < 0) {
    // When no declaration is left the attribute is removed, so the element does not keep an empty
    // style.
    std::u16string t = d.Text();
    if (t.empty())
      h.element->RemoveAttr("style");
    else
      h.element->SetAttr("style", t);
    return;
  }
  // A single rule cannot be patched in place, so the whole sheet is parsed, the one rule replaced,
  // and the text written back as one text node. Other rules keep their order, but their spacing is
  // normalised and comments are gone.
  std::vector<CssRule> rules = ParseRules(TextContent(*h.element));
  int n = -1;
  for (CssRule& r : rules)
    if (!r.selector.empty() && ++n == h.rule) r.decls = d;
  while (!h.element->children.empty()) Detach(h.element->children.back().get());
  AppendChild(h.element.get(), NewText(WriteRules(rules)));
}

// Serves both an element's inline style and a rule of a sheet, told apart by home_.rule. The
// interfaces share their property names, so one put or get method overrides them all, and
// QueryInterface offers only those that fit the home.
class StyleObj final : public IHTMLStyle, public IHTMLRuleStyle, public IHTMLStyle2 {
 public:
  StyleObj(DocAccess* d, StyleHome h) : doc_(d), home_(std::move(h)) { doc_->AddRefDoc(); }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch)
      *out = static_cast<IHTMLStyle*>(this);
    else if (iid == IID_IHTMLStyle && home_.rule < 0)
      *out = static_cast<IHTMLStyle*>(this);
    else if (iid == IID_IHTMLRuleStyle && home_.rule >= 0)
      *out = static_cast<IHTMLRuleStyle*>(this);
    else if (iid == IID_IHTMLStyle2 && home_.rule < 0)
      *out = static_cast<IHTMLStyle2*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

  HRESULT SetB(const char* name, BSTR v) { return Set(name, FromBstr(v)); }
  // VT_EMPTY and VT_NULL are accepted and turn into empty text, which makes Set remove the
  // property. Other types, floating point among them, are refused.
  HRESULT SetV(const char* name, const VARIANT& v) {
    if (v.vt != VT_BSTR && v.vt != VT_I4 && v.vt != VT_INT && v.vt != VT_EMPTY && v.vt != VT_NULL)
      return DISP_E_TYPEMISMATCH;
    // The integer 12 for font-size becomes 12px, while 2 for line-height stays a bare factor and
    // colours get no unit. A string is taken as it is, so "12" does not gain a unit.
    std::u16string s = VariantText(v);
    // A bare number is a length in pixels where a length is meant.
    if ((v.vt == VT_I4 || v.vt == VT_INT) && std::string(name) != "color" && std::string(name) != "background-color" &&
        std::string(name) != "line-height")
      s += u"px";
    return Set(name, s);
  }
  // Reads all declarations, changes one and writes them all back, so edits made elsewhere since
  // the last call are kept. An empty value drops the property.
  HRESULT Set(const char* name, const std::u16string& value) {
    Declarations d = ReadDecls(home_);
    doc_->BeginObjectChange();
    d.Set(name, Trim(value));
    WriteDecls(home_, d);
    doc_->EndChange(home_.element.get());
    return S_OK;
  }
  HRESULT GetB(const char* name, BSTR* p) { return PutBstr(p, ReadDecls(home_).Get(name)); }
  // Reads what is declared at this home, not a value inherited or computed by layout. An
  // undeclared property is a VT_BSTR with a null pointer, which COM callers read as an empty
  // string.
  HRESULT GetV(const char* name, VARIANT* p) {
    if (!p) return E_POINTER;
    std::u16string s = ReadDecls(home_).Get(name);
    if (s.empty()) {
      VariantInit(p);
      p->vt = VT_BSTR;
      p->bstrVal = nullptr;
      return S_OK;
    }
    return SetVariantText(p, s);
  }

// Makes the put and get pair for a property passed as a VARIANT. These run through SetV, so
// integers can gain the pixel unit there.
#define QHTML_STYLE_V(Prop, css)                                    \
  HRESULT put_##Prop(VARIANT v) override { return SetV(css, v); }   \
  HRESULT get_##Prop(VARIANT* p) override { return GetV(css, p); }
// The same pair for properties passed as plain text, where the value is trimmed but no unit is
// added.
#define QHTML_STYLE_B(Prop, css)                                 \
  HRESULT put_##Prop(BSTR v) override { return SetB(css, v); }   \
  HRESULT get_##Prop(BSTR* p) override { return GetB(css, p); }
  QHTML_STYLE_V(backgroundColor, "background-color")
  QHTML_STYLE_V(color, "color")
  QHTML_STYLE_B(border, "border")
  QHTML_STYLE_B(borderWidth, "border-width")
  QHTML_STYLE_B(borderStyle, "border-style")
  QHTML_STYLE_V(fontSize, "font-size")
  QHTML_STYLE_B(fontFamily, "font-family")
  QHTML_STYLE_V(width, "width")
  QHTML_STYLE_V(height, "height")
  QHTML_STYLE_B(textDecoration, "text-decoration")
  QHTML_STYLE_B(margin, "margin")
  QHTML_STYLE_V(marginTop, "margin-top")
  QHTML_STYLE_V(marginLeft, "margin-left")
  QHTML_STYLE_V(marginBottom, "margin-bottom")
  QHTML_STYLE_V(marginRight, "margin-right")
  QHTML_STYLE_V(textIndent, "text-indent")
  QHTML_STYLE_V(lineHeight, "line-height")
  QHTML_STYLE_V(letterSpacing, "letter-spacing")
  QHTML_STYLE_B(textAlign, "text-align")
  QHTML_STYLE_B(borderCollapse, "border-collapse")
#undef QHTML_STYLE_V
#undef QHTML_STYLE_B
  HRESULT put_cssText(BSTR v) override {
    // The new text replaces all the former declarations. If nothing in it parses as a declaration,
    // an inline style loses its attribute.
    Declarations d;
    d.Parse(FromBstr(v));
    doc_->BeginObjectChange();
    WriteDecls(home_, d);
    doc_->EndChange(home_.element.get());
    return S_OK;
  }
  HRESULT get_cssText(BSTR* p) override { return PutBstr(p, ReadDecls(home_).Text()); }

 private:
  ~StyleObj() { doc_->ReleaseDoc(); }
  DocAccess* doc_;
  StyleHome home_;
  std::atomic<ULONG> refs_{1};
};

// ---------------------------------------------------------------- style sheets

template <class I>
class Simple : public I {
 public:
  // Base for objects with a single interface of their own. The derived class names that interface
  // through Iid(), and reference counting and the hold on the document are done here once for all
  // of them.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == Iid()) {
      *out = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

 protected:
  explicit Simple(DocAccess* d) : doc_(d) { doc_->AddRefDoc(); }
  // It must be virtual because Release deletes the derived object through this base. Members of
  // the derived class, such as held nodes, are destroyed before this body runs, so they go before
  // the document's reference does.
  virtual ~Simple() { doc_->ReleaseDoc(); }
  virtual const IID& Iid() const = 0;
  DocAccess* doc_;

 private:
  std::atomic<ULONG> refs_{1};
};

// Remembers the STYLE element and a rule number, not the rule itself. If a rule is added or
// removed ahead of it, the same object refers to whichever rule has the number then.
class RuleObj final : public Simple<IHTMLStyleSheetRule> {
 public:
  RuleObj(DocAccess* d, NodeP sheet, int index) : Simple(d), sheet_(std::move(sheet)), index_(index) {}
  const IID& Iid() const override { return IID_IHTMLStyleSheetRule; }
  HRESULT get_selectorText(BSTR* p) override {
    std::vector<CssRule> rules = ParseRules(TextContent(*sheet_));
    int n = -1;
    for (const CssRule& r : rules)
      if (!r.selector.empty() && ++n == index_) return PutBstr(p, r.selector);
    // A rule that has vanished since gives empty text with success.
    return PutBstr(p, u"");
  }
  HRESULT get_style(IHTMLRuleStyle** p) override {
    if (!p) return E_POINTER;
    *p = static_cast<IHTMLRuleStyle*>(new StyleObj(doc_, {sheet_, index_}));
    return S_OK;
  }

 private:
  NodeP sheet_;
  int index_;
};

// The count is taken from the current text of the STYLE element on each call, so it follows edits.
// An element other than STYLE has no rules here.
class RulesObj final : public Simple<IHTMLStyleSheetRulesCollection> {
 public:
  RulesObj(DocAccess* d, NodeP sheet) : Simple(d), sheet_(std::move(sheet)) {}
  const IID& Iid() const override { return IID_IHTMLStyleSheetRulesCollection; }
  long Count() const {
    long n = 0;
    if (sheet_->Is("STYLE"))
      for (const CssRule& r : ParseRules(TextContent(*sheet_)))
        if (!r.selector.empty()) ++n;
    return n;
  }
  HRESULT get_length(long* p) override {
    if (!p) return E_POINTER;
    *p = Count();
    return S_OK;
  }
  HRESULT item(long index, IHTMLStyleSheetRule** rule) override {
    if (!rule) return E_POINTER;
    *rule = nullptr;
    // With 3 rules the numbers 0 to 2 are valid. The limit is worked out afresh, so a number that
    // was valid earlier can be refused after a removal.
    if (index < 0 || index >= Count()) return E_INVALIDARG;
    *rule = new RuleObj(doc_, sheet_, int(index));
    return S_OK;
  }

 private:
  NodeP sheet_;
};

class SheetObj final : public Simple<IHTMLStyleSheet> {
 public:
  SheetObj(DocAccess* d, NodeP el) : Simple(d), el_(std::move(el)) {}
  const IID& Iid() const override { return IID_IHTMLStyleSheet; }
  HRESULT get_href(BSTR* p) override {
    // Only a LINK has an address. It is resolved against the document's URL unless that is empty
    // or about:blank, in which case it is returned as written.
    if (!el_->Is("LINK")) return PutBstr(p, u"");
    std::string href = ToUtf8(el_->GetAttr("href"));
    std::string base = doc_->DocUrl();
    if (!href.empty() && !base.empty() && base != "about:blank") href = ResolveUrl(base, href);
    return PutBstr(p, FromUtf8(href));
  }
  HRESULT get_rules(IHTMLStyleSheetRulesCollection** p) override {
    if (!p) return E_POINTER;
    *p = new RulesObj(doc_, el_);
    return S_OK;
  }
  HRESULT addRule(BSTR selector, BSTR style, long index, long* newIndex) override {
    if (!el_->Is("STYLE")) return E_FAIL;  // linked sheets stay as they came
    std::u16string sel = Trim(FromBstr(selector));
    if (sel.empty()) return E_INVALIDARG;
    std::vector<CssRule> rules = ParseRules(TextContent(*el_));
    CssRule r;
    r.selector = sel;
    r.decls.Parse(FromBstr(style));
    // The place among the rules with selectors; at-rules keep their places.
    std::vector<size_t> real;
    for (size_t i = 0; i < rules.size(); ++i)
      if (!rules[i].selector.empty()) real.push_back(i);
    // A negative or too large index means the end. With an @media block, p and h1, real holds
    // positions 1 and 2: index 1 gives position 2, just before h1, while index -1 gives the number
    // 2 and position 3, after everything.
    long at = index < 0 || size_t(index) >= real.size() ? long(real.size()) : index;
    size_t pos = size_t(at) < real.size() ? real[size_t(at)] : rules.size();
    rules.insert(rules.begin() + long(pos), r);
    doc_->BeginObjectChange();
    while (!el_->children.empty()) Detach(el_->children.back().get());
    AppendChild(el_.get(), NewText(WriteRules(rules)));
    doc_->EndChange(nullptr);
    // The number reported counts rules with selectors, so it can be passed straight to item or
    // removeRule.
    if (newIndex) *newIndex = at;
    return S_OK;
  }
  HRESULT removeRule(long index) override {
    if (!el_->Is("STYLE")) return E_FAIL;
    std::vector<CssRule> rules = ParseRules(TextContent(*el_));
    long n = -1;
    for (size_t i = 0; i < rules.size(); ++i)
      if (!rules[i].selector.empty() && ++n == index) {
        // The erase shifts the later rules down, so the loop must not go on; the method returns
        // once the text is written. The change opens only after the rule is found, and an unknown
        // index leaves the document alone.
        rules.erase(rules.begin() + long(i));
        doc_->BeginObjectChange();
        while (!el_->children.empty()) Detach(el_->children.back().get());
        AppendChild(el_.get(), NewText(WriteRules(rules)));
        doc_->EndChange(nullptr);
        return S_OK;
      }
    return E_INVALIDARG;
  }
  // Returns the element's text as it stands, comments and spacing included, not the form that
  // WriteRules produces.
  HRESULT get_cssText(BSTR* p) override { return PutBstr(p, TextContent(*el_)); }

 private:
  NodeP el_;
};

class SheetsObj final : public Simple<IHTMLStyleSheetsCollection> {
 public:
  SheetsObj(DocAccess* d, std::vector<NodeP> sheets) : Simple(d), sheets_(std::move(sheets)) {}
  const IID& Iid() const override { return IID_IHTMLStyleSheetsCollection; }
  HRESULT get_length(long* p) override {
    if (!p) return E_POINTER;
    *p = long(sheets_.size());
    return S_OK;
  }
  // The result is initialised without being cleared, so on an error it is VT_EMPTY and its old
  // content is not released. A fresh SheetObj is made on each call, and its first reference goes
  // to the caller.
  HRESULT item(VARIANT* index, VARIANT* result) override {
    if (!index || !result) return E_POINTER;
    VariantInit(result);
    if (index->vt != VT_I4 && index->vt != VT_INT) return DISP_E_TYPEMISMATCH;
    if (index->lVal < 0 || size_t(index->lVal) >= sheets_.size()) return E_INVALIDARG;
    result->vt = VT_DISPATCH;
    result->pdispVal = new SheetObj(doc_, sheets_[size_t(index->lVal)]);
    return S_OK;
  }

 private:
  std::vector<NodeP> sheets_;
};

// ---------------------------------------------------------------- ranges and the selection

class TextRangeObj final : public Simple<IHTMLTxtRange> {
 public:
  // The ends are put in document order, so the other methods can take a_ as the start. Points
  // without a node cannot be compared and are kept as given.
  TextRangeObj(DocAccess* d, EditPoint a, EditPoint b) : Simple(d), a_(std::move(a)), b_(std::move(b)) {
    if (a_.node && b_.node && Compare(a_, b_) > 0) std::swap(a_, b_);
  }
  const IID& Iid() const override { return IID_IHTMLTxtRange; }
  // The range holds its nodes, but an edit may have taken them out of the document. Such a range
  // then reads as empty and refuses to paste or select.
  bool Live() const {
    Node* root = doc_->DocRoot();
    return a_.node && b_.node && Contains(root, a_.node.get()) && Contains(root, b_.node.get());
  }
  // Returns a copy of the content between the ends, leaving the document as it is. Null means a
  // dead or collapsed range, which both text getters turn into an empty string.
  NodeP Extract() const {
    if (!Live() || Compare(a_, b_) == 0) return nullptr;
    return CloneRange(doc_->DocRoot(), a_, b_, nullptr);
  }
  HRESULT get_htmlText(BSTR* p) override {
    NodeP c = Extract();
    return PutBstr(p, c ? InnerHtml(*c) : u"");
  }
  HRESULT get_text(BSTR* p) override {
    NodeP c = Extract();
    return PutBstr(p, c ? InnerText(*c) : u"");
  }
  HRESULT put_text(BSTR v) override {
    if (!Live()) return E_FAIL;
    std::u16string s = FromBstr(v), esc;
    // PasteAt takes markup, so the three characters with a meaning there are escaped. Without this
    // a "<" in plain text would begin a tag.
    for (char16_t ch : s) {
      if (ch == u'&')
        esc += u"&amp;";
      else if (ch == u'<')
        esc += u"&lt;";
      else if (ch == u'>')
        esc += u"&gt;";
      else
        esc += ch;
    }
    return doc_->PasteAt(a_, b_, esc) ? S_OK : E_FAIL;
  }
  HRESULT parentElement(IHTMLElement** p) override {
    if (!p) return E_POINTER;
    *p = nullptr;
    if (!Live()) return S_OK;
    // When both ends lie in one text node the common ancestor can be that text, so the search
    // climbs to the nearest element. If there is none, the result is null with success.
    Node* c = CommonAncestor(a_.node.get(), b_.node.get());
    while (c && !c->IsElement()) c = c->parent;
    *p = ElementObject(doc_, c);
    return S_OK;
  }
  HRESULT pasteHTML(BSTR html) override {
    if (!Live()) return E_FAIL;
    return doc_->PasteAt(a_, b_, FromBstr(html)) ? S_OK : E_FAIL;
  }
  HRESULT select() override {
    if (!Live()) return E_FAIL;
    doc_->SelectRange(a_, b_);
    return S_OK;
  }
  HRESULT collapse(VARIANT_BOOL start) override {
    if (start)
      b_ = a_;
    else
      a_ = b_;
    return S_OK;
  }
  HRESULT moveToElementText(IHTMLElement* element) override {
    Node* n = NodeOf(element);
    if (!n || !n->IsElement()) return E_INVALIDARG;
    // The offsets of an element count its children: one with 3 children is spanned from 0 to 3
    // before both points are normalised. A wrong argument is refused earlier, so the old range
    // survives a failed call.
    a_ = Normalise({n->Self(), 0}, false);
    b_ = Normalise({n->Self(), int(n->children.size())}, true);
    return S_OK;
  }

 private:
  EditPoint a_, b_;
};

// Stands for one selected object, such as an image, or for none. That is why the length is 0 or 1
// and 0 is the one valid index.
class ControlRangeObj final : public Simple<IHTMLControlRange> {
 public:
  ControlRangeObj(DocAccess* d, NodeP el) : Simple(d), el_(std::move(el)) {}
  const IID& Iid() const override { return IID_IHTMLControlRange; }
  HRESULT get_length(long* p) override {
    if (!p) return E_POINTER;
    *p = el_ ? 1 : 0;
    return S_OK;
  }
  HRESULT item(long index, IHTMLElement** p) override {
    if (!p) return E_POINTER;
    *p = nullptr;
    if (index != 0 || !el_) return E_INVALIDARG;
    *p = ElementObject(doc_, el_.get());
    return S_OK;
  }
  HRESULT select() override {
    // The element may have left the document since the range was made, and then it cannot be
    // selected.
    if (!el_ || !Contains(doc_->DocRoot(), el_.get())) return E_FAIL;
    doc_->SelectObject(el_.get());
    return S_OK;
  }

 private:
  NodeP el_;
};

// Keeps no selection of its own. Each method asks the document for the current state, so one
// object stays usable while the selection moves.
class SelectionObj final : public Simple<IHTMLSelectionObject> {
 public:
  explicit SelectionObj(DocAccess* d) : Simple(d) {}
  const IID& Iid() const override { return IID_IHTMLSelectionObject; }
  HRESULT createRange(IDispatch** range) override {
    if (!range) return E_POINTER;
    Node* obj = nullptr;
    // A selected object takes precedence and gives a control range; otherwise a text range is
    // made. That range has its own copy of the two points and does not follow later moves of the
    // selection.
    if (doc_->ObjectSelected(&obj)) {
      *range = NewControlRange(doc_, obj);
      return S_OK;
    }
    EditPoint a, b;
    doc_->CurrentRange(a, b);
    *range = NewTextRange(doc_, a, b);
    return S_OK;
  }
  HRESULT empty() override {
    EditPoint a, b;
    doc_->CurrentRange(a, b);
    // Collapses the selection to its first point and leaves the content alone; clear is the method
    // that deletes.
    doc_->SelectRange(a, a);
    return S_OK;
  }
  HRESULT clear() override {
    Node* obj = nullptr;
    EditPoint a, b;
    doc_->CurrentRange(a, b);
    // With no object selected and both ends equal there is nothing to delete, and that is a
    // success. Otherwise the content goes by pasting empty text over it.
    if (!doc_->ObjectSelected(&obj) && Compare(a, b) == 0) return S_OK;
    return doc_->PasteAt(a, b, u"") ? S_OK : E_FAIL;
  }
  HRESULT get_type(BSTR* p) override {
    Node* obj = nullptr;
    if (doc_->ObjectSelected(&obj)) return PutBstr(p, u"Control");
    EditPoint a, b;
    doc_->CurrentRange(a, b);
    return PutBstr(p, a.node && b.node && Compare(a, b) != 0 ? u"Text" : u"None");
  }
};

}  // namespace

// Both paths return a reference that the caller must release: an existing wrapper gets one more,
// and a new one starts with its own. The stored pointer was recorded as a NodeObj and must be cast
// back to that type before it becomes an interface.
IHTMLDOMNode* NodeObject(DocAccess* doc, Node* n) {
  if (!n) return nullptr;
  if (n->wrapper) {
    auto* o = static_cast<NodeObj*>(n->wrapper);
    o->AddRef();
    return static_cast<IHTMLDOMNode*>(o);
  }
  return static_cast<IHTMLDOMNode*>(new NodeObj(doc, n->Self()));
}

IHTMLElement* ElementObject(DocAccess* doc, Node* n) {
  if (!n || !n->IsElement()) return nullptr;
  IHTMLDOMNode* node = NodeObject(doc, n);
  // IHTMLDOMNode and IHTMLElement are sibling bases, so the cast has to go through NodeObj to
  // reach the right part of the object.
  IHTMLElement* el = static_cast<IHTMLElement*>(static_cast<NodeObj*>(node));
  return el;  // the node's reference is the element's
}

Node* NodeOf(IUnknown* object) {
  if (!object) return nullptr;
  IHTMLDOMNode* n = nullptr;
  if (FAILED(object->QueryInterface(IID_IHTMLDOMNode, reinterpret_cast<void**>(&n))) || !n) return nullptr;
  // Another implementation may also answer to IHTMLDOMNode, and the dynamic cast turns it into
  // null instead of reading it as a NodeObj.
  auto* o = dynamic_cast<NodeObj*>(n);
  Node* result = o ? o->GetNode() : nullptr;
  // The reference from QueryInterface is given back before the return, so the result is a plain
  // pointer. It stays valid only while the caller's object or the tree holds the node.
  n->Release();
  return result;
}

IHTMLElementCollection* NewCollection(DocAccess* doc, std::vector<NodeP> items) {
  return new CollectionObj(doc, std::move(items));
}

IHTMLStyle* InlineStyle(DocAccess* doc, Node* element) {
  if (!element || !element->IsElement()) return nullptr;
  // The rule number -1 marks the home as the element's style attribute. Each call makes a new
  // object, and all of them work on the same attribute.
  return static_cast<IHTMLStyle*>(new StyleObj(doc, {element->Self(), -1}));
}

IHTMLStyleSheetsCollection* StyleSheets(DocAccess* doc) {
  std::vector<NodeP> all, sheets;
  Collect(doc->DocRoot(), "*", all);
  // The rel value must equal "stylesheet" as a whole, whatever its case; a LINK with another rel
  // value is not a sheet. The numbers in the resulting collection follow the order in which
  // Collect found the elements.
  for (const NodeP& n : all)
    if (n->Is("STYLE") || (n->Is("LINK") && EqualNoCase(ToUtf8(n->GetAttr("rel")), "stylesheet"))) sheets.push_back(n);
  return new SheetsObj(doc, std::move(sheets));
}

IDispatch* NewTextRange(DocAccess* doc, const EditPoint& a, const EditPoint& b) {
  return static_cast<IHTMLTxtRange*>(new TextRangeObj(doc, a, b));
}

IDispatch* NewControlRange(DocAccess* doc, Node* element) {
  // A null element is allowed and gives a control range of length 0.
  return static_cast<IHTMLControlRange*>(new ControlRangeObj(doc, element ? element->Self() : nullptr));
}

IHTMLSelectionObject* NewSelection(DocAccess* doc) { return new SelectionObj(doc); }

// ---------------------------------------------------------------- CSS text

void Declarations::Parse(const std::u16string& text) {
  // The new text replaces the old list. In "color: Red; width:10px" the first piece ends at 10 and
  // its colon is at 5, giving the name color and the value Red. Names are lowered and values keep
  // their case; a piece without a colon is skipped.
  items.clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t semi = text.find(u';', i);
    if (semi == std::u16string::npos) semi = text.size();
    std::u16string part = text.substr(i, semi - i);
    size_t colon = part.find(u':');
    if (colon != std::u16string::npos) {
      std::string name = Lower(ToUtf8(Trim(part.substr(0, colon))));
      std::u16string value = Trim(part.substr(colon + 1));
      // Storing through Set settles repeats: in "color:red;color:blue" the later value wins but
      // keeps the first one's place. An empty value removes an earlier declaration of the same
      // name.
      if (!name.empty()) Set(name, value);
    }
    i = semi + 1;
  }
}

// Separators go between declarations and not after the last, as in "color: red; width: 10px". An
// empty list gives empty text, which WriteDecls takes as the sign to drop the attribute.
std::u16string Declarations::Text() const {
  std::u16string s;
  for (const auto& [name, value] : items) {
    if (!s.empty()) s += u"; ";
    s += U16(name);
    s += u": ";
    s += value;
  }
  return s;
}

// The comparison is exact, so the name must be given in lower case, as Parse stores it. Set stores
// no empty values, which lets an empty result mean that the property is not declared.
std::u16string Declarations::Get(const std::string& name) const {
  for (const auto& [n, v] : items)
    if (n == name) return v;
  return u"";
}

// An existing name is changed in its place, so the order of declarations is kept. The loop must be
// left after an erase, because the iterator is no longer valid.
void Declarations::Set(const std::string& name, const std::u16string& value) {
  for (auto it = items.begin(); it != items.end(); ++it)
    if (it->first == name) {
      if (value.empty())
        items.erase(it);
      else
        it->second = value;
      return;
    }
  if (!value.empty()) items.emplace_back(name, value);
}

// Yields two kinds of rule in source order: ordinary ones with a selector and parsed declarations,
// and at-rules kept whole in raw with an empty selector. The rest of the code tells them apart by
// the selector.
std::vector<CssRule> ParseRules(const std::u16string& css0) {
  // Comments go first; they carry nothing the editor keeps.
  std::u16string css;
  for (size_t i = 0; i < css0.size();) {
    if (css0.compare(i, 2, u"/*") == 0) {
      // The search starts after the opening mark, so its star cannot also serve as the closing
      // one. A comment that is not closed swallows the rest of the text.
      size_t end = css0.find(u"*/", i + 2);
      i = end == std::u16string::npos ? css0.size() : end + 2;
    } else {
      css += css0[i++];
    }
  }
  std::vector<CssRule> rules;
  size_t i = 0;
  while (i < css.size()) {
    size_t open = css.find(u'{', i);
    // Text after the last block has no brace of its own and is dropped.
    if (open == std::u16string::npos) break;
    std::u16string head = Trim(css.substr(i, open - i));
    // The block ends at its matching brace (at-rules hold blocks of their own).
    int depth = 0;
    size_t close = open;
    // In "@media print{p{color:red}}" the depth goes 1, 2, 1, 0, and the last brace ends the
    // block. If a brace is missing, close ends up at css.size() and the block runs to the end of
    // the text.
    for (; close < css.size(); ++close) {
      if (css[close] == u'{') ++depth;
      if (css[close] == u'}' && --depth == 0) break;
    }
    CssRule r;
    if (!head.empty() && head[0] == u'@') {
      // The limit matters for an unclosed block, where close + 1 would lie one past the end of the
      // text.
      r.raw = css.substr(i, std::min(close + 1, css.size()) - i);
      r.raw = Trim(r.raw);
    } else {
      r.selector = head;
      r.decls.Parse(css.substr(open + 1, close - open - 1));
    }
    // A block with nothing before its brace has neither selector nor raw text and is left out, so
    // it does not take up a rule number.
    if (!r.selector.empty() || !r.raw.empty()) rules.push_back(std::move(r));
    i = close + 1;
  }
  return rules;
}

// Rules are joined by line breaks in the form "p {color: red}", and at-rules go out exactly as
// they were read. Order is kept, so rule numbers mean the same after the text is parsed again.
std::u16string WriteRules(const std::vector<CssRule>& rules) {
  std::u16string s;
  for (const CssRule& r : rules) {
    if (!s.empty()) s += u"\r\n";
    if (r.selector.empty()) {
      s += r.raw;
      continue;
    }
    s += r.selector;
    s += u" {";
    s += r.decls.Text();
    s += u"}";
  }
  return s;
}

}  // namespace qhtml::edit
