// The info-index dialog: web pages in an embedded web view under a strip of tabs. Each tab
// says where its page comes from (an HTML resource of the program, an address, or an index
// page fetched from the info service). As the owner of its view it carries out the express
// and add-user commands of its pages, and it stores the files the server sends back for them.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevDrawTabCtrl.h"
#include "info/web/KPHtmlView.h"

class CKPHtmlDlg;

// Where a tab's page comes from.
enum : WORD {
  HTMLTAB_INDEX = 0x10,     // (without 0x40) an info-index page fetched through an index download
  HTMLTAB_NOT_URL = 0x40,   // the page is not an address
  HTMLTAB_RESOURCE = 0x100  // with 0x40: an HTML resource whose number is the value
};

struct HtmlTabItem {
  WORD wFlags = 0;
  CString strText;   // the tab's caption
  CString strValue;  // an address, or a resource number as decimal text
  // Opens the tab's page in the dialog's view (the address given, or the tab's own); 0.
  int OpenTab(CKPHtmlDlg* pDialog, LPCSTR pszAddress) const;
};

#pragma pack(push, 1)
// The index-download record that an index tab's address carries in letter form.
struct IndexDownloadRequest {
  WORD wType;            // 8
  BYTE bySequence;       // the web commands' counter, advanced first
  BYTE reserved[13];
  char szAddress[260];   // the tab's value, cut to 260 characters
};
#pragma pack(pop)
static_assert(sizeof(IndexDownloadRequest) == 276);
IndexDownloadRequest BuildIndexDownloadRequest(LPCSTR pszAddress);
// The address of an index tab: the info site's "info/Info.dll?" (with a page frame), then
// "QevDownIndexCommand", the sequence value as one character, "&" and the marked letters.
CString BuildIndexDownloadAddress(LPCSTR pszValue, BOOL bWithSite);

// The notice of "QEV_DOWNLOADDATA_Other_MSG": kind 0x400 at 16, the answer's length at 24
// (which bounds the entries read) and the answer at 32.
struct DownloadOtherNotice {
  BYTE reserved[16];
  INT32 nKind;
  INT32 reserved2;
  INT32 nLength;
  INT32 reserved3;
  const BYTE* pAnswer;
};
static_assert(offsetof(DownloadOtherNotice, pAnswer) == 32);

// One file of an answer: a 260-byte name, the data length at 260, the data at 264 and one
// byte more; the next entry follows 265 + n bytes on.
struct AnswerFileEntry {
  CString strName;
  const BYTE* pData = nullptr;
  int nLength = 0;
};
// The entries of an answer (count at 16, entries from 20); FALSE, with the entries read so
// far, when an entry reaches beyond the answer or the count is negative.
BOOL ReadAnswerFileEntries(const BYTE* pAnswer, int nLength, std::vector<AnswerFileEntry>& entries);
// Writes the data to the folder under the entry's name made safe (no folder parts; "." and
// ".." count as unusable) and unique there; the saved path, empty when it cannot be written.
CString SaveAnswerFile(LPCSTR pszFolder, const AnswerFileEntry& entry);

// How the dialog shows a message box (replaceable for the tests).
using HtmlDlgMessageFn = std::function<void(CWnd* pOwner, LPCSTR pszText)>;
HtmlDlgMessageFn& HtmlDlgMessageBox();

class CKPHtmlDlg : public CQevBaseDialog, public CKPHtmlOwner {
  DECLARE_DYNAMIC(CKPHtmlDlg)
 public:
  explicit CKPHtmlDlg(CWnd* pParent = nullptr);
  ~CKPHtmlDlg() override;

  // The one dialog, null while there is none.
  static CKPHtmlDlg*& Instance();

  BOOL OnInitDialog() override;
  void OpenCurrentTab();
  void Navigate(LPCSTR pszAddress);
  CKPHtmlView* GetView() const { return m_pView; }
  // The page area below the tabs, in client coordinates.
  CRect GetPageArea();

  CWnd* GetOwnerWnd() override { return this; }
  void RunExpressCommand(LPCSTR pszArgument) override;
  // The form's checks come first: a refused form is told in a message box and sends nothing.
  void RunAddUserCommand(LPCSTR pszArgument) override;
  // An answer's files: 0 unless the notice is of kind 0x400 with an answer.
  LRESULT OnDownloadOther(WPARAM wParam, LPARAM lParam);

  class CTabStrip : public CQevDrawTabCtrl {
   public:
    void OnSelChange(NMHDR* pNMHDR, LRESULT* pResult) override;
  };
  CTabStrip m_Tabs;
  std::vector<CString> m_SavedFiles;  // the paths of the last answer's files

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CKPHtmlView* m_pView = nullptr;
  std::vector<HtmlTabItem*> m_TabItems;  // owned
  CSize m_LastSize;
};

// Shows the dialog (created modeless under the main window on first use) with the show
// command; the dialog, null when it cannot be created.
CKPHtmlDlg* ShowHtmlDialog(int nCmdShow);
