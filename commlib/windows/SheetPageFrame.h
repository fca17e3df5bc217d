// The frame around the pages of a tree sheet: an optional caption band at the top with the
// current page's title and icon, and a message drawn in the page area when no page shows.
// CSheetPageFrame holds the state and the plain drawing; CThemedPageFrame is its window,
// which takes the visual style's tab pane when one is active.
#pragma once

#include "platform/platform.h"

class CSheetPageFrame {
 public:
  CSheetPageFrame() = default;
  virtual ~CSheetPageFrame() = default;
  CSheetPageFrame(const CSheetPageFrame&) = delete;
  CSheetPageFrame& operator=(const CSheetPageFrame&) = delete;

  virtual BOOL CreateFrameWindow(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) = 0;
  virtual CWnd* FrameWindow() = 0;
  virtual void SetCaptionShown(BOOL bShown);
  virtual void SetCaptionBandHeight(int nHeight);
  virtual void SetCaptionText(LPCSTR lpszText, HICON hIcon);
  virtual void SetMessageText(LPCSTR lpszText);
  virtual void SetMessageFormat(UINT nFormat);
  virtual void PaintFrame(CDC* pDC);
  virtual CRect MessageRect();
  virtual void PaintMessage(CDC* pDC, const CRect& rect, LPCSTR lpszText, UINT nFormat);
  virtual CRect CaptionRect();
  virtual void PaintCaption(CDC* pDC, const CRect& rect, LPCSTR lpszText, HICON hIcon);

  BOOL IsCaptionShown() const { return m_bCaptionShown; }
  int GetCaptionBandHeight() const { return m_nCaptionBandHeight; }
  const CString& GetCaptionText() const { return m_strCaptionText; }
  const CString& GetMessageText() const { return m_strMessageText; }

 protected:
  // The caption or message area is painted again, when the window exists.
  void InvalidateArea(const CRect& rect, BOOL bErase);

  BOOL m_bCaptionShown = FALSE;
  int m_nCaptionBandHeight = 0;
  CString m_strCaptionText;
  HICON m_hCaptionIcon = nullptr;  // not owned
  CString m_strMessageText;
  UINT m_nMessageFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
};

class CThemedPageFrame : public CWnd, public CSheetPageFrame {
 public:
  CThemedPageFrame() = default;
  ~CThemedPageFrame() override;

  BOOL CreateFrameWindow(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
  CWnd* FrameWindow() override { return this; }
  void SetCaptionText(LPCSTR lpszText, HICON hIcon) override;
  CRect MessageRect() override;
  CRect CaptionRect() override;
  void PaintCaption(CDC* pDC, const CRect& rect, LPCSTR lpszText, HICON hIcon) override;

  // The caption's icon as one image (none when the caption has no icon).
  CImageList m_captionImages;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  // The tab pane's content rectangle when a visual style is on and its data opens.
  bool ThemedPaneRect(CRect& rect);
};

// Fills a rectangle column by column from one colour at the left to another at the right.
void FillGradientColumns(CDC* pDC, const CRect& rect, COLORREF crLeft, COLORREF crRight);
