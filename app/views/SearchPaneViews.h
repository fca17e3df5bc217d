// The two web panes of the data search page: the index of the search on top, the found
// content below. Both are the program's web view unchanged; only their class names, by which
// the search page creates them, differ.
#pragma once

#include "info/web/KPHtmlView.h"

class CViewSearchIndex : public CKPHtmlView {
  DECLARE_DYNCREATE(CViewSearchIndex)
};

class CViewSearchContent : public CKPHtmlView {
  DECLARE_DYNCREATE(CViewSearchContent)
};
