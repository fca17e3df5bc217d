// The floating commentary window's own pieces: its list box that shows the window's colour
// through, its fade in and out (a layered window's opacity) and its resizing. What it shows is
// its page's.
#pragma once

#include <functional>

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

// One pushed commentary item as the window keeps it.
struct CommentItemRecord {
  UINT32 date = 0;  // YYYYMMDD
  UINT32 time = 0;  // HHMMSS
  CString head;     // date and time text
  short cut = 0;    // 1: only the short text came
  CString body;
};

// The commentary list: owner-drawn items over the window's colour; cut items show the hand.
class CCommentListBox : public CFloatListBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT) override {}
  int CompareItem(LPCOMPAREITEMSTRUCT) override { return 0; }
  void DeleteItem(LPDELETEITEMSTRUCT) override {}
  // The item under a client point whose text was cut, or -1.
  int CutItemAt(CPoint point);

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  DECLARE_MESSAGE_MAP()
};

// What the commentary window asks of the page frames: the commentary page (command 28512),
// the commentary settings, a category's name (only while the first connection is open) and
// the info browse dialog over favourites records.
struct FloatWndHooks {
  std::function<void()> openCommentaryPage;
  std::function<void()> openSettings;
  std::function<BOOL(WORD wCategory, CString& strName)> categoryName;
  std::function<void(const BYTE* pRecords, int nCount, int nCurrent)> showInBrowser;
};
FloatWndHooks& GetFloatWndHooks();

class CKPFloatWnd : public CQevBaseDialog {
 public:
  enum : UINT_PTR { TIMER_FADE = 1, TIMER_WATCH = 2 };
  CKPFloatWnd(UINT nTemplate, CWnd* pParent);
  // The commentary window (dialog 465): the owner's pointer is cleared when it goes.
  CKPFloatWnd(UINT nTemplate, CWnd* pParent, CKPFloatWnd** ppOwner);
  ~CKPFloatWnd() override;

  FloatFade m_fade;

  // ---- Commentary ----
  // 0 when "RealtimeInfoOpen" is 0 (unless forced) or the id is among the unwanted ones.
  static int IsCategoryWanted(int nCategory, BOOL bForced);
  // A 0x0A08 push: 1 when kept; 0 when it adds nothing; 1 for other types (not this window's).
  int OnCommentAnswer(const BYTE* pAnswer, int nLength);
  void AddItem(UINT32 date, UINT32 time, short cut, LPCSTR pszShort, LPCSTR pszFull);
  // The full item from the favourites file of the caption, in the browse dialog.
  void OnItemClick(int nItem);
  // The caption button under a client point: 0 commentary page, 1 settings, 2 close, -1.
  int HitTestCaptionButton(CPoint point);
  int GetItemCount() const { return m_pList ? m_pList->GetCount() : 0; }
  const CommentItemRecord* GetItem(int nItem) const;
  CFont* CommentFont();

  CBitmap m_bmpCaption;
  int m_nTimer = -1;
  CPen m_pen;
  CRect m_rcInsets{6, 20, 0, 0};
  CString m_strCaption;
  int m_nFastTimer = 0;
  CCommentListBox* m_pList = nullptr;

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnNcHitTest(CPoint point) override;
  void OnNcLButtonDown(UINT nHitTest, CPoint point) override;
  // Whether the cursor is over the window.
  BOOL IsCursorInside();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  void PlaceCommentWindow();
  CFont m_font;
};
