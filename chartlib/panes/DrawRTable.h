// The quote-table object that a pane container shows as its tip: a small table of the
// current values under the cursor. Here it keeps its kind and the last data handed to it;
// the right-hand panels fill in the drawing.
#pragma once

#include "chartlib/objects/KPDrawObj.h"

class CDrawRTable : public CKPDrawObj {
  DECLARE_SERIAL(CDrawRTable)

 public:
  CDrawRTable() = default;
  explicit CDrawRTable(const RECT& rect) : CKPDrawObj(rect) {}

  // Takes the table kind and the view it is shown in.
  virtual void Init(int nKind, CViewObject* pView);
  // Takes the values to show and asks the view to redraw the table.
  virtual void SetData(LPARAM lData);

  int GetKind() const { return m_nKind; }
  LPARAM GetData() const { return m_lData; }

 private:
  int m_nKind = 0;
  LPARAM m_lData = 0;
};
