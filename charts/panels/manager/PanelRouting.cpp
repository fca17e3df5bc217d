#include "platform/platform.h"
#include "charts/panels/manager/PanelRouting.h"

#include "chartlib/objects/KPBase.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/manager/CutRMainManager.h"

void OfferAnswerToObjects(CViewObject* pView, WPARAM wValue, LPARAM lRecord) {
  const auto* pNotice = reinterpret_cast<const CommNotify*>(lRecord);
  if (!pView) return;
  CPtrList* pList = pView->GetObjectList();
  if (!pList) return;
  CKPBase* pColumn = pView->GetIntradayManager();
  // A receiver may change the object list (a page re-attaching its figures): the objects
  // listed when the notification arrived are offered it, as long as they are still listed.
  CPtrArray objects;
  for (POSITION pos = pList->GetHeadPosition(); pos;) objects.Add(pList->GetNext(pos));
  BOOL bColumnShown = FALSE;
  for (INT_PTR i = 0; i < objects.GetSize(); ++i) {
    auto* pObject = static_cast<CKPBase*>(objects[i]);
    if (!pObject || !pList->Find(pObject)) continue;
    CKPBase* pTop = pObject;
    while (pTop->GetParent()) pTop = pTop->GetParent();
    if (pColumn && pTop == pColumn) {
      bColumnShown = TRUE;
      continue;
    }
    pObject->UpdateData(pView, wValue, lRecord);
    if (!pNotice) continue;
    pObject->OnAnswer(pNotice, pView);
    pObject->OnInfoMarksData(pNotice);
  }
  if (bColumnShown && pNotice) pColumn->OnAnswer(pNotice, pView);
}

void SwitchPanelCommand(CViewObject* pView, UINT nCommand) {
  if (auto* pManager = dynamic_cast<CCutRMainManager*>(pView ? pView->GetIntradayManager() : nullptr))
    pManager->SwitchSubPane((int)nCommand);
}
