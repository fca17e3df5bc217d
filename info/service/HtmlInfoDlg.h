// The HTML pane of the title bar and the info-tree bar: one web page in an embedded web view
// whose links become terminal commands (info columns, page files, addresses for the info view,
// web addresses for the desktop, main-frame commands). While the page loads the pane shows a
// background picture with "数据装载中...".
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "info/web/KPHtmlView.h"

// "%username%" and "%password%" replaced by the logged-in user's name and password.
CString ExpandAddress(LPCSTR pszText);
// After trimming, the text starts with "http://" or "www.".
BOOL IsWebAddress(LPCSTR pszText);
// The program folder's "Face\<n>\".
CString GetFaceFolder(int n);
// The face folder's "images\<name>".
CString GetFaceImagePath(LPCSTR pszName, int n);
// The picture of the face folder stretched into the rectangle; FALSE when it cannot be read.
BOOL DrawFaceImage(CDC* pDC, const CRect& rect, LPCSTR pszName, int n);

// The fields of a link text, split at "&"; a text of exactly two fields has its second one
// decoded from hexadecimal (two digits a byte, a last single digit a byte of its own) and is
// split again with it.
std::vector<CString> SplitInfoLinkText(LPCSTR pszText);
// Hands a web address (http or https) to the desktop; anything else is refused with an error
// line, so that a page cannot have the desktop run a command or open a local file.
BOOL OpenLinkInShell(LPCSTR pszAddress);
// The hexadecimal digits as bytes; other characters count as 0.
CString DecodeLinkHexField(LPCSTR pszHex);

class CHtmlInfoDlg : public CQevBaseDialog, public CKPHtmlOwner {
  DECLARE_DYNAMIC(CHtmlInfoDlg)
 public:
  // Created modeless and shown at once. ppOwnerSlot: the creator's variable that holds the
  // dialog, cleared when it goes.
  CHtmlInfoDlg(CWnd* pParent, CHtmlInfoDlg** ppOwnerSlot, LPCSTR pszAddress);

  // A web address expanded, a file named by its full path as it stands, any other text taken
  // relative to face folder 1; the view goes there at once.
  void SetAddress(LPCSTR pszAddress);
  // Carries out a link text; 1 when it was a command that the dialog handled.
  int RunLinkText(LPCSTR pszText);

  // The view offers its navigations here; the pane has no express or add-user commands.
  CWnd* GetOwnerWnd() override { return this; }
  void RunExpressCommand(LPCSTR) override {}
  void RunAddUserCommand(LPCSTR) override {}

  CString GetAddress() const { return m_strAddress; }
  CKPHtmlView* GetView() const { return m_pView; }
  BOOL IsLoaded() const { return m_nLoaded != 0; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void PostNcDestroy() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnClickUrl(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void RunToolbarCommand(int nCommand);
  void OpenInfoColumn(const std::vector<CString>& fields);

  CKPHtmlView* m_pView = nullptr;
  CHtmlInfoDlg** m_ppOwnerSlot;
  CString m_strAddress;
  int m_nLoaded = 0;
};
