// The menu page view. The least form the view base tells apart (its context menu); the page
// itself comes with the page views.
#pragma once

#include "views/ViewCutPage.h"

class CViewMenuPage : public CViewCutPage {
  DECLARE_DYNCREATE(CViewMenuPage)
 public:
  CViewMenuPage();
  ~CViewMenuPage() override;
};
