// The slots of a dock bar as text, for the docking tests of both toolkit areas.
#pragma once

#include <cstdio>
#include <string>

#include "platform/platform.h"

// "|" a row break, "#id" a placeholder, a bar's id otherwise (hex).
inline std::string DockSlotsText(CDockBar* pDock) {
  std::string s;
  char id[16];
  for (int i = 0; i < pDock->m_arrBars.GetSize(); ++i) {
    void* p = pDock->m_arrBars[i];
    if (!p) {
      s += "|";
      continue;
    }
    if (!s.empty() && s.back() != '|') s += " ";
    if (CControlBar::IsPlaceHolder(p))
      snprintf(id, sizeof id, "#%x", unsigned(UINT_PTR(p)));
    else
      snprintf(id, sizeof id, "%x", unsigned(static_cast<CWnd*>(p)->GetDlgCtrlID()));
    s += id;
  }
  return s;
}
