/*
 * Lets both search panes be created through their run-time classes.
 */
#include "app/views/SearchPaneViews.h"

IMPLEMENT_DYNCREATE(CViewSearchIndex, CKPHtmlView)
IMPLEMENT_DYNCREATE(CViewSearchContent, CKPHtmlView)
