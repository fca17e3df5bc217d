// The current page style: the style word that page code tests bits of, the style's name (a
// section of windowstyle.ini) and whether windows show their tabs.
#pragma once

#include "platform/base/base.h"

// The settings file of the page styles: the Setting folder followed by "windowstyle.ini".
CString GetWindowStylePath();

class PageStyle {
 public:
  int style = 128;
  CString name;
  BYTE showTabs = 1;  // bit 0: show the tabs; bit 1 is kept as it is when toggling

  CString GetName() const { return name; }
  // Stores the flag (-1 flips bit 0 and keeps bit 1) and writes it under the current style.
  void SetShowTabs(int value);
};
