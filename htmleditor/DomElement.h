// Value wrappers over the editing component's node and element interfaces. Copies take a
// reference on every pointer, destruction and assignment release them; an empty wrapper (its
// pointer missing) says that nothing was found, and every call on it fails quietly. Texts
// are in the program's code page; markup comes back as entity text (HtmlText.h).
#pragma once

#include "platform/html/MsHtml.h"
#include "platform/platform.h"

class CDomElement;

class CDomNode {
 public:
  CDomNode() = default;
  CDomNode(const CDomNode& other);
  CDomNode& operator=(const CDomNode& other);
  virtual ~CDomNode();
  virtual BOOL IsValid() const { return m_pNode != nullptr; }

  BOOL RemoveNode();  // with its subtree
  BOOL RemoveTag();   // its children take its place
  // The nearest sibling element before / after it; text nodes are skipped.
  CDomElement PreviousElement() const;
  CDomElement NextElement() const;
  CDomElement AppendChild(const CDomElement& child);

  IHTMLDOMNode* m_pNode = nullptr;

 protected:
  void SetNode(IHTMLDOMNode* node);  // takes a reference of its own
};

class CDomElement : public CDomNode {
 public:
  CDomElement() = default;
  explicit CDomElement(IHTMLElement* element);
  CDomElement(const CDomElement& other);
  CDomElement& operator=(const CDomElement& other);
  ~CDomElement() override;
  BOOL IsValid() const override { return m_pElement != nullptr; }

  IHTMLElement* GetElement() const;  // with a reference
  CDomElement GetParent() const;
  // This element or its nearest ancestor of the tag (compared exactly: tags are upper case).
  CDomElement FindParent(LPCSTR tag) const;
  // Climbs while the element's "<TAG>" is in `tagList`; the first element outside it.
  CDomElement ClimbFormatting(LPCSTR tagList) const;
  CString GetTagName() const;
  // The inner markup holds nothing but line ends, blanks and tabs.
  BOOL IsEmpty() const;
  long GetChildCount(IHTMLElementCollection** children) const;
  CString GetAttribute(LPCSTR name) const;
  BOOL SetAttribute(LPCSTR name, LPCSTR value);
  // TRUE only when the attribute was there and is gone.
  BOOL RemoveAttribute(LPCSTR name);
  CString GetInnerText() const;
  CString GetInnerHtml() const;
  CString GetOuterHtml() const;
  // The element's markup without its content: the start tag with its attributes and the
  // end tag, whatever the element holds.
  CString GetTagHtml() const;
  BOOL SetInnerHtml(LPCSTR html);
  // Replaces the element; the wrapper then holds an element out of the document.
  BOOL SetOuterHtml(LPCSTR html);
  // Inside at its start or end, or outside before or after it.
  BOOL InsertHtml(LPCSTR html, BOOL atStart, BOOL inside);
  CDomElement AppendNewChild(LPCSTR tag);

  IHTMLElement* m_pElement = nullptr;
};

// Kind-specific elements: valid as elements whatever they are, valid as their kind only when
// the element answers the kind's interface.
class CDomImage : public CDomElement {
 public:
  CDomImage() = default;
  explicit CDomImage(IHTMLElement* element);
  CDomImage(const CDomImage& other);
  CDomImage& operator=(const CDomImage& other);
  ~CDomImage() override;
  BOOL IsValid() const override { return m_pImage != nullptr; }

  BOOL SetSrc(LPCSTR url);
  CString GetAlign() const;
  CString GetHref() const;  // "" when it cannot be read

  IHTMLImgElement* m_pImage = nullptr;
};

class CDomHr : public CDomElement {
 public:
  enum { PROP_COLOR = 0, PROP_SIZE = 1, PROP_WIDTH = 2 };
  CDomHr() = default;
  explicit CDomHr(IHTMLElement* element);
  CDomHr(const CDomHr& other);
  CDomHr& operator=(const CDomHr& other);
  ~CDomHr() override;
  BOOL IsValid() const override { return m_pHr != nullptr; }

  BOOL IsShaded() const;  // not noShade
  void SetShaded(BOOL shaded);
  void SetProperty(int index, LPCSTR value);
  // Upper case; a rule without size reads "2", without width "100%".
  CString GetProperty(int index) const;

  IHTMLHRElement* m_pHr = nullptr;
};

class CDomParagraph : public CDomElement {
 public:
  // The alignment by index: 0 none, 1 left, 2 right, 3 center, 4 justify (-1: another value).
  CDomParagraph() = default;
  explicit CDomParagraph(IHTMLElement* element);
  CDomParagraph(const CDomParagraph& other);
  CDomParagraph& operator=(const CDomParagraph& other);
  ~CDomParagraph() override;
  BOOL IsValid() const override { return m_pPara != nullptr; }

  BOOL SetAlign(int index);
  int GetAlign() const;

  IHTMLParaElement* m_pPara = nullptr;
};

// A BSTR of a text in the program's code page (null for null); the caller frees it.
BSTR AnsiToBstr(LPCSTR text);
