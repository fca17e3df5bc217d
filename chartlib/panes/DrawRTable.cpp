/*
 * Keeps a table's kind, owner view and data value, redrawing it when the data is set.
 */
#include "platform/platform.h"
#include "chartlib/panes/DrawRTable.h"

#include "chartlib/views/ViewObject.h"

IMPLEMENT_SERIAL(CDrawRTable, CKPDrawObj, 0)

void CDrawRTable::Init(int nKind, CViewObject* pView) {
  m_nKind = nKind;
  SetOwner(pView);
}

void CDrawRTable::SetData(LPARAM lData) {
  m_lData = lData;
  RedrawOn(m_pView);
}
