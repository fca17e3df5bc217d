/*
 * Makes the view creatable by runtime class and routes WM_SIZE to OnSize.
 */
#include "app/views/ViewNewSplit.h"

IMPLEMENT_DYNCREATE(CViewNewSplit, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewNewSplit, CViewCutPage)
  ON_WM_SIZE()
END_MESSAGE_MAP()
