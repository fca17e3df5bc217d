// CToolBarXP: the tool bar in the flat XP look: buttons as flat boxes with blended highlight
// colours and lifted icons, no text labels; placeholders for embedded controls take no room
// in a vertically docked bar.
#pragma once

#include "controls/bars/ToolBarEx.h"

class CToolBarXP : public CPageToolBar {
 public:
  CToolBarXP() = default;

  BOOL LoadToolBar(UINT nIDResource) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

  BYTE m_nLayoutMode = 0;  // 1: computing a vertically docked layout, 2: any other layout
};
