/*
 * Registers the menu page view with MFC for creation by runtime class.
 */
#include "app/views/ViewMenuPage.h"

IMPLEMENT_DYNCREATE(CViewMenuPage, CViewCutPage)

CViewMenuPage::CViewMenuPage() = default;

CViewMenuPage::~CViewMenuPage() = default;
