// The floating commentary window's own pieces: its list box that shows the window's colour
// through, its fade in and out (a layered window's opacity) and its resizing. What it shows is
// its page's.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

// The list box paints no background of its own: the window's colour shows through.
class CFloatListBox : public CListBox {
 public:
  static constexpr COLORREF kBackColor = RGB(92, 138, 229);

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};

// The opacity of the floating window, one timer tick at a time: it fades in to 255 and holds a
// while, then stays opaque under the cursor and fades out away from it.
struct FloatFade {
  int nAlpha = 0;
  int nHold = 0;
  BOOL bFadingIn = TRUE;
  // FALSE once the window has faded out (the timer stops).
  BOOL Step(BOOL bCursorInside);
};

class CKPFloatWnd : public CQevBaseDialog {
 public:
  enum : UINT_PTR { TIMER_FADE = 1, TIMER_WATCH = 2 };
  CKPFloatWnd(UINT nTemplate, CWnd* pParent);

  FloatFade m_fade;

 protected:
  BOOL OnInitDialog() override;
  // Whether the cursor is over the window.
  BOOL IsCursorInside();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
