// What the toolkit's bar and docking tests share: bars made in a test frame, and the slots of a
// dock bar as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "toolkit/bars/controlbar/TkControlBar.h"

// Makes the bar in the frame (fixed-size, captioned at its side, as tool bars make themselves) so
// that it may dock anywhere, and keeps it in `bars` for the test to delete.
inline void CreateTestBar(CTkControlBar* pBar, CFrameWnd* frame, std::vector<CTkControlBar*>& bars, UINT nID,
                          LPCSTR text, bool bFixed) {
  bars.push_back(pBar);
  if (bFixed) {
    pBar->m_nBarFlags |= CTkControlBar::barFixedSize;
    pBar->m_nBarFlags &= BYTE(~CTkControlBar::barCaptionOnTop);
  }
  EXPECT_TRUE(pBar->Create(text, frame, nID));
  pBar->EnableDocking(CBRS_ALIGN_ANY);
}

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
