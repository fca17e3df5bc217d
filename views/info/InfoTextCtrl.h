// The plain-text pane of the info view: a read-only rich-text view that shows info texts in
// the info colours, receives the info server's answers for its view, scrolls itself on a
// timer, keeps its print margins in the profile and offers the text menu.
#pragma once

#include "platform/platform.h"

class CViewInfo;

// The info colours and font of the display settings.
enum : short { INFO_BACK_COLOUR = 83, INFO_TEXT_COLOUR = 84, INFO_FONT = 2009 };
COLORREF GetInfoPublicColour(short nId, COLORREF crDefault);

// What the info view tells its text pane (wParam of WM_INFOTEXT_NOTE).
constexpr UINT WM_INFOTEXT_NOTE = WM_USER + 10003;
enum : WPARAM { INFOTEXT_CLEAR = 11027, INFOTEXT_STOCK_KEY = 11028 };

// Commands of the text menu.
enum : UINT {
  ID_INFOTEXT_FULL_SCREEN = 29996,
  ID_INFOTEXT_BACK = 30009,
  ID_INFOTEXT_SELECT_ALL = 32789,
  ID_INFOTEXT_COPY = 32790,
  ID_INFOTEXT_TEXT_COLOUR = 32791,
  ID_INFOTEXT_BACK_COLOUR = 32792,
  ID_INFOTEXT_SCROLL_STOP = 32793,
  ID_INFOTEXT_LINE_UP = 32794,
  ID_INFOTEXT_LINE_DOWN = 32795,
  ID_INFOTEXT_PAGE_UP = 32798,
  ID_INFOTEXT_PAGE_DOWN = 32799,
  ID_INFOTEXT_MEMO = 10019,
};

// A rich-text view whose mouse activation never makes it the frame's active view.
class CRichEditViewExt : public CRichEditView {
  DECLARE_DYNCREATE(CRichEditViewExt)
 protected:
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};

class CInfoTextCtrl : public CRichEditView {
  DECLARE_DYNCREATE(CInfoTextCtrl)
 public:
  CInfoTextCtrl();
  ~CInfoTextCtrl() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The text with the caret at its start.
  void SetInfoText(LPCSTR pszText);
  CString GetInfoText() const;
  // The info colours: from the profile's F10 colours on an F10 page (28491), else the public
  // info colours; black on white while printing.
  void ApplyTextColour();
  void ApplyBackColour();
  void SetPrintColours(BOOL bPrinting);
  // Automatic scrolling by a step of lines per tick (0 stops it).
  void StartAutoScroll(int nStep);
  int GetScrollStep() const { return m_nScrollStep; }
  // One tick of the automatic scrolling (the timer's work).
  void ScrollTick();
  // Lines of a page for the page steps.
  int PageLines();
  // The end of the text is in the window.
  BOOL IsEndReached();
  // The view the pane belongs to, or null.
  CViewInfo* GetInfoView() const;
  // The answer handling of "QEV Comm Data" (public for the view and the tests).
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  // The 30009 "返回": closes a hosting dialog, else Escape goes to the parent.
  void GoBack();

  CRect m_rcMargins;
  CString m_strTabText;
  int m_nScrollStep = 0;
  BOOL m_bPrintColours = FALSE;

 protected:
  COLORREF TextColour() const;
  COLORREF BackColour() const;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnNote(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommDataMsg(WPARAM wParam, LPARAM lParam) { return OnCommData(wParam, lParam); }
  afx_msg void OnTextCommand(UINT nID);
  afx_msg void OnScrollCommand(UINT nID);
  afx_msg void OnFrameCommand(UINT nID);
  afx_msg void OnTextCommand10019();
  afx_msg void OnFullScreen();
  DECLARE_MESSAGE_MAP()
};

// The margins' profile place.
#define INFOTEXT_MARGIN_SECTION "\xD0\xC5\xCF\xA2\xE4\xAF\xC0\xC0-\xC9\xE8\xD6\xC3"  // 信息浏览-设置
#define INFOTEXT_MARGIN_KEY "szPageMargin"
