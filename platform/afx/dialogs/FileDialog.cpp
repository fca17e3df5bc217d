/*
 * Wraps the common open and save dialogs around one OPENFILENAME record. The constructor points
 * the record at buffers inside the object, DoModal lends it to the system call, and the getters
 * cut up whatever path m_ofn.lpstrFile holds at that moment, so before DoModal they work on the
 * suggested name.
 */
#include "platform/afx/dialogs/FileDialog.h"

#include <cstring>

#include "platform/platform.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// Where the file name starts in a GBK path: after the last real separator (the second
// byte of a character may look like a backslash).
size_t NameStart(const std::string& p) {
  auto* s = reinterpret_cast<const unsigned char*>(p.c_str());
  const unsigned char* back = _mbsrchr(s, '\\');
  const unsigned char* slash = _mbsrchr(s, '/');
  // The later separator wins, and a missing one is null. In "C:\a/b.txt" the slash at 4 beats the
  // backslash at 2, so the name starts at 5.
  const unsigned char* sep = back > slash ? back : slash;
  return sep ? static_cast<size_t>(sep - s) + 1 : 0;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : CDialog(static_cast<UINT>(0), pParentWnd), m_bOpenFileDialog(bOpenFileDialog) {
  m_lpszTemplateName = nullptr;
  memset(&m_ofn, 0, sizeof m_ofn);
  m_ofn.lStructSize = sizeof m_ofn;
  // The record borrows this object's arrays and strings, so it is valid only while the object
  // lives.
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  if (lpszDefExt) {
    m_strDefExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_strDefExt.c_str();
  }
  if (lpszFileName) snprintf(m_szFileName, sizeof m_szFileName, "%s", lpszFileName);
  if (lpszFilter) {
    // "text|patterns|text|patterns||": each '|' a zero, and the list ends with two.
    // A character's second byte may be a '|' (東 is 96 7C in GBK) and stays.
    m_strFilter = lpszFilter;
    for (size_t i = 0; i < m_strFilter.size(); ++i) {
      // Steps over the second byte; the loop's own ++i then passes the pair.
      if (IsDBCSLeadByte(static_cast<BYTE>(m_strFilter[i])) && i + 1 < m_strFilter.size()) ++i;
      else if (m_strFilter[i] == '|') m_strFilter[i] = '\0';
    }
    m_strFilter.push_back('\0');
    m_strFilter.push_back('\0');
    // Taken after the last push_back, which may move the buffer.
    m_ofn.lpstrFilter = m_strFilter.data();
  }
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
  return RunCommonDialog([&](HWND hWndOwner) {
    m_ofn.hwndOwner = hWndOwner;
    return m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
  });
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : ""); }

CString CFileDialog::GetFileName() const {
  std::string p = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
  return CString(p.substr(NameStart(p)).c_str());
}

CString CFileDialog::GetFileExt() const {
  std::string n = GetFileName().GetString();
  // The last dot counts: "a.tar.gz" has the extension "gz" and the title "a.tar".
  size_t dot = n.find_last_of('.');
  return CString(dot == std::string::npos ? "" : n.substr(dot + 1).c_str());
}

CString CFileDialog::GetFileTitle() const {
  std::string n = GetFileName().GetString();
  size_t dot = n.find_last_of('.');
  return CString((dot == std::string::npos ? n : n.substr(0, dot)).c_str());
}

CString CFileDialog::GetFolderPath() const {
  std::string p = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
  size_t start = NameStart(p);
  // Drops the separator too: "C:\a\b.txt" starts its name at 5 and gives "C:\a".
  return CString(start == 0 ? "" : p.substr(0, start - 1).c_str());
}
