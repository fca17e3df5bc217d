#include "app/views/SearchPaneViews.h"

IMPLEMENT_DYNCREATE(CViewSearchIndex, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewSearchContent, CViewCutPage)
