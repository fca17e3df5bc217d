/*
 * Wraps the HTML component's reference-counted nodes and elements in values that can be copied and
 * returned. A wrapper built from an element pointer also asks it for its node interface, so tree
 * changes go through m_pNode, while properties and markup go through m_pElement. A method that
 * fetches an interface hands it to a new wrapper, which takes its own reference, and then releases
 * the fetched one. Strings go in as BSTRs from AnsiToBstr and come back as CString through local
 * helpers. The kind wrappers add one more interface for images, rules and paragraphs.
 */
#include "htmleditor/DomElement.h"

#include "htmleditor/ComRef.h"
#include "htmleditor/HtmlText.h"

namespace {

// A wrapper over an element found through a node or a dispatch pointer, which it releases.
CDomElement ElementOfNode(IUnknown* node) {
  // Uses up the caller's reference on `node` whether or not it is an element. The wrapper takes
  // its own reference on `el` before the queried one is released.
  IHTMLElement* el = domref::Query<IHTMLElement>(node, IID_IHTMLElement);
  if (node) node->Release();
  CDomElement out(el);
  if (el) el->Release();
  return out;
}

// The text of a BSTR property read through `get`, as entity text.
template <class F>
CString EntityProperty(F get) {
  BSTR b = nullptr;
  if (FAILED(get(&b))) {
    SysFreeString(b);
    return CString();
  }
  return BstrToEntityText(b);
}

// Takes ownership of `b` and frees it once its text is copied, so callers must not touch it
// afterwards.
CString PlainProperty(BSTR b) {
  CString s = BstrToString(b);
  SysFreeString(b);
  return s;
}

// Puts a text property through `put`; FALSE without the object.
template <class T>
BOOL PutAnsi(T* object, HRESULT (T::*put)(BSTR), LPCSTR text) {
  if (!object) return FALSE;
  // A null text is put as an empty string, so SetInnerHtml(nullptr) empties the element.
  BSTR b = AnsiToBstr(text ? text : "");
  HRESULT hr = (object->*put)(b);
  SysFreeString(b);
  return SUCCEEDED(hr);
}

}  // namespace

// Converts in two passes, the first only measuring. The length leaves out the terminator, since
// SysAllocStringLen adds one itself. In a double-byte code page four bytes may form two
// characters, giving wide = 2. Text that cannot be converted gives an empty BSTR; null means null
// text or a failed allocation.
BSTR AnsiToBstr(LPCSTR text) {
  if (!text) return nullptr;
  int n = int(strlen(text));
  if (n == 0) return SysAllocStringLen(nullptr, 0);
  int wide = MultiByteToWideChar(CP_ACP, 0, text, n, nullptr, 0);
  BSTR b = SysAllocStringLen(nullptr, UINT(wide > 0 ? wide : 0));
  if (b && wide > 0) MultiByteToWideChar(CP_ACP, 0, text, n, b, wide);
  return b;
}

// CDomNode

CDomNode::CDomNode(const CDomNode& other) { domref::Retake(m_pNode, other.m_pNode); }

CDomNode& CDomNode::operator=(const CDomNode& other) {
  domref::Retake(m_pNode, other.m_pNode);
  return *this;
}

CDomNode::~CDomNode() { domref::Drop(m_pNode); }

void CDomNode::SetNode(IHTMLDOMNode* node) { domref::Retake(m_pNode, node); }

namespace {
// The component hands back the detached node with a reference, released here. m_pNode keeps its
// own, so after a removal the wrapper still reports itself valid although the node has left the
// tree.
BOOL RemoveFromTree(IHTMLDOMNode* node, VARIANT_BOOL deep) {
  if (!node) return FALSE;
  IHTMLDOMNode* removed = nullptr;
  HRESULT hr = node->removeNode(deep, &removed);
  if (removed) removed->Release();
  return SUCCEEDED(hr);
}
}  // namespace

BOOL CDomNode::RemoveNode() { return RemoveFromTree(m_pNode, VARIANT_TRUE); }
BOOL CDomNode::RemoveTag() { return RemoveFromTree(m_pNode, VARIANT_FALSE); }

namespace {
// Follows one sibling direction until a node that is an element.
CDomElement SiblingElement(IHTMLDOMNode* from, bool previous) {
  if (!from) return CDomElement();
  IHTMLDOMNode* cur = nullptr;
  HRESULT hr = previous ? from->get_previousSibling(&cur) : from->get_nextSibling(&cur);
  while (SUCCEEDED(hr) && cur) {
    if (IHTMLElement* el = domref::Query<IHTMLElement>(cur, IID_IHTMLElement)) {
      cur->Release();
      CDomElement out(el);
      el->Release();
      return out;
    }
    // The next sibling is reached through `cur`, so it is fetched before `cur` is released. From a
    // P followed by two text nodes and an HR, the loop releases both texts and returns the HR.
    IHTMLDOMNode* next = nullptr;
    hr = previous ? cur->get_previousSibling(&next) : cur->get_nextSibling(&next);
    cur->Release();
    cur = next;
  }
  if (cur) cur->Release();
  return CDomElement();
}
}  // namespace

CDomElement CDomNode::PreviousElement() const { return SiblingElement(m_pNode, true); }
CDomElement CDomNode::NextElement() const { return SiblingElement(m_pNode, false); }

CDomElement CDomNode::AppendChild(const CDomElement& child) {
  if (!m_pNode || !child.m_pNode) return CDomElement();
  IHTMLDOMNode* added = nullptr;
  if (FAILED(m_pNode->appendChild(child.m_pNode, &added))) {
    if (added) added->Release();
    return CDomElement();
  }
  return ElementOfNode(added);
}

// CDomElement

CDomElement::CDomElement(IHTMLElement* element) {
  // Both pointers refer to the same object but are counted separately: this class drops
  // m_pElement, the base drops m_pNode.
  domref::Retake(m_pElement, element);
  if (IHTMLDOMNode* node = domref::Query<IHTMLDOMNode>(element, IID_IHTMLDOMNode)) {
    SetNode(node);
    node->Release();
  }
}

CDomElement::CDomElement(const CDomElement& other) : CDomNode(other) { domref::Retake(m_pElement, other.m_pElement); }

CDomElement& CDomElement::operator=(const CDomElement& other) {
  CDomNode::operator=(other);
  domref::Retake(m_pElement, other.m_pElement);
  return *this;
}

CDomElement::~CDomElement() { domref::Drop(m_pElement); }

IHTMLElement* CDomElement::GetElement() const {
  if (m_pElement) m_pElement->AddRef();
  return m_pElement;
}

// At the root the component reports no parent and the result is an empty wrapper, which is what
// ends the climbs in FindParent and ClimbFormatting.
CDomElement CDomElement::GetParent() const {
  if (!m_pElement) return CDomElement();
  IHTMLElement* parent = nullptr;
  if (FAILED(m_pElement->get_parentElement(&parent))) parent = nullptr;
  CDomElement out(parent);
  if (parent) parent->Release();
  return out;
}

// The search starts with the element itself, so a P asked for "P" returns itself. Without a match
// the climb runs past the root and gives an empty wrapper.
CDomElement CDomElement::FindParent(LPCSTR tag) const {
  CDomElement cur(*this);
  while (cur.CDomElement::IsValid() && cur.GetTagName() != tag) cur = cur.GetParent();
  return cur;
}

// The angle brackets make whole names match: a B element is looked up as "<B>", which is not found
// in "<BR>". Climbing with "<B><FONT>" from a FONT inside a B inside a P gives the P. A null list
// matches nothing and returns the element itself.
CDomElement CDomElement::ClimbFormatting(LPCSTR tagList) const {
  CString list = tagList ? tagList : "";
  CDomElement cur(*this);
  while (cur.CDomElement::IsValid() && list.Find("<" + cur.GetTagName() + ">") >= 0) cur = cur.GetParent();
  return cur;
}

CString CDomElement::GetTagName() const {
  if (!m_pElement) return CString();
  BSTR b = nullptr;
  m_pElement->get_tagName(&b);
  return PlainProperty(b);
}

// An empty wrapper has no markup and so counts as empty too. Child tags count as content:
// "<P></P>" is not empty.
BOOL CDomElement::IsEmpty() const {
  CString inner = GetInnerHtml();
  inner.Trim("\r\n \t");
  return inner.IsEmpty();
}

// The caller must release *children whenever it is not null, even with a count of 0, since
// get_length can fail after the collection was obtained. Passing null gives 0, not the real count.
long CDomElement::GetChildCount(IHTMLElementCollection** children) const {
  if (children) *children = nullptr;
  if (!m_pElement || !children) return 0;
  IDispatch* disp = nullptr;
  if (FAILED(m_pElement->get_children(&disp)) || !disp) return 0;
  *children = domref::Query<IHTMLElementCollection>(disp, IID_IHTMLElementCollection);
  disp->Release();
  long n = 0;
  if (*children && FAILED((*children)->get_length(&n))) n = 0;
  return n;
}

CString CDomElement::GetAttribute(LPCSTR name) const {
  if (!m_pElement) return CString();
  BSTR b = AnsiToBstr(name);
  VARIANT v;
  HRESULT hr = m_pElement->getAttribute(b, 0, &v);
  SysFreeString(b);
  CString out = SUCCEEDED(hr) ? VariantToText(v) : CString();
  VariantClear(&v);
  return out;
}

BOOL CDomElement::SetAttribute(LPCSTR name, LPCSTR value) {
  if (!m_pElement) return FALSE;
  BSTR b = AnsiToBstr(name);
  VARIANT v = domref::TextVariant(value);
  HRESULT hr = m_pElement->setAttribute(b, v, 0);
  VariantClear(&v);
  SysFreeString(b);
  return SUCCEEDED(hr);
}

BOOL CDomElement::RemoveAttribute(LPCSTR name) {
  if (!m_pElement) return FALSE;
  BSTR b = AnsiToBstr(name);
  VARIANT_BOOL removed = VARIANT_FALSE;
  HRESULT hr = m_pElement->removeAttribute(b, 0, &removed);
  SysFreeString(b);
  return SUCCEEDED(hr) && removed != VARIANT_FALSE;
}

CString CDomElement::GetInnerText() const {
  if (!m_pElement) return CString();
  return EntityProperty([&](BSTR* p) { return m_pElement->get_innerText(p); });
}

CString CDomElement::GetInnerHtml() const {
  if (!m_pElement) return CString();
  return EntityProperty([&](BSTR* p) { return m_pElement->get_innerHTML(p); });
}

CString CDomElement::GetOuterHtml() const {
  if (!m_pElement) return CString();
  return EntityProperty([&](BSTR* p) { return m_pElement->get_outerHTML(p); });
}

CString CDomElement::GetTagHtml() const {
  if (!m_pNode) return CString();
  // A copy without the children writes only the tag.
  IHTMLDOMNode* copy = nullptr;
  if (FAILED(m_pNode->cloneNode(VARIANT_FALSE, &copy)) || !copy) return CString();
  CDomElement shallow = ElementOfNode(copy);
  return shallow.GetOuterHtml();
}

BOOL CDomElement::SetInnerHtml(LPCSTR html) { return PutAnsi(m_pElement, &IHTMLElement::put_innerHTML, html); }
BOOL CDomElement::SetOuterHtml(LPCSTR html) { return PutAnsi(m_pElement, &IHTMLElement::put_outerHTML, html); }

// The flags pick the position: for example (FALSE, FALSE) is "afterEnd", which ConvertHeading uses
// to put its paragraph right behind the heading.
BOOL CDomElement::InsertHtml(LPCSTR html, BOOL atStart, BOOL inside) {
  if (!m_pElement) return FALSE;
  LPCSTR where = inside ? (atStart ? "afterBegin" : "beforeEnd") : (atStart ? "beforeBegin" : "afterEnd");
  BSTR w = AnsiToBstr(where);
  BSTR b = AnsiToBstr(html ? html : "");
  HRESULT hr = m_pElement->insertAdjacentHTML(w, b);
  SysFreeString(b);
  SysFreeString(w);
  return SUCCEEDED(hr);
}

// createElement makes an element outside the tree, and AppendChild then puts it last inside this
// one. If a step before AppendChild fails, the tree is unchanged.
CDomElement CDomElement::AppendNewChild(LPCSTR tag) {
  if (!m_pElement) return CDomElement();
  IDispatch* disp = nullptr;
  if (FAILED(m_pElement->get_document(&disp)) || !disp) return CDomElement();
  IHTMLDocument2* doc = domref::Query<IHTMLDocument2>(disp, IID_IHTMLDocument2);
  disp->Release();
  if (!doc) return CDomElement();
  BSTR b = AnsiToBstr(tag);
  IHTMLElement* made = nullptr;
  HRESULT hr = doc->createElement(b, &made);
  SysFreeString(b);
  doc->Release();
  if (FAILED(hr) || !made) {
    if (made) made->Release();
    return CDomElement();
  }
  CDomElement child(made);
  made->Release();
  return AppendChild(child);
}

// The kinds

#define QHTML_KIND_WRAPPER(Class, Member, Iface)                                   \
  Class::Class(IHTMLElement* element) : CDomElement(element) {                     \
    Member = domref::Query<Iface>(element, IID_##Iface);                                \
  }                                                                                \
  Class::Class(const Class& other) : CDomElement(other) { domref::Retake(Member, other.Member); } \
  Class& Class::operator=(const Class& other) {                                    \
    CDomElement::operator=(other);                                                 \
    domref::Retake(Member, other.Member);                                                  \
    return *this;                                                                  \
  }                                                                                \
  Class::~Class() { domref::Drop(Member); }

// Each use defines the constructor, copy, assignment and destructor of one kind. An element of
// another kind leaves Member null: the kind's IsValid is then false, while the inherited element
// calls still work.
QHTML_KIND_WRAPPER(CDomImage, m_pImage, IHTMLImgElement)
QHTML_KIND_WRAPPER(CDomHr, m_pHr, IHTMLHRElement)
QHTML_KIND_WRAPPER(CDomParagraph, m_pPara, IHTMLParaElement)
#undef QHTML_KIND_WRAPPER

BOOL CDomImage::SetSrc(LPCSTR url) { return PutAnsi(m_pImage, &IHTMLImgElement::put_src, url); }

CString CDomImage::GetAlign() const {
  if (!m_pImage) return CString();
  BSTR b = nullptr;
  if (FAILED(m_pImage->get_align(&b))) b = nullptr;
  return PlainProperty(b);
}

CString CDomImage::GetHref() const {
  if (!m_pImage) return CString();
  BSTR b = nullptr;
  if (FAILED(m_pImage->get_href(&b))) {
    SysFreeString(b);
    return CString();
  }
  return PlainProperty(b);
}

BOOL CDomHr::IsShaded() const {
  if (!m_pHr) return FALSE;
  // Starting from VARIANT_FALSE makes a failed read count as shaded.
  VARIANT_BOOL noShade = VARIANT_FALSE;
  m_pHr->get_noShade(&noShade);
  return noShade == VARIANT_FALSE;
}

void CDomHr::SetShaded(BOOL shaded) {
  if (m_pHr) m_pHr->put_noShade(shaded ? VARIANT_FALSE : VARIANT_TRUE);
}

void CDomHr::SetProperty(int index, LPCSTR value) {
  if (!m_pHr || index < PROP_COLOR || index > PROP_WIDTH) return;
  VARIANT v = domref::TextVariant(value);
  if (index == PROP_COLOR)
    m_pHr->put_color(v);
  else if (index == PROP_SIZE)
    m_pHr->put_size(v);
  else
    m_pHr->put_width(v);
  VariantClear(&v);
}

CString CDomHr::GetProperty(int index) const {
  if (!m_pHr || index < PROP_COLOR || index > PROP_WIDTH) return CString();
  VARIANT v;
  HRESULT hr = index == PROP_COLOR ? m_pHr->get_color(&v) : index == PROP_SIZE ? m_pHr->get_size(&v) : m_pHr->get_width(&v);
  // Only a non-empty string counts as a value. Size and width otherwise fall back to their
  // defaults, also when the read fails; colour has no default.
  bool text = SUCCEEDED(hr) && v.vt == VT_BSTR && v.bstrVal && SysStringLen(v.bstrVal) > 0;
  CString out;
  if (index == PROP_SIZE && !text)
    out = "2";
  else if (index == PROP_WIDTH && !text)
    out = "100%";
  else if (SUCCEEDED(hr))
    out = VariantToText(v);
  VariantClear(&v);
  out.MakeUpper();
  return out;
}

namespace {
// The position is the alignment number for both SetAlign and GetAlign, so the entries must keep
// their order.
const char* const kParagraphAligns[] = {"", "left", "right", "center", "justify"};
}

// A number outside 1 to 4 writes an empty alignment, so passing back the -1 that GetAlign gives
// for an unlisted value clears it.
BOOL CDomParagraph::SetAlign(int index) {
  return PutAnsi(m_pPara, &IHTMLParaElement::put_align, index >= 1 && index <= 4 ? kParagraphAligns[index] : "");
}

int CDomParagraph::GetAlign() const {
  if (!m_pPara) return -1;
  BSTR b = nullptr;
  if (FAILED(m_pPara->get_align(&b))) b = nullptr;
  CString align = PlainProperty(b);
  for (int i = 0; i <= 4; ++i)
    if (align.CompareNoCase(kParagraphAligns[i]) == 0) return i;
  return -1;
}
