// The notice windows of the program. The notice window shows a message to the user: a plain
// text in a read-only rich edit that detects links, or a web address or an HTML text in an
// embedded browser (HTML goes through Setting\Notice.cfg). The latest-notice window opens
// Notice.cfg, the HTML of the last notice the server delivered, in a browser of its own.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/periphery/ChatRichEd.h"
#include "platform/platform.h"

class CKPHtmlManView;

// The kinds of content the notice window tells apart.
enum { NOTICE_PLAIN = 0, NOTICE_ADDRESS = 1, NOTICE_HTML = 2 };

// The notice window. Given the address of its owner's pointer it works modeless: closing
// destroys it, and when its window is gone it clears that pointer and deletes itself.
// Without the address, closing ends it as a dialog.
class CDlgPrompt : public CQevBaseDialog {
 public:
  // Makes the window at once (hidden until shown).
  CDlgPrompt(CWnd* pParent, LPCSTR pszText, CDlgPrompt** ppOwner);
  ~CDlgPrompt() override;

  // TRUE when the window exists (the constructor made it).
  virtual BOOL Create();
  // Replaces the content: an address or HTML opens in the browser, anything else shows as
  // plain text (and takes the window back from a browser shown before).
  void SetContent(LPCSTR pszText);
  void SetNoticeText(LPCSTR pszText) { SetContent(pszText); }
  CString GetNoticeText() const { return m_strText; }
  // Showing (code 5 and the other show codes) is refused, answering 0, while there is nothing
  // to show.
  BOOL ShowWindow(int nCmdShow);

  static int ClassifyContent(const CString& strText);
  // The address, size and caption of an address content "address;width;height;caption"
  // (-1 for a missing size).
  static void SplitAddressContent(const CString& strText, CString& strAddress, int& nWidth, int& nHeight,
                                  CString& strCaption);
  static CString GetNoticeFilePath();

  CKPHtmlManView* GetBrowser() const { return m_pBrowser; }
  CChatRichEd& GetTextBox() { return m_TextBox; }

 protected:
  // The window is gone: the owner's pointer is cleared (derived windows that share the
  // pointer with another thread guard it).
  virtual void ClearOwnerPointer();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  void ShowBrowser(const CString& strAddress, int nWidth, int nHeight, const CString& strCaption);
  void ShowPlainText(const CString& strText);
  // Sizes the window to the text box's text as the box lays it out, within the screen.
  void FitToText();
  void DestroyBrowser();
  void Layout();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnTitleChange(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSave();
  afx_msg void OnRequestResize(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  CButton m_SaveButton;
  CChatRichEd m_TextBox;
  CString m_strText;
  CDlgPrompt** m_ppOwner;
  CKPHtmlManView* m_pBrowser = nullptr;
  CWnd* m_pParent;
  int m_nTextHeight = -1;  // what the text box last asked for (EN_REQUESTRESIZE)
};

// The latest notice ("最新公告"): Notice.cfg in a browser without address bar. It deletes
// itself when closed; s_pWindow points to the one shown.
class CDlgHtmlNews : public CQevBaseDialog {
 public:
  explicit CDlgHtmlNews(CWnd* pParent);
  ~CDlgHtmlNews() override;

  CKPHtmlManView* GetBrowser() const { return m_pBrowser; }
  CString GetAddress() const { return m_strAddress; }
  static CDlgHtmlNews* s_pWindow;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

  CKPHtmlManView* m_pBrowser = nullptr;
  CString m_strTitle;
  CString m_strAddress;
};

// The delivered notice: its text becomes Notice.cfg (when given) and the latest-notice window
// opens it, made when missing.
CDlgHtmlNews* ShowLatestNoticeWindow(CWnd* pParent, const char* pText, int nLength);
// Destroys the latest-notice window (shut-down and tests).
void CloseNoticeWindows();
