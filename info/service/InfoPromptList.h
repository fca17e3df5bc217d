// The info express notices (records 0x0906 pushed by the info service): the notice record,
// the ring file PrompList.dat of the notices the user has seen, the dialog that lists them
// ("信息列表") and the opening of a notice's info column in the info browser.
#pragma once

#include <cstddef>
#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "platform/platform.h"

class CDlgDownloadAttachFile;

constexpr WORD INFO_PROMPT_PUSH = 0x0906;

#pragma pack(push, 1)
// The pushed notice, kept whole.
struct InfoPromptRecord {
  WORD m_wType;            // +0: 0x0906
  BYTE m_head[14];         // +2
  INT32 m_lPreselect;      // +16: the row the info browser preselects
  char m_szColumn[67];     // +20: path of the notice's info column; its file title names it
  INT32 m_lDate;           // +87: YYYYMMDD
  INT32 m_lTime;           // +91: HHMMSS
  char m_szTitle[64];      // +95: may hold "[header]" before the text
  BYTE m_middle[124];      // +159
  INT32 m_lRight;          // +283: column right id; 0 none
  BYTE m_tail1[28];        // +287
  INT32 m_lDepartment;     // +315
  BYTE m_tail2[21];        // +319

  CString GetTitle() const;
  CString GetColumnName() const;  // the file title of the column path
};
#pragma pack(pop)
static_assert(sizeof(InfoPromptRecord) == 340, "info prompt record layout");
static_assert(offsetof(InfoPromptRecord, m_lDate) == 87 && offsetof(InfoPromptRecord, m_szTitle) == 95);
static_assert(offsetof(InfoPromptRecord, m_lRight) == 283 && offsetof(InfoPromptRecord, m_lDepartment) == 315);

// TRUE when a push is a complete 0x0906 notice meant for this user: of one of the user's
// departments, and with a column right the user holds (or none needed).
BOOL IsInfoPromptWanted(const InfoPromptRecord& record);

// PrompList.dat in the user's info folder (number 2; null: the login user's); empty without
// a folder.
CString GetPromptListFile(LPCSTR pszUser = nullptr);
// Appends a notice to the ring (made with LISTCOUNT 20 and LIST 0 when missing).
void AppendPromptList(const InfoPromptRecord& record, LPCSTR pszUser = nullptr);
// The kept notices, newest first: LIST-1 down to 0, then (after the ring has wrapped)
// LISTCOUNT-1 down to LIST. Every slot reads into a zeroed record.
std::vector<InfoPromptRecord> ReadPromptList(LPCSTR pszUser = nullptr);
// The row text of a notice in the list.
CString FormatPromptRow(const InfoPromptRecord& record);

// Opens the notice's column in the info browser: the browser is emptied, the column written
// to the section "_系统信息_" of InfoTree.ini and its titles asked for. nBrowseMode >= -2 is
// given to the browser between the two steps (the prompt window's accepted flag).
void OpenInfoPromptItem(const InfoPromptRecord& record, int nBrowseMode = 1);

// Asks for an info column's title list through a "下载..." window; the answer fills the info
// browser. The window, or null when the request cannot be built.
CDlgDownloadAttachFile* ShowColumnDownloadDialog(LPCSTR pszColumn, LPCSTR pszSection, CWnd* pRequester);

class CMekPrompList : public CQevBaseDialog {
 public:
  explicit CMekPrompList(CWnd* pParent = nullptr);
  ~CMekPrompList() override;

  CQevListCtrlBase& GetList() { return m_List; }
  int GetRowCount() const { return m_List.m_hWnd ? m_List.GetItemCount() : 0; }
  // A double click on the row at the list's selection mark.
  void OnPromptDoubleClick();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void FillPromptList();
  afx_msg void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  CQevListCtrlBase m_List;
  CListBox m_UnusedList;
  CImageList m_Images;
  std::vector<InfoPromptRecord*> m_Records;  // row data, owned
};
