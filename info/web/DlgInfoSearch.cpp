/*
 * Searches the locally stored info lists on a detached worker thread and hands the hits to the
 * info tree, the page frame's menus and the info browser. StartSearch checks the input on the
 * dialog's thread, fixes the result path and starts the worker, which walks two ini files and
 * calls SearchInfoFiles for the lists they name. The worker then sends a message that OnSearchDone
 * handles on the dialog's thread while the worker waits. Both sides steer by the atomic
 * InfoSearchState: the stop values are requests the worker's loops poll. While the state is not
 * idle, closing the dialog is put off until the worker sends WM_CLOSE.
 */
#include "info/web/DlgInfoSearch.h"

#include <ctime>
#include <thread>
#include <vector>

#include "chartlib/info/NewsTreeCtrl.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/info/InfoItemFile.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/views/ShellCommands.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "info/web/res/InfoDialogIds.h"

namespace {
const char kStartText[] = "\xBF\xAA\xCA\xBC\xBC\xEC\xCB\xF7";  // 开始检索
const char kStopText[] = "\xCD\xA3\xD6\xB9\xBC\xEC\xCB\xF7";  // 停止检索
const char kSearchStopQuestion[] = "\xCA\xC7\xB7\xF1\xCD\xA3\xD6\xB9\xBC\xEC\xCB\xF7?";  // 是否停止检索?
const char kSearchPromptCaption[] = "\xCC\xE1\xCA\xBE";  // 提示
const char kBadDates[] = "\xC8\xD5\xC6\xDA\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!";  // 日期输入不合法!
const char kNoKeyword[] = "\xC7\xEB\xCA\xE4\xC8\xEB\xB9\xD8\xBC\xFC\xD7\xD6!";  // 请输入关键字!
const char kSearchDone[] = "\xB2\xE9\xD5\xD2\xCD\xEA\xB1\xCF!";  // 查找完毕!
const char kNothingFound[] = "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xC8\xCE\xBA\xCE\xCA\xFD\xBE\xDD!";  // 没有找到任何数据!
const char kMySearches[] = "\xCE\xD2\xB5\xC4\xBC\xEC\xCB\xF7";  // 我的检索
const char kResultTitle[] = "\xD7\xCA\xD1\xB6\xBC\xEC\xCB\xF7\xBD\xE1\xB9\xFB - ";  // 资讯检索结果 - 
const char kDateSearchName[] = "\xCA\xB1\xBC\xE4\xB2\xE9\xD5\xD2\xA3\xBA\xB4\xD3";  // 时间查找：从
const char kDateSearchFormat[] = "\xCA\xB1\xBC\xE4\xB2\xE9\xD5\xD2\xA3\xBA\xB4\xD3%i\xB5\xBD%i";  // 时间查找：从%i到%i

CString SearchFolderPath() { return GetPathOfType(PATH_INFO_DATA) + "Search\\"; }

// Turns the picked day into one number, so 5 March 2024 gives 20240305 and two dates compare as
// integers. A missing window or a picker without a valid date gives 0, which StartSearch refuses.
INT32 PickerDateOf(CDateTimeCtrl& picker) {
  SYSTEMTIME st{};
  if (!picker.GetSafeHwnd() || picker.GetTime(&st) != GDT_VALID) return 0;
  CString text;
  text.Format("%04d%02d%02d", st.wYear, st.wMonth, st.wDay);
  return atoi(text);
}

// The names of a profile file's sections, or of a section's "key=value" lines, in file order.
void ProfileList(LPCSTR pszSection, LPCSTR pszFile, CStringArray& out) {
  out.RemoveAll();
  std::vector<char> buffer(256 * 1024, 0);
  const DWORD n = pszSection ? ::GetPrivateProfileSection(pszSection, buffer.data(), DWORD(buffer.size()), pszFile)
                             : ::GetPrivateProfileSectionNames(buffer.data(), DWORD(buffer.size()), pszFile);
  // The buffer holds zero-terminated strings one after another, so the step is the text plus its
  // zero: "a=1" and "b=2" are read at 0 and 4, and the loop ends at 8.
  for (DWORD i = 0; i < n && buffer[i];) {
    const CString item(&buffer[i]);
    out.Add(item);
    i += DWORD(item.GetLength()) + 1;
  }
}

// Cuts the folder and the last extension: "x\a.b.fav" gives "a.b". A dot in first place is kept,
// so ".fav" stays whole.
CString FileTitleOf(const CString& strPath) {
  CString name = strPath;
  const int nSlash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
  if (nSlash >= 0) name = name.Mid(nSlash + 1);
  const int nDot = name.ReverseFind('.');
  return nDot > 0 ? name.Left(nDot) : name;
}

// A result file with at least one record.
BOOL HasResults(const CString& strPath) {
  CFile file;
  if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return FALSE;
  return file.GetLength() >= 520;
}

// Owns pKeywords and frees it on return. It is given window handles instead of MFC objects,
// because MFC ties its window objects to the thread that made them.
void InfoSearchWorker(HWND hDialog, HWND hStatus, CStringArray* pKeywords, INT32 lFrom, INT32 lTo, int nMatch,
                      CString strResultPath) {
  std::unique_ptr<CStringArray> keywords(pKeywords);
  // Leaving SEARCH_STARTING releases the wait at the end of StartSearch.
  InfoSearchState() = SEARCH_RUNNING;
  CDlgInfoSearch::SearchAllSources(*keywords, lFrom, lTo, nMatch, strResultPath, hStatus);
  if (::IsWindow(hStatus)) ::SetWindowText(hStatus, kSearchDone);
  // SendMessage returns after OnSearchDone has run, so a close request made there is already in
  // the state when the next test reads it.
  if (::IsWindow(hDialog)) ::SendMessage(hDialog, g_nMsgCommData, 0, 0);
  if (InfoSearchState() == SEARCH_STOP_CLOSE) {
    // The state must be idle before WM_CLOSE goes out, since OnCancel refuses to close the dialog
    // otherwise.
    InfoSearchState() = SEARCH_IDLE;
    if (::IsWindow(hDialog)) ::SendMessage(hDialog, WM_CLOSE, 0, 0);
  }
  InfoSearchState() = SEARCH_IDLE;
}
}  // namespace

std::atomic<int>& InfoSearchState() {
  static std::atomic<int> s_nState{SEARCH_IDLE};
  return s_nState;
}

CDlgInfoSearch* CDlgInfoSearch::s_pWindow = nullptr;

BEGIN_MESSAGE_MAP(CDlgInfoSearch, CQevBaseDialog)
  ON_BN_CLICKED(IDC_SEARCH_BY_DATE, OnModeDate)
  ON_BN_CLICKED(IDC_SEARCH_BY_TITLE, OnModeTitle)
  ON_BN_CLICKED(IDC_SEARCH_BY_AUTHOR, OnModeAuthor)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnSearchDone)
END_MESSAGE_MAP()

CDlgInfoSearch::CDlgInfoSearch(CWnd* pParent, CDlgInfoSearch** ppOwner)
    : CQevBaseDialog(IDD_INFO_SEARCH, pParent), m_ppOwner(ppOwner) {
  // Without an owner pointer no window is made here; DoModal creates it later.
  if (!ppOwner) return;
  *ppOwner = this;
  SetOwnerReference(ppOwner);
  if (!Create(IDD_INFO_SEARCH, pParent) && *ppOwner == this) *ppOwner = nullptr;
}

CDlgInfoSearch::~CDlgInfoSearch() {
  if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
}

void CDlgInfoSearch::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEARCH_FROM, m_FromPicker);
  DDX_Control(pDX, IDC_SEARCH_TO, m_ToPicker);
  DDX_Control(pDX, IDC_SEARCH_KEYWORDS, m_KeywordBox);
  DDX_Control(pDX, IDC_SEARCH_AUTHORS, m_AuthorBox);
  DDX_Control(pDX, IDC_SEARCH_STATUS, m_Status);
}

BOOL CDlgInfoSearch::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  CTime from(1978, 1, 1, 0, 0, 0), to(2038, 1, 1, 0, 0, 0);
  for (CDateTimeCtrl* pPicker : {&m_FromPicker, &m_ToPicker}) {
    pPicker->SetRange(&from, &to);
    // The literal is split before "dd" because d is a hex digit and would otherwise be read as
    // part of the \xC2 escape.
    pPicker->SetFormat("yyyy\xC4\xEAMM\xD4\xC2""dd\xC8\xD5 dddd");  // yyyy年MM月dd日 dddd
  }
  // 259200 seconds are 3 * 24 * 3600, so the range first offered runs from three days ago to
  // today.
  const CTime threeDaysBack(time(nullptr) - 259200);
  m_FromPicker.SetTime(threeDaysBack);
  m_ToPicker.SetTime(CTime(time(nullptr)));
  CenterWindow();
  // SetMode places the focus itself, which is why this method answers FALSE.
  SetMode(m_nMode);
  FillCombos();
  return FALSE;
}

void CDlgInfoSearch::ListEarlierResults(CStringArray& names) {
  names.RemoveAll();
  CFileFind find;
  // FindNextFile loads the current entry and tells whether another follows, so the body still
  // handles the last entry after "more" has turned FALSE.
  for (BOOL more = find.FindFile(SearchFolderPath() + "*.*"); more;) {
    more = find.FindNextFile();
    if (find.IsDots() || find.IsDirectory()) continue;
    const CString name = FileTitleOf(find.GetFileName());
    if (name.Find(kDateSearchName) < 0) names.Add(name);
  }
}

// Both boxes offer the same names. A picked name such as "a+b" is split at the "+" again by
// StartSearch and so repeats that search.
void CDlgInfoSearch::FillCombos() {
  CStringArray names;
  ListEarlierResults(names);
  for (CComboBox* pBox : {&m_KeywordBox, &m_AuthorBox}) {
    pBox->ResetContent();
    for (INT_PTR i = 0; i < names.GetSize(); ++i) pBox->AddString(names[i]);
  }
}

void CDlgInfoSearch::SetMode(int nMode) {
  m_nMode = nMode;
  // The mode is kept even before the window exists; OnInitDialog applies it then.
  if (!GetSafeHwnd()) return;
  m_FromPicker.EnableWindow(nMode == IDC_SEARCH_BY_DATE);
  m_ToPicker.EnableWindow(nMode == IDC_SEARCH_BY_DATE);
  m_KeywordBox.EnableWindow(nMode == IDC_SEARCH_BY_TITLE);
  m_AuthorBox.EnableWindow(nMode == IDC_SEARCH_BY_AUTHOR);
  CheckRadioButton(IDC_SEARCH_BY_DATE, IDC_SEARCH_BY_AUTHOR, nMode);
  if (nMode == IDC_SEARCH_BY_DATE) m_FromPicker.SetFocus();
  else if (nMode == IDC_SEARCH_BY_TITLE) m_KeywordBox.SetFocus();
  else m_AuthorBox.SetFocus();
}

CString CDlgInfoSearch::GetStatusText() {
  CString text;
  if (m_Status.GetSafeHwnd()) m_Status.GetWindowText(text);
  return text;
}

// Keywords A and B give "Search\A+B.fav"; an empty keyword list gives a name made from the two
// dates. Equal input gives an equal path, which is how StartSearch finds the file of an earlier
// search.
CString CDlgInfoSearch::MakeResultPath(const CStringArray& keywords, INT32 lFrom, INT32 lTo) {
  CString name;
  if (keywords.GetSize() == 0) {
    name.Format(kDateSearchFormat, int(lFrom), int(lTo));
  } else {
    for (INT_PTR i = 0; i < keywords.GetSize(); ++i) name += (i ? "+" : "") + keywords[i];
  }
  // The keywords come from the user: they name a file of the folder, never another folder.
  for (int i = 0; i < name.GetLength(); ++i) {
    // A byte from 0x81 up starts a two-byte character. Its second byte may equal "\" or "|", and
    // replacing that would break the character, so both bytes are passed over.
    if (BYTE(name[i]) >= 0x81 && i + 1 < name.GetLength()) {
      ++i;
      continue;
    }
    if (strchr("\\/:*?\"<>|", name[i])) name.SetAt(i, '_');
  }
  CString path = SearchFolderPath() + name + ".fav";
  MakeValidFileName(path);
  return path;
}

void CDlgInfoSearch::SearchAllSources(const CStringArray& keywords, INT32 lFrom, INT32 lTo, int nMatch,
                                      const CString& strResultPath, HWND hStatus) {
  // Both stop states end the loops; they differ in whether the dialog closes afterwards.
  auto stopped = [] {
    const int nState = InfoSearchState();
    return nState == SEARCH_STOP || nState == SEARCH_STOP_CLOSE;
  };
  for (LPCSTR pszSource : {"infopath.ini", "InfoTree.ini"}) {
    const CString strSource = GetPathOfType(PATH_SETTING) + pszSource;
    CStringArray sections;
    ProfileList(nullptr, strSource, sections);
    for (INT_PTR s = sections.GetSize() - 1; s >= 0 && !stopped(); --s) {
      CStringArray lines;
      ProfileList(sections[s], strSource, lines);
      for (INT_PTR k = 0; k < lines.GetSize() && !stopped(); ++k) {
        const int nEquals = lines[k].Find('=');
        if (nEquals <= 0) continue;
        const CString strKey = lines[k].Left(nEquals);
        CStringArray fields;
        SplitString(lines[k].Mid(nEquals + 1), ";", fields);
        // The value needs at least two ";" fields. The first names the list: "dir\news.dat;x"
        // yields "news", looked for in the folder InfoData\section\key\.
        if (fields.GetSize() <= 1) continue;
        const CString strList = FileTitleOf(fields[0]);
        if (strList.IsEmpty()) continue;
        const CString strFolder = GetPathOfType(PATH_INFO_DATA) + sections[s] + "\\" + strKey + "\\";
        SearchInfoFiles(strFolder, keywords, lFrom, lTo, sections[s], strKey, FileTitleOf(pszSource), strResultPath,
                        "", hStatus, &InfoSearchState(), nMatch, strList);
      }
    }
  }
}

void CDlgInfoSearch::StartSearch() {
  CString strButton;
  GetDlgItemText(IDOK, strButton);
  // The button's text tells its present role, so every path that starts or ends a search has to
  // set it.
  if (strButton == kStopText) {
    if (::MessageBox(GetSafeHwnd(), kSearchStopQuestion, kSearchPromptCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
        IDYES) {
      InfoSearchState() = SEARCH_STOP;
      SetDlgItemText(IDOK, kStartText);
    }
    return;
  }
  // After a stop the button offers a start again at once, but the old worker may still be
  // finishing; a new search waits until the state is idle.
  if (InfoSearchState() != SEARCH_IDLE) return;
  m_Keywords.RemoveAll();
  m_lFrom = m_lTo = 0;
  if (m_nMode == IDC_SEARCH_BY_DATE) {
    m_lFrom = PickerDateOf(m_FromPicker);
    m_lTo = PickerDateOf(m_ToPicker);
    // Equal dates are accepted as a one-day range; a 0 from PickerDateOf or a reversed range is
    // refused.
    if (m_lTo < 1 || m_lFrom < 1 || m_lTo < m_lFrom) {
      AfxMessageBox(kBadDates);
      m_FromPicker.SetFocus();
      return;
    }
  } else {
    CComboBox& box = m_nMode == IDC_SEARCH_BY_AUTHOR ? m_AuthorBox : m_KeywordBox;
    CString strText;
    box.GetWindowText(strText);
    CStringArray parts;
    // Blank parts are dropped after trimming, so "a + + b" searches for "a" and "b".
    SplitString(strText, "+", parts);
    for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
      CString word = parts[i];
      word.Trim();
      if (!word.IsEmpty()) m_Keywords.Add(word);
    }
    if (m_Keywords.GetSize() == 0) {
      AfxMessageBox(kNoKeyword);
      box.SetFocus();
      return;
    }
  }
  SetDlgItemText(IDOK, kStopText);
  m_strResultPath = MakeResultPath(m_Keywords, m_lFrom, m_lTo);
  CreatePathFolders(SearchFolderPath(), TRUE);
  // Each search starts afresh: hits of an earlier search of the same name are not kept.
  if (PathExists(m_strResultPath)) ::DeleteFile(m_strResultPath);
  // The worker gets its own heap copy, so m_Keywords can change without touching a running search.
  auto* pKeywords = new CStringArray;
  pKeywords->Copy(m_Keywords);
  // Set before the thread starts; set afterwards it could overwrite the worker's SEARCH_RUNNING
  // and the wait below would not end.
  InfoSearchState() = SEARCH_STARTING;
  std::thread(InfoSearchWorker, GetSafeHwnd(), m_Status.GetSafeHwnd(), pKeywords, m_lFrom, m_lTo,
              m_nMode == IDC_SEARCH_BY_AUTHOR ? INFO_MATCH_AUTHOR : INFO_MATCH_TITLE, m_strResultPath)
      .detach();
  while (InfoSearchState() == SEARCH_STARTING) ::Sleep(20);
}

LRESULT CDlgInfoSearch::OnSearchDone(WPARAM wParam, LPARAM lParam) {
  // The registered message also carries other notices; both parameters zero is the worker's sign
  // that the search is over.
  if (wParam != 0 || lParam != 0) return 0;
  SetDlgItemText(IDOK, kStartText);
  if (!HasResults(m_strResultPath)) {
    // An empty result file is removed, so it is not offered as an earlier search, and the dialog
    // stays open for another try.
    if (PathExists(m_strResultPath)) ::DeleteFile(m_strResultPath);
    m_Status.SetWindowText(kNothingFound);
    return 0;
  }
  const CString strName = FileTitleOf(m_strResultPath);
  if (IShellCommands* pShell = GetShellCommands())
    if (CNewsTreeCtrl* pTree = pShell->GetInfoTreeCtrl()) pTree->AddUserItem(kMySearches, strName, 5, m_strResultPath, FALSE);
  if (CPageFrame* pFrame = GetActivePageFrame()) {
    CInfoMenuItem item;
    item.m_strCaption = kMySearches;
    item.m_strName = strName;
    item.m_nKind = 5;
    item.m_strPath = m_strResultPath;
    item.m_nFlag = 1;
    const UINT nMessage = GetInfoModuleOperateMessage();
    // The record and the item live on this stack, so the frame has to be reached with SendMessage,
    // not PostMessage.
    for (INT32 nCommand : {30756, 30757, 30758}) {
      INT_PTR record[7] = {INT_PTR(m_hWnd), 1, nCommand, 1, INT_PTR(nMessage), 2, INT_PTR(&item)};
      pFrame->SendMessage(nMessage, 0, reinterpret_cast<LPARAM>(record));
    }
  }
  ShowSearchResults(kResultTitle + strName, m_strResultPath);
  // The worker is normally still waiting inside its SendMessage here, so destroying the dialog is
  // left to the WM_CLOSE it sends afterwards.
  if (InfoSearchState() != SEARCH_IDLE) InfoSearchState() = SEARCH_STOP_CLOSE;  // the worker closes the dialog
  else OnCancel();
  return 1;
}

void CDlgInfoSearch::OnCancel() {
  if (InfoSearchState() != SEARCH_IDLE) {
    InfoSearchState() = SEARCH_STOP_CLOSE;
    return;
  }
  // A modeless dialog is destroyed; a modal one has to end its DoModal loop through the base
  // class.
  if (m_ppOwner) DestroyWindow();
  else CQevBaseDialog::OnCancel();
}

void CDlgInfoSearch::PostNcDestroy() {
  if (m_ppOwner && *m_ppOwner == this) {
    CQevBaseDialog::PostNcDestroy();  // clears the pointer and deletes the dialog
    return;
  }
  // A dialog without an owner pointer belongs to whoever ran DoModal, so it must not be deleted
  // here.
  CDialog::PostNcDestroy();
}

BOOL ShowSearchResults(LPCSTR pszTitle, LPCSTR pszPath) {
  int nCount = 0;
  InfoItemRecord* pRecords = LoadInfoItemFile(&nCount, pszPath);
  if (!pRecords || nCount <= 0) {
    delete[] pRecords;
    return FALSE;
  }
  CWnd* pParent = GetActivePageFrame();
  if (!pParent) pParent = AfxGetMainWnd();
  // The browser copies the records into its rows (FillFavourites), so the array can be freed right
  // after the call.
  ShowInfoItem(pParent, "", nullptr, nullptr, nullptr, nullptr, pszTitle, pszPath, "", "", pRecords, nCount, 1, 0);
  delete[] pRecords;
  return TRUE;
}
