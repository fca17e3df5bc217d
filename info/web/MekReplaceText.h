// Texts fetched over HTTP for the info windows, and the small text and file helpers of the
// research-report pages: template sections of Style_HTML.dat, token replacement, splitting,
// unpacking a zipped answer and writing a text file.
#pragma once

#include <functional>

#include "platform/platform.h"

// What the progress window receives with "QEV Comm Data", wParam 144.
#pragma pack(push, 1)
struct WebProgressRecord {
  INT32 m_lTotal;     // the answer's length (-1 when the server did not say)
  INT32 m_lReceived;  // bytes received so far
};
#pragma pack(pop)
static_assert(sizeof(WebProgressRecord) == 8, "web progress record layout");

constexpr WPARAM WEB_PROGRESS_NOTICE = 144;

// What one fetch may take, whatever the server sends: the bytes of an answer kept as a text
// (a research-report list, a news list), of an info page written to its file and shown, of an
// attachment (a PDF, DOC or XLS document, which goes to its file as it arrives), and the time a
// fetch may run, however slowly it trickles.
constexpr ULONGLONG WEB_TEXT_LIMIT = 4u << 20;
constexpr ULONGLONG WEB_PAGE_LIMIT = 4u << 20;
constexpr ULONGLONG WEB_FILE_LIMIT = 64u << 20;
constexpr DWORD WEB_FETCH_TIME_LIMIT = 120000;

struct WebFetchLimits {
  ULONGLONG m_nMaxBytes = WEB_TEXT_LIMIT;
  DWORD m_dwMaxTimeMs = WEB_FETCH_TIME_LIMIT;
  // When set, asked while the fetch runs: true gives it up (quietly: the asker knows why).
  std::function<bool()> m_stopped;
  // Set by the fetch when the answer was longer than m_nMaxBytes and was cut there.
  BOOL m_bCut = FALSE;
};

class CMekReplaceText {
 public:
  // GETs an address (a leading "URL:" and one blank after it are dropped) without following
  // redirections, the agent "HttpClient". With a copy file the answer is written there too
  // (created or emptied). The progress window, when given, learns the total and each block.
  // The limits (the defaults without them) bound the bytes taken and the time: a longer
  // answer is cut at the limit, with a line in the run log; a fetch past its time fails.
  // Result: the answer's bytes when a text is wanted, else "1"; empty on any failure
  // (a redirection or refusal, an address that is not HTTP, a copy file that cannot be made,
  // a fetch that broke off or ran out of time).
  static CString GetFromWeb(LPCSTR pszUrl, LPCSTR pszFile, BOOL bMessages, CWnd* pProgress, BOOL bText,
                            WebFetchLimits* pLimits = nullptr);
};

// The text between a section marker ("[HTML_BODY]") and the next "[END]" of the file (empty:
// Setting\Style_HTML.dat); empty when the file, the marker or the end is missing.
CString LoadTemplateSection(LPCSTR pszMarker, LPCSTR pszFile = nullptr);
// Every occurrence of the token replaced by the value (an empty template or token: unchanged).
CString ReplaceToken(const CString& strTemplate, LPCSTR pszToken, const CString& strValue);
// The parts before each delimiter, empty ones kept (a missing final delimiter is implied);
// none for a text equal to or shorter than the delimiter or without it. Returns the count.
int SplitByDelimiter(const CString& strText, LPCSTR pszDelimiter, CStringArray& parts);
// The first file of a zip archive given as bytes, unpacked through the zip library; empty on
// any failure.
CString UnzipFirstFile(const CString& strArchive);
// The text with the characters that HTML gives a meaning written as entities.
CString HtmlEscape(const CString& strText);
// Creates or empties the file and writes the text; 1, or 0 when it cannot be opened.
int WriteTextFile(const CString& strText, LPCSTR pszPath);
