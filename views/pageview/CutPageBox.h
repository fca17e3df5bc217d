// The small data box of a page: a narrow window that shows, as label and value rows, the
// values of the chart point under the cursor or the quote of a security. A page view that
// keeps its own box makes it a child window of the view; otherwise the page frame keeps one
// popup box for its page. The box collapses to a small square by a click on its corner
// glyph, is dragged by its body, and gives keys and characters to the page.
#pragma once

#include "platform/platform.h"

class CQevButton;
class StockRecord;

// Layout and state bits of the box.
enum : DWORD {
  BOXLAYOUT_INDEX = 0x01,     // 8 lines
  BOXLAYOUT_TEN = 0x02,       // 10 lines
  BOXLAYOUT_KLINE = 0x04,     // 18 lines
  BOXLAYOUT_NET_VALUE = 0x10,  // the last label reads "净值" instead of "利息"
  BOXLAYOUT_TWENTY = 0x30,    // 20 lines (either bit)
  BOXLAYOUT_FUTURES = 0x40,   // 8 lines, third label "跳动量"
  BOXLAYOUT_KLINE_LABELS = 0x34,
  BOXLAYOUT_MASK = 0x77,
  BOXSTATE_FIXED = 0x100,     // fixed display is on
  BOXSTATE_COLLAPSED = 0x200,
  BOXSTATE_MASK = 0xFF00,
};

class CCutPageBox : public CWnd {
  DECLARE_DYNCREATE(CCutPageBox)
 public:
  // A popup box without a parent.
  CCutPageBox();
  // A child box of a page view (bChild), else a popup box.
  CCutPageBox(CWnd* pParent, BOOL bChild);
  ~CCutPageBox() override;

  // ---- Own virtual operations, in slot order ----
  // The label and value rows of the panel.
  virtual void DrawPanel(CDC* pDC, const CRect& rcPanel, int nFirstRow, int nRows);
  // Shows texts (with no texts: hides the box); the record is copied when given.
  virtual void SetData(const CStringArray* pTexts, const StockRecord* pRecord, DWORD dwFlags, CWnd* pOwner,
                       LPARAM lExtra);
  // Creates the box hidden beside the parent's area, 71 pixels wide, with the owner as its
  // parent window (the desktop when none).
  virtual BOOL Create(CWnd* pOwner, CWnd* pParent, LPCSTR lpszWindowName);

  // A new layout (bits of 0x77) keeping the state bits; the height follows the line count
  // when the box has a parent view.
  void SetLayout(DWORD dwFlags, CWnd* pOwner);
  // Measures the texts (never narrower than a date) and resizes the box to them.
  void SizeToContent(BOOL bKeepHidden);
  void ShowBox(BOOL bShow);

  DWORD GetFlags() const { return m_nFlags; }
  const CStringArray& GetTexts() const { return m_texts; }
  const StockRecord* GetRecord() const { return m_pRecord; }
  BOOL IsChildBox() const { return m_bChild; }
  int GetLineHeight() const { return m_nLineHeight; }

  // The line count of a layout for SetLayout and for SizeToContent.
  static int LayoutLines(DWORD dwFlags);
  static int ContentLines(DWORD dwFlags);
  // The two parts of a K-line time value ("1231", "9999"), or FALSE for a full date.
  static BOOL SplitKLineTime(LPCSTR pszText, CString& strDay, CString& strTime);

 protected:
  void Paint(CDC* pDC);
  void RegisterBoxClass(BOOL bWithParent);
  // The 16 x 16 corner square at the top right of the client area.
  CRect CornerRect() const;
  void ToggleCollapsed();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPinButton();
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMoving(UINT nSide, LPRECT lpRect);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void GiveKeyAway(UINT message, UINT nChar, BOOL bActivatePage);
  void OnButtonDown(UINT message, UINT nFlags, CPoint point);

 public:
  // ---- Members, in order ----
  CBrush* m_pBackBrush = nullptr;   // background brush of the window class (owned)
  CQevButton* m_pPinButton = nullptr;  // the fixed-display button (owned), hidden
  CRect m_rcPinButton;
  CStringArray m_texts;             // one text per value row
  DWORD m_nFlags = 0;
  BYTE m_bShown = 0;                // last visibility applied by ShowBox
  CWnd* m_pOwnerWnd = nullptr;
  CWnd* m_pParentView = nullptr;    // the hosting page view of a child box
  StockRecord* m_pRecord = nullptr;  // owned copy
  int m_nTextWidth = 0;
  int m_nLineHeight = 0;
  CRect m_rcExpanded;               // the box before it was collapsed
  BYTE m_bChild = 0;
};
