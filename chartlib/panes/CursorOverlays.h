// The overlays a page lays over itself at the cross-hair cursor: the two cursor labels (the
// time label at the time axis, the value label at the value axis) and the table of the
// values under the cursor. The chart pages' library draws them (charts/intraday,
// charts/panels) and installs their makers at start; a page made without them shows none.
#pragma once

#include "chartlib/objects/KPDrawObj.h"

// A cursor label: a drawable with its text.
class CCursorLabelBase : public CKPDrawObj {
 public:
  explicit CCursorLabelBase(const RECT& rect) : CKPDrawObj(rect) {}

  void SetText(LPCSTR pszText) { m_strText = pszText ? pszText : ""; }
  const CString& GetText() const { return m_strText; }

 protected:
  CString m_strText;
};

// Makes a new cursor label over an empty rectangle.
using CursorLabelMaker = CCursorLabelBase* (*)();
// Makes the value table of a kind for a view, and hands the cursor texts (a CStringArray) to
// a table it made.
using CursorValuesMaker = CKPDrawObj* (*)(int nKind, CViewObject* pView);
using CursorValuesSetter = void (*)(CKPDrawObj* pTable, LPARAM lData);

// The makers the pages made from then on take their labels and tables from.
void SetCursorLabelMaker(CursorLabelMaker pMaker);
void SetCursorValuesMaker(CursorValuesMaker pMaker, CursorValuesSetter pSetter);
