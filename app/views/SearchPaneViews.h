// The two panes of the data search page: the index of the search on top, the found
// content below. Least forms until the search views come.
#pragma once

#include "views/ViewCutPage.h"

class CViewSearchIndex : public CViewCutPage {
  DECLARE_DYNCREATE(CViewSearchIndex)
};

class CViewSearchContent : public CViewCutPage {
  DECLARE_DYNCREATE(CViewSearchContent)
};
