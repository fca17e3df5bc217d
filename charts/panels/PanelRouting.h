// How a page view hands an answer to its chart objects: every listed object gets it through
// its data handler, except the tables and panes of the right-hand column, which get it once
// through the column's manager (the manager offers it to its current sub-pane, which offers
// it to each of its tables).
#pragma once

class CViewObject;
struct CommNotify;

void OfferAnswerToObjects(CViewObject* pView, const CommNotify* pNotice);
