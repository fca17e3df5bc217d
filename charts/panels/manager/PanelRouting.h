// How a page view hands an answer to its chart objects, in one pass over its object list:
// every listed object gets the packet through its update hook and its data handler, except
// the tables and panes of the right-hand column, which get it once through the column's
// manager (the manager offers it to its current sub-pane, which offers it to each of its
// tables).
#pragma once

#include "platform/base/base.h"

class CViewObject;
struct CommNotify;

void OfferAnswerToObjects(CViewObject* pView, WPARAM wValue, LPARAM lRecord);
// The same for a notice alone (update hook value 0).
inline void OfferAnswerToObjects(CViewObject* pView, const CommNotify* pNotice) {
  OfferAnswerToObjects(pView, 0, reinterpret_cast<LPARAM>(pNotice));
}

// A display command of the right-hand column (40000-40041): the column's manager switches its
// sub-pane; nothing when the view has no column.
void SwitchPanelCommand(CViewObject* pView, UINT nCommand);
