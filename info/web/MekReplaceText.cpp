/*
 * Fetches an answer over HTTP into a text, a file or both, within limits of bytes and time, and
 * supplies the string and file helpers that work on such texts. GetFromWeb checks and splits the
 * address, then reads block by block, asking for a stop and reporting progress as it goes.
 * Failures come back as empty strings or 0, and the MFC exceptions of file and network calls are
 * caught here. UnzipFirstFile relies on WriteTextFile and on fixed paths in the settings folder,
 * so two unpackings must not run at the same time.
 */
#include "info/web/MekReplaceText.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "core/base/RegisteredMessages.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/files/QuarnLoader.h"
#include "platform/afx/ole/Internet.h"

namespace {
const char kBadUrl[] = "URL\xB8\xF1\xCA\xBD\xB4\xED\xCE\xF3\xA3\xA1";  // URL格式错误！
const char kUrlError[] = "URL\xB3\xF6\xB4\xED!";  // URL出错!
const char kCannotCreate[] = "\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xCE\xC4\xBC\xFE,\xCE\xC4\xBC\xFE\xCA\xC7\xB7\xF1\xB4\xF2\xBF\xAA?";  // 无法创建文件,文件是否打开?
const char kRequestHeaders[] = "Accept:   */*   User-Agent:HttpClient   ";
// 网页应答超过%s字节，其后部分未下载：%s
const char kAnswerCut[] = "\xCD\xF8\xD2\xB3\xD3\xA6\xB4\xF0\xB3\xAC\xB9\xFD%s\xD7\xD6\xBD\xDA\xA3\xAC\xC6\xE4\xBA\xF3\xB2\xBF\xB7\xD6\xCE\xB4\xCF\xC2\xD4\xD8\xA3\xBA%s";
// Stop requests and progress are handled once per block, so this size also sets how often they
// happen.
constexpr UINT kWebBlock = 1023;

void ReportWebProgress(CWnd* pProgress, INT32 lTotal, INT32 lReceived) {
  // Tested on every call, because the progress window may be closed while the fetch is still
  // running.
  if (!pProgress || !::IsWindow(pProgress->GetSafeHwnd())) return;
  WebProgressRecord record{lTotal, lReceived};
  pProgress->SendMessage(g_nMsgCommData, WEB_PROGRESS_NOTICE, reinterpret_cast<LPARAM>(&record));
}

// "http://host[:port]/object" split; FALSE for any other scheme or no host.
BOOL SplitHttpAddress(const CString& strUrl, CString& strServer, INTERNET_PORT& nPort, CString& strObject) {
  // The lower-case copy serves only the scheme test; the parts are cut from the original, since
  // paths may depend on case. After the scheme, "host:8080/a?b=1" gives port 8080 and object
  // "/a?b=1", and "host?x" gives object "/?x".
  CString lower = strUrl;
  lower.MakeLower();
  if (lower.Left(7) != "http://") return FALSE;
  CString rest = strUrl.Mid(7);
  const int nSlash = rest.FindOneOf("/?");
  CString host = nSlash >= 0 ? rest.Left(nSlash) : rest;
  strObject = nSlash >= 0 ? rest.Mid(nSlash) : CString("/");
  if (strObject.Left(1) != "/") strObject = "/" + strObject;
  nPort = INTERNET_DEFAULT_HTTP_PORT;
  const int nColon = host.Find(':');
  if (nColon >= 0) {
    // A colon without digits gives 0 and is refused, as is a port above 65535.
    const int n = atoi(host.Mid(nColon + 1));
    if (n <= 0 || n > 65535) return FALSE;
    nPort = INTERNET_PORT(n);
    host = host.Left(nColon);
  }
  strServer = host;
  return !strServer.IsEmpty();
}
}  // namespace

CString CMekReplaceText::GetFromWeb(LPCSTR pszUrl, LPCSTR pszFile, BOOL bMessages, CWnd* pProgress, BOOL bText,
                                   WebFetchLimits* pLimits) {
  // A local default stands in for a null pointer, so the code below needs no further test. The cut
  // mark is cleared first because a caller may use the same limits for several fetches.
  WebFetchLimits defaults;
  WebFetchLimits& limits = pLimits ? *pLimits : defaults;
  limits.m_bCut = FALSE;
  CString strUrl = pszUrl ? pszUrl : "";
  // Four characters could hold no more than the "URL:" prefix.
  if (strUrl.GetLength() <= 4) {
    if (bMessages) AfxMessageBox(kBadUrl);
    return CString();
  }
  CString head = strUrl.Left(4);
  head.MakeUpper();
  if (head == "URL:") {
    // The prefix and one blank after it go; the address itself keeps its first letter.
    strUrl = strUrl.Mid(4);
    if (strUrl.Left(1) == " ") strUrl = strUrl.Mid(1);
  }
  CString strServer, strObject;
  INTERNET_PORT nPort = 0;
  if (!SplitHttpAddress(strUrl, strServer, nPort, strObject)) {
    if (bMessages) AfxMessageBox(kUrlError);
    return CString();
  }
  std::string collected;
  ULONGLONG nTaken = 0;
  try {
    // The session is declared before the connection and the file, so they are destroyed in reverse
    // order: file, connection, session.
    CInternetSession session("HttpClient");
    session.m_totalTimeout = limits.m_dwMaxTimeMs;
    session.m_cancelled = limits.m_stopped;
    std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(strServer, nPort));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(HTTP_VERB_GET, strObject, nullptr, 1, nullptr, nullptr,
                                                            INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_AUTO_REDIRECT));
    file->AddRequestHeaders(kRequestHeaders, HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    file->SendRequest();
    DWORD dwStatus = 0;
    file->QueryInfoStatusCode(dwStatus);
    // Redirections show up here because the request forbids following them. These answers end the
    // fetch without a message box, even when messages are wanted.
    if (dwStatus == 301 || dwStatus == 302 || dwStatus == 303 || dwStatus == 401) return CString();
    // An answer without a length (a chunked one) is read to its end.
    CString strLength;
    long long lLength = -1;
    if (file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, strLength) && !strLength.IsEmpty()) lLength = atoll(strLength);
    // The progress record holds 32-bit numbers, so a length of 3000000000 is reported as
    // 2147483647, and -1 still means unknown.
    const INT32 lTotal = INT32(std::clamp<long long>(lLength, -1, INT32_MAX));
    ReportWebProgress(pProgress, lTotal, 0);
    // Opened only after the status test, so a redirected request does not empty an existing copy.
    // Declared outside the condition, it stays open for the loop.
    CFile copy;
    if (pszFile && *pszFile) {
      if (!copy.Open(pszFile, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        if (bMessages) AfxMessageBox(kCannotCreate);
        return CString();
      }
    }
    char buffer[kWebBlock];
    for (UINT n; (n = file->Read(buffer, kWebBlock)) > 0;) {
      // Asked after the read and before the write, so the block just read is dropped when the
      // fetch is given up.
      if (limits.m_stopped && limits.m_stopped()) return CString();
      // nTaken never exceeds the limit, so the unsigned subtraction cannot wrap. With a limit of
      // 4194304, 4100 full blocks make 4194300, and of the next 1023 bytes only 4 are taken.
      const UINT nTake = UINT(std::min<ULONGLONG>(n, limits.m_nMaxBytes - nTaken));
      if (copy.m_hFile != CFile::hFileNull) copy.Write(buffer, nTake);
      if (bText) {
        // The text also ends at the announced length: with 1500 announced, two full blocks add
        // 1023 and then 477 bytes. The copy file is not trimmed this way.
        size_t take = nTake;
        if (lLength >= 0)
          take = std::min<size_t>(nTake, ULONGLONG(lLength) > collected.size() ? size_t(lLength - collected.size()) : 0);
        collected.append(buffer, take);
      }
      nTaken += nTake;
      ReportWebProgress(pProgress, lTotal, INT32(std::min<ULONGLONG>(nTaken, INT32_MAX)));
      // True only when bytes beyond the limit have arrived; an answer of exactly the limit ends
      // with an empty read and is not marked as cut.
      if (nTake < n) {
        // The rest of the answer is more than its reader can use: it is not fetched.
        limits.m_bCut = TRUE;
        CString strLine;
        strLine.Format(kAnswerCut, std::to_string(limits.m_nMaxBytes).c_str(), strUrl.GetString());
        WriteRunLog(strLine);
        break;
      }
    }
  } catch (CException* e) {
    // The message is copied out before the exception is deleted. A failure after a stop request
    // returns without an error line.
    char szError[512] = "";
    e->GetErrorMessage(szError, sizeof szError);
    e->Delete();
    if (limits.m_stopped && limits.m_stopped()) return CString();
    CString strLine;
    strLine.Format("CMekReplaceText::GetFromWeb other Exception: %s", szError);
    WriteQuelboError("MekReplaceText", 438, strLine);
    return CString();
  }
  // Without a text the caller still needs a sign of success, as an empty result means failure.
  if (!bText) return "1";
  // A zipped answer holds zero bytes: the text keeps them all.
  return CString(collected.data(), int(collected.size()));
}

CString LoadTemplateSection(LPCSTR pszMarker, LPCSTR pszFile) {
  const CString strPath = pszFile && *pszFile ? CString(pszFile) : GetPathOfType(PATH_SETTING) + "Style_HTML.dat";
  if (!pszMarker || !*pszMarker) return CString();
  CFile file;
  if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return CString();
  CString text;
  try {
    // At most 16 MB are read; a section beyond that point counts as missing.
    const UINT nLength = UINT(std::min<ULONGLONG>(file.GetLength(), 16u << 20));
    char* p = text.GetBuffer(int(nLength));
    text.ReleaseBuffer(int(file.Read(p, nLength)));
  } catch (CException* e) {
    e->Delete();
    return CString();
  }
  const int nAt = text.Find(pszMarker);
  if (nAt < 0) return CString();
  const int nStart = nAt + int(strlen(pszMarker));
  // The search starts behind the marker, so the end mark of an earlier section is not taken. In
  // "[A]x[END]" the marker "[A]" gives start 3, end 4 and the text "x".
  const int nEnd = text.Find("[END]", nStart);
  if (nEnd < 0) return CString();
  return text.Mid(nStart, nEnd - nStart);
}

CString ReplaceToken(const CString& strTemplate, LPCSTR pszToken, const CString& strValue) {
  if (strTemplate.IsEmpty() || !pszToken || !*pszToken) return strTemplate;
  CString result = strTemplate;
  // Replace goes on behind the inserted value, so a value that contains the token itself is not
  // expanded again.
  result.Replace(pszToken, strValue);
  return result;
}

int SplitByDelimiter(const CString& strText, LPCSTR pszDelimiter, CStringArray& parts) {
  // Cleared before the tests, so a return of 0 leaves no parts of an earlier call. A text without
  // the delimiter gives 0, not one part.
  parts.RemoveAll();
  const CString delimiter = pszDelimiter ? pszDelimiter : "";
  if (delimiter.IsEmpty() || strText == delimiter || strText.GetLength() < delimiter.GetLength() ||
      strText.Find(delimiter) < 0)
    return 0;
  CString text = strText;
  // The added delimiter lets the loop find the last part like the others: "a,,b" becomes "a,,b,"
  // and gives "a", "" and "b", while "a,b," gives two parts.
  if (text.Right(delimiter.GetLength()) != delimiter) text += delimiter;
  for (int nStart = 0, nAt; (nAt = text.Find(delimiter, nStart)) >= 0; nStart = nAt + delimiter.GetLength())
    parts.Add(text.Mid(nStart, nAt - nStart));
  return int(parts.GetSize());
}

CString UnzipFirstFile(const CString& strArchive) {
  const CString strSetting = GetPathOfType(PATH_SETTING);
  const CString strZip = strSetting + "PellamList.Zip";
  const CString strFolder = strSetting + "OutZip\\";
  // The archive goes through a file because the zip library is given paths, not bytes.
  if (strArchive.IsEmpty() || !WriteTextFile(strArchive, strZip)) return CString();
  CString result;
  CreatePathFolders(strFolder, TRUE);
  CQuarnLoader* pLoader = GetQuarnLoader();
  if (pLoader && pLoader->UnZip(strZip, strFolder)) {
    CFileFind find;
    for (BOOL more = find.FindFile(strFolder + "*.*"); more;) {
      // MFC fills in the details of a found file only after FindNextFile, so this call must come
      // before the tests; its result says whether another file follows.
      more = find.FindNextFile();
      if (find.IsDots() || find.IsDirectory()) continue;
      CFile file;
      if (file.Open(find.GetFilePath(), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
        try {
          const UINT nLength = UINT(std::min<ULONGLONG>(file.GetLength(), 64u << 20));
          char* p = result.GetBuffer(int(nLength));
          result.ReleaseBuffer(int(file.Read(p, nLength)));
        } catch (CException* e) {
          e->Delete();
          result.Empty();
        }
        // Closed before the deletion, since Windows does not delete a file held open without
        // delete sharing. Were the file left there, the next call could find it in place of its
        // own.
        file.Close();
      }
      ::DeleteFile(find.GetFilePath());
      break;
    }
  }
  ::DeleteFile(strZip);
  return result;
}

CString HtmlEscape(const CString& strText) {
  CString out;
  // One pass over the source keeps the ampersand of an entity just written from being escaped
  // again. Going byte by byte does not split Chinese text: the five characters lie below 0x40,
  // where the second bytes of GBK begin.
  for (int i = 0; i < strText.GetLength(); ++i) {
    const char c = strText[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

int WriteTextFile(const CString& strText, LPCSTR pszPath) {
  CFile file;
  if (!pszPath || !file.Open(pszPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return 0;
  try {
    // Written by length and in binary mode, so zero bytes and line ends stay as they are;
    // UnzipFirstFile needs this for its archive.
    file.Write(strText.GetString(), UINT(strText.GetLength()));
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  return 1;
}
