// The interface objects of the editing component (inside of the component): nodes and
// elements, collections, styles, style sheets and ranges, over the tree of a document.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/html/HtmlEdit.h"

namespace qhtml::edit {

class Doc;

// The document's side that the interface objects call.
class DocAccess {
 public:
  virtual ~DocAccess() = default;
  virtual void AddRefDoc() = 0;
  virtual void ReleaseDoc() = 0;
  virtual IDispatch* DocDispatch() = 0;     // with a reference
  virtual void BeginChange() = 0;           // an undo step starts
  // A change through the object model: one undo step for a run of them with nothing between.
  virtual void BeginObjectChange() = 0;
  virtual void EndChange(dom::Node* block) = 0;
  virtual std::string DocUrl() const = 0;
  virtual dom::Node* DocRoot() = 0;
  virtual void SelectRange(const EditPoint& a, const EditPoint& b) = 0;
  virtual void SelectObject(dom::Node* n) = 0;
  virtual bool ObjectSelected(dom::Node** n) = 0;
  virtual void CurrentRange(EditPoint& a, EditPoint& b) = 0;
  virtual bool PasteAt(EditPoint& a, EditPoint& b, const std::u16string& html) = 0;
  virtual bool LayoutBox(dom::Node* n, RECT& r) = 0;
  // Before `n` leaves the tree: a selection in it or of it moves to where it stood.
  virtual void Removing(dom::Node* n) = 0;
};

// BSTRs and the tree's UTF-16 text.
BSTR MakeBstr(const std::u16string& s);
std::u16string FromBstr(BSTR b);
HRESULT PutBstr(BSTR* p, const std::u16string& s);  // E_POINTER without a place
// A VARIANT as text (numbers written out); "" for what has no text.
std::u16string VariantText(const VARIANT& v);
HRESULT SetVariantText(VARIANT* out, const std::u16string& s);

// The object for a node (the same one while it lives), with a reference.
IHTMLDOMNode* NodeObject(DocAccess* doc, dom::Node* n);
IHTMLElement* ElementObject(DocAccess* doc, dom::Node* n);  // null for other nodes
dom::Node* NodeOf(IUnknown* object);                        // null when not one of ours
IHTMLElementCollection* NewCollection(DocAccess* doc, std::vector<dom::NodeP> items);
IHTMLStyle* InlineStyle(DocAccess* doc, dom::Node* element);
IHTMLStyleSheetsCollection* StyleSheets(DocAccess* doc);
IDispatch* NewTextRange(DocAccess* doc, const EditPoint& a, const EditPoint& b);
IDispatch* NewControlRange(DocAccess* doc, dom::Node* element);
IHTMLSelectionObject* NewSelection(DocAccess* doc);

// Declarations of a style ("color: red; font-size: 12px"), names in lower case.
struct Declarations {
  std::vector<std::pair<std::string, std::u16string>> items;
  void Parse(const std::u16string& text);
  std::u16string Text() const;
  std::u16string Get(const std::string& name) const;
  void Set(const std::string& name, const std::u16string& value);  // "" removes
};

// The rules of a style element's text.
struct CssRule {
  std::u16string selector;  // empty for what is kept as it was (at-rules)
  Declarations decls;
  std::u16string raw;
};
std::vector<CssRule> ParseRules(const std::u16string& css);
std::u16string WriteRules(const std::vector<CssRule>& rules);

}  // namespace qhtml::edit
