// The paragraphs of the selection, as the paragraph command gathers them.
#pragma once

#include "htmleditor/DomElement.h"

// Element references gathered for one command; each holds a reference, released when the list
// goes.
class CDomElementList {
 public:
  CDomElementList() = default;
  CDomElementList(const CDomElementList&) = delete;
  CDomElementList& operator=(const CDomElementList&) = delete;
  ~CDomElementList();

  void Add(const CDomElement& element);  // an empty element is not added
  int GetSize() const { return int(m_Elements.GetSize()); }
  CDomElement GetAt(int index) const;

 private:
  CArray<IHTMLElement*, IHTMLElement*> m_Elements;
};
