// The info express window ("信息速递"): a small top-most window at the bottom right of the
// main window that shows the newest info notice the info service pushed, or a link handed
// to it by the page frame. A click on its text opens the notice's column in the info browser
// (or the link in the active page); its close glyph closes it; its top strip drags it. One
// window in the process: each push replaces it with a fresh one.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "info/service/InfoPromptList.h"
#include "platform/platform.h"

class CDlgAutoInfoPrompt : public CQevBaseDialog {
 public:
  // Creates the window at once and places it.
  CDlgAutoInfoPrompt(CWnd* pParent, CDlgAutoInfoPrompt** ppOwner);
  ~CDlgAutoInfoPrompt() override;

  // Link mode: shows the title and opens the link text on a click. Answers 1.
  int SetPromptTarget(LPCSTR pszTitle, LPCSTR pszLink, CWnd* pAnchor);
  // Top-most, 4 pixels left of and 26 above the anchor's (else the main frame's) corner.
  void PlaceAndShow();

  BOOL IsAccepted() const { return m_bAccepted; }
  BOOL IsLinkMode() const { return m_bLinkMode; }
  const InfoPromptRecord& GetNotice() const { return m_Notice; }
  CString GetPromptTitle() const { return m_strTitle; }
  CString GetLinkText() const { return m_strLink; }
  // The header and body the window draws.
  void GetShownTexts(CString& strHeader, CString& strBody) const;
  CRect GetTextRect() const { return m_rcText; }
  CRect GetCloseRect() const { return m_rcClose; }

  static CDlgAutoInfoPrompt* s_pWindow;
  // Forgets the last accepted title (tests).
  static void ResetLastTitle();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override;
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnPaint();
  afx_msg void OnCloseCommand();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CDlgAutoInfoPrompt** m_ppOwner;
  InfoPromptRecord m_Notice{};
  CRect m_rcClose;
  CRect m_rcText;
  CRect m_rcMark;
  BOOL m_bAccepted = FALSE;
  BOOL m_bLinkMode = FALSE;
  CBitmap m_bmBack, m_bmClose, m_bmIcon2, m_bmIcon1;
  CString m_strTitle;
  CString m_strLink;
  CWnd* m_pAnchor = nullptr;
  CFont m_Font16, m_Font14;
};

// The prompt window: with bCreate an existing one is destroyed first and a new one made;
// without, the existing one or null.
CDlgAutoInfoPrompt* ShowAutoInfoPrompt(CWnd* pParent, BOOL bCreate);
// The page frame's path of a 0x0906 push: a notice that is not for this user leaves the shown
// window alone; a wanted one comes in a fresh window.
void ShowInfoPromptPush(CWnd* pParent, const struct CommNotify* pNotify);
