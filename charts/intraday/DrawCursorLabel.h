// The small boxed text beside a chart page's cross-hair cursor: the time label at the time
// axis and the value label at the value axis. With the delayed-tip style the same label
// shows only when the mouse rests for 400 ms and hides again after three seconds.
#pragma once

#include "chartlib/panes/CursorOverlays.h"

// Style bits the label reads.
enum : DWORD {
  LABELSTYLE_RIGHT_ALIGNED = 0x2,  // with LABELSTYLE_TIME: the text ends at the right edge
  LABELSTYLE_DELAYED_TIP = 0x1000,
  LABELSTYLE_TIME = 0x2000,
  LABELSTYLE_VALUE = 0x4000,
};

class CDrawCursorLabel : public CCursorLabelBase {
 public:
  explicit CDrawCursorLabel(const RECT& rect);
  ~CDrawCursorLabel() override;

  // With a view: places the label there (1); without: erases its current place (0).
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  void Draw(CDC* pDC, int nFlags) override;

  POINT GetRememberedPoint() const { return m_ptMouse; }

  // The timer procedures of the delayed tip; the timer id names the label.
  static void CALLBACK ShowTimerProc(HWND hWnd, UINT nMessage, UINT_PTR nId, DWORD dwTime);
  static void CALLBACK HideTimerProc(HWND hWnd, UINT nMessage, UINT_PTR nId, DWORD dwTime);

 private:
  // The label a timer id names; null once the label is gone.
  static CDrawCursorLabel* FromTimerId(UINT_PTR nId);
  UINT_PTR TimerId() const { return (UINT_PTR)GetId(); }

  POINT m_ptMouse{0, 0};
  HWND m_hTimerWnd = nullptr;  // the window that holds the label's timers
};

// Makes every chart page made afterwards take these labels as its cursor labels.
void InstallCursorLabels();
