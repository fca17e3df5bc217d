/*
 * Makes a view the table's owner and lists the table there as an object.
 */
#include "platform/platform.h"
#include "charts/panels/quotes/DrawRBasicInfo.h"

#include "chartlib/views/ViewObject.h"

IMPLEMENT_DYNCREATE(CDrawRBasicInfo, CDrawRTable)

int CDrawRBasicInfo::AttachToView(CViewObject* pView, LPARAM) {
  if (!pView) return 0;
  SetOwner(pView);
  pView->AddObject(this);
  return 1;
}
