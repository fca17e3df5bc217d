// CTkPopupBaseWnd: the base of every toolkit popup (menus and the menu tip). It keeps the
// exclude area and track point that a popup is placed against, runs the opening animation on
// timer 666, paints through DoPaint (or PaintAnimationFrame while it animates) and never takes
// the activation from the window that opened it.
#pragma once

#include "platform/platform.h"
#include "toolkit/menus/popup/TkPopupShadow.h"

class CTkPopupBaseWnd;

// Animation kinds.
enum {
  TKANIM_CONTENT_EXPAND = -2,
  TKANIM_CONTENT_DISPLAY = -1,
  TKANIM_NONE = 0,
  TKANIM_RANDOM = 1,
  TKANIM_SLIDE_DIAGONAL = 2,
  TKANIM_SLIDE_DOWN = 3,
  TKANIM_FADE = 4,
  TKANIM_GROW = 5,
  TKANIM_UNROLL = 6,
  TKANIM_NOISE = 7,
  TKANIM_BOXES = 8,
  TKANIM_CIRCLES = 9,
  TKANIM_HOLES = 10,
};

#define TKPOPUP_TIMER_ANIMATION 666
// The animation's timer interval: one step each.
constexpr UINT kAnimationTickMs = 30;
#define TKPOPUP_TIMER_SHOW_TIP 669

// Draws the exclude-area part of a popup combined with it: (cookie, dc, popup, exclude
// rectangle in client coordinates, combined edge).
typedef void (*TkCombinePainter)(LPARAM cookie, CDC& dc, CTkPopupBaseWnd& popup, const CRect& rcExclude,
                                 int nEdge);

// Process-wide settings of the popups, read by the toolkit and never changed by it.
struct TkPopupSettings {
  int nDefaultAnimation = TKANIM_FADE;
  bool bMenuShadows = true;
};
TkPopupSettings& TkPopupGlobalSettings();

class CTkPopupBaseWnd : public CWnd {
  DECLARE_DYNCREATE(CTkPopupBaseWnd)
 public:
  CTkPopupBaseWnd();
  ~CTkPopupBaseWnd() override;

  // Destroys the window only while the handle is one; a dead handle reports success.
  BOOL DestroyWindow() override;

  virtual CObject* GetCombineOwner() const;
  virtual bool IsOpenedFromParentItem() const { return false; }
  virtual bool IsDisplayOnly() const { return false; }
  virtual void InitAnimationType();
  virtual void StartAnimation();
  // Sees the animation type before it is checked; may change it.
  virtual void OnQueryAnimationType(int& /*nType*/) {}
  virtual void OnAnimationFinished() {}
  virtual bool IsShadowEnabled() const;
  virtual int GetShadowSize() const;
  virtual void PaintAnimationFrame(CDC& dc);
  // Paints the whole popup.
  virtual void DoPaint(CDC& /*dc*/, bool /*bUseBackBuffer*/) {}
  virtual CRect GetContentArea() const;
  virtual bool IsContextHelpMode() const { return false; }

  // One step of the opening animation (what timer 666 does).
  void AnimationStep();
  // The steps whose time has come but whose timer message has not been taken yet: a busy
  // thread reads input before its timer messages, and input is judged against the popup as
  // its animation has it by now, not as a late timer left it.
  void CatchUpAnimation();
  // Ends the animation at once, as its last step does: the popup shows its content.
  void FinishAnimation();
  bool IsAnimationFinished() const { return (m_nState & 1) != 0; }

  CRect m_rcExclude;
  CPoint m_ptTrack{0, 0};
  BYTE m_nPlacement = 0;  // bit 0: an exclude area was given; bit 1: combined with it
  LPARAM m_nCombineCookie = 0;
  TkCombinePainter m_pfnCombinePainter = nullptr;
  BYTE m_bCookieIsOwner = 0;
  int m_nAnimation = TKANIM_FADE;
  int m_nEndSound = 0;
  DWORD* m_pSnapshotBits = nullptr;
  DWORD* m_pContentBits = nullptr;
  DWORD* m_pWorkBits = nullptr;
  int m_nPercent = 0;
  int m_nPrevPercent = 0;
  BYTE m_nState = 0;  // bit 0: the animation has finished
  DWORD m_dwAnimationTick = 0;  // the timer clock at the animation's start or its last step
  int m_nContentWidth = 1;
  int m_nContentHeight = 1;
  CBitmap m_bmpSnapshot, m_bmpContent, m_bmpWork;
  CTkPopupShadow m_shadow;         // the popup's own
  CTkPopupShadow m_shadowExclude;  // round the exclude area the popup is combined with

 protected:
  void FreeAnimationBitmaps();
  // Whether the popup with its shadow lies where the screen beneath it is known: always
  // headless; on a display only over the program's own windows.
  bool IsOverVisibleScreen() const;
  // The screen under the popup and the popup drawn once, as 32-bit bitmaps of the client size;
  // the work bitmap starts as the screen, so that pixels not yet turned show what lies beneath.
  bool PrepareAnimationBitmaps(CDC& dc);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnNcPaint();
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};
