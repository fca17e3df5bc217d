/*
 * Opens HTTP requests, runs each one on a worker thread and lets the caller read the answer as it
 * arrives. OpenRequest only builds a CHttpFile with its URL and headers, while OpenURL builds one
 * and also sends it. Both OpenURL and SendRequest go through Perform, which starts a Transfer and
 * waits for the answer's headers. Read, ReadString and GetLength then draw body bytes through
 * Await, which moves them from the worker's buffer into the file's own. The Transfer's mutex
 * guards what the two threads share, and worker failures come back as CInternetException thrown on
 * the caller's thread.
 */
#include "platform/afx/ole/Internet.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/sys/shell/Http.h"
#include "platform/sys/process/LastError.h"

IMPLEMENT_DYNAMIC(CInternetException, CException)

BOOL CInternetException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  // No text here has a help topic, so the context is 0. Codes outside the switch, such as
  // ERROR_INVALID_PARAMETER from OpenRequest, get the general sentence; m_strReason is not part of
  // the text.
  if (pnHelpContext) *pnHelpContext = 0;
  const char* text = "The Internet request failed.";
  switch (m_dwError) {
    case ERROR_INTERNET_TIMEOUT: text = "The operation timed out."; break;
    case ERROR_INTERNET_INVALID_URL: text = "The URL is invalid."; break;
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME: text = "The URL does not use a recognized protocol."; break;
    case ERROR_INTERNET_NAME_NOT_RESOLVED: text = "The server name could not be resolved."; break;
    case ERROR_INTERNET_CANNOT_CONNECT: text = "The attempt to connect to the server failed."; break;
    default: break;
  }
  return CopyMessage(text, lpszError, nMaxError);
}

namespace {

// Throws a heap object by pointer, so handlers catch CInternetException* and the one that ends the
// exception must dispose of it.
[[noreturn]] void Throw(DWORD error, DWORD_PTR context, const std::string& reason) {
  auto* e = new CInternetException(error);
  e->m_dwContext = context;
  e->m_strReason = reason.c_str();
  throw e;
}

// Sorts the transport's wording into an error code. The order counts: a text that mentions both a
// time-out and a resolve failure is reported as a time-out. Anything unmatched, an empty reason
// included, becomes ERROR_INTERNET_CANNOT_CONNECT.
DWORD ErrorOf(const std::string& reason) {
  // Leaving out the first letter matches both "Timeout" and "timeout".
  if (reason.find("imeout") != std::string::npos || reason.find("timed out") != std::string::npos)
    return ERROR_INTERNET_TIMEOUT;
  if (reason.find("resolve") != std::string::npos) return ERROR_INTERNET_NAME_NOT_RESOLVED;
  if (reason.find("URL") != std::string::npos) return ERROR_INTERNET_INVALID_URL;
  return ERROR_INTERNET_CANNOT_CONNECT;
}

std::string Lower(std::string s) {
  for (auto& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

// "Name: value" lines, each ended by CR LF.
std::string NormaliseHeaders(const char* text, int length) {
  if (!text) return {};
  // A negative length means the text ends at its NUL; otherwise it ends at the NUL or after length
  // bytes, whichever comes first.
  std::string s = length < 0 ? std::string(text) : std::string(text, strnlen(text, (size_t)length));
  std::string out;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = s.find_first_of("\r\n", pos);
    std::string line = s.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // CR and LF each end a line, so a CR LF pair yields an empty piece, which is dropped: "A:
    // 1\r\n\r\nB: 2" becomes "A: 1\r\nB: 2\r\n". An empty line must not get through, because in
    // HTTP it ends the header block.
    if (!line.empty()) out += line + "\r\n";
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return out;
}

// The lower-case name before the colon, for comparing names without regard to case. A line without
// a colon counts as a name in full.
std::string NameOf(const std::string& line) {
  size_t colon = line.find(':');
  return Lower(line.substr(0, colon));
}

// Indexed by the HTTP_VERB_ numbers, so the order must stay: 0 is POST, 3 is PUT and 6 is DELETE.
// Index 5 gives DELETE as well.
const char* kVerbs[] = {"POST", "GET", "HEAD", "PUT", "OPTIONS", "DELETE", "DELETE", "TRACE", "CONNECT"};

}  // namespace

// ---- CInternetSession ----

CInternetSession::CInternetSession(LPCSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType, LPCSTR pstrProxyName,
                                   LPCSTR, DWORD)
    : m_agent(pstrAgent ? pstrAgent : ""), m_dwContext(dwContext) {
  // "-" marks a direct connection. An empty m_proxy stands for the preconfigured setting, which is
  // also what a PROXY type without a name ends up with.
  if (dwAccessType == INTERNET_OPEN_TYPE_DIRECT) {
    m_proxy = "-";
  } else if (dwAccessType == INTERNET_OPEN_TYPE_PROXY && pstrProxyName && *pstrProxyName) {
    m_proxy = pstrProxyName;
    // Only the first entry of a proxy list is kept, without its prefix:
    // "http=host:8080;https=other:8081" becomes "host:8080".
    if (strncasecmp(m_proxy.c_str(), "http=", 5) == 0) m_proxy = m_proxy.substr(5);
    m_proxy = m_proxy.substr(0, m_proxy.find_first_of(" ;"));
  }
}

CInternetSession::~CInternetSession() { Close(); }

// The session holds no transfer of its own; each CHttpFile owns and ends its own, so closing the
// session does not stop them.
void CInternetSession::Close() {}

// The four send and receive options share m_receiveTimeout, so the last one set wins and
// QueryOption answers the same value for all four.
BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue, DWORD) {
  switch (dwOption) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: m_connectTimeout = dwValue; break;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT: m_receiveTimeout = dwValue; break;
    default: break;
  }
  return TRUE;
}

BOOL CInternetSession::QueryOption(DWORD dwOption, DWORD& dwValue) const {
  switch (dwOption) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: dwValue = m_connectTimeout; return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT: dwValue = m_receiveTimeout; return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCSTR pstrServer, INTERNET_PORT nPort, LPCSTR pstrUserName,
                                                     LPCSTR pstrPassword) {
  return GetHttpConnection(pstrServer, 0, nPort, pstrUserName, pstrPassword);
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCSTR pstrServer, DWORD dwFlags, INTERNET_PORT nPort,
                                                     LPCSTR pstrUserName, LPCSTR pstrPassword) {
  // Only the name's presence is checked here; no contact is made with the server until a request
  // is sent.
  if (!pstrServer || !*pstrServer) Throw(ERROR_INTERNET_INVALID_URL, m_dwContext, "no server");
  return new CHttpConnection(this, pstrServer, nPort, (dwFlags & INTERNET_FLAG_SECURE) != 0, pstrUserName,
                             pstrPassword);
}

CHttpFile* CInternetSession::OpenURL(LPCSTR pstrURL, DWORD_PTR dwContext, DWORD, LPCSTR pstrHeaders,
                                     DWORD dwHeadersLength) {
  std::string url = pstrURL ? pstrURL : "";
  std::string scheme = Lower(url.substr(0, url.find(':')));
  if (url.find("://") == std::string::npos) Throw(ERROR_INTERNET_INVALID_URL, dwContext, "not an address");
  if (scheme != "http" && scheme != "https") Throw(ERROR_INTERNET_UNRECOGNIZED_SCHEME, dwContext, scheme);
  // A header length of 0 means NUL-terminated text here, which NormaliseHeaders expects as -1.
  auto* file = new CHttpFile(this, "GET", url, NormaliseHeaders(pstrHeaders, dwHeadersLength ? (int)dwHeadersLength : -1));
  try {
    file->Perform({}, {});
  } catch (...) {
    // The caller never receives the pointer when Perform throws, so the file has to be deleted
    // here before the exception goes on.
    delete file;
    throw;
  }
  return file;
}

// ---- CHttpConnection ----

CHttpConnection::CHttpConnection(CInternetSession* session, LPCSTR server, INTERNET_PORT port, bool secure,
                                 LPCSTR user, LPCSTR password)
    : m_session(session), m_server(server), m_user(user ? user : ""), m_password(password ? password : ""),
      m_port(port), m_secure(secure) {}

// Builds the URL and the headers but sends nothing; SendRequest does that. Either the connection
// or dwFlags can make the request secure.
CHttpFile* CHttpConnection::OpenRequest(LPCSTR pstrVerb, LPCSTR pstrObjectName, LPCSTR pstrReferer, DWORD_PTR,
                                        LPCSTR* ppstrAcceptTypes, LPCSTR, DWORD dwFlags) {
  bool secure = m_secure || (dwFlags & INTERNET_FLAG_SECURE);
  std::string url = secure ? "https://" : "http://";
  if (!m_user.empty()) url += m_user + (m_password.empty() ? "" : ":" + m_password) + "@";
  url += m_server;
  // Port 0 takes the scheme's default, and a default port is left out of the URL. A secure request
  // to port 8080 gets ":8080" after the server name, while one to 443 gets nothing.
  INTERNET_PORT port = m_port ? m_port : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
  if (port != (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT)) url += ":" + std::to_string(port);
  std::string object = pstrObjectName && *pstrObjectName ? pstrObjectName : "/";
  if (object[0] != '/') object = "/" + object;
  url += object;
  std::string headers;
  if (pstrReferer && *pstrReferer) headers += std::string("Referer: ") + pstrReferer + "\r\n";
  if (ppstrAcceptTypes) {
    std::string accept;
    for (LPCSTR* t = ppstrAcceptTypes; *t; ++t) accept += (accept.empty() ? "" : ", ") + std::string(*t);
    if (!accept.empty()) headers += "Accept: " + accept + "\r\n";
  }
  if (dwFlags & (INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE)) headers += "Pragma: no-cache\r\n";
  auto* file = new CHttpFile(m_session, pstrVerb && *pstrVerb ? pstrVerb : "GET", url, headers);
  file->m_bFollowRedirects = (dwFlags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  return file;
}

CHttpFile* CHttpConnection::OpenRequest(int nVerb, LPCSTR pstrObjectName, LPCSTR pstrReferer, DWORD_PTR dwContext,
                                        LPCSTR* ppstrAcceptTypes, LPCSTR pstrVersion, DWORD dwFlags) {
  // An index outside kVerbs throws instead of returning null.
  if (nVerb < 0 || nVerb >= (int)(sizeof kVerbs / sizeof kVerbs[0]))
    Throw(ERROR_INVALID_PARAMETER, dwContext, "unknown verb");
  return OpenRequest(kVerbs[nVerb], pstrObjectName, pstrReferer, dwContext, ppstrAcceptTypes, pstrVersion, dwFlags);
}

// ---- CHttpFile ----

// One request's transfer, on a thread of its own: it hands over the final answer's headers
// once they are in and then the body in pieces, never more than kWindow bytes ahead of the
// reader, so a long answer is never held whole.
struct CHttpFile::Transfer {
  static constexpr size_t kWindow = 256 * 1024;
  std::mutex lock;
  std::condition_variable changed;
  bool headersIn = false, over = false, answered = false, closing = false;
  long status = 0;
  std::string headers, pending, error;
  std::atomic<bool> cancel{false};
  std::thread worker;

  // Ends the worker before the members it uses go away. The flag is set under the lock so that a
  // worker about to wait in onBody cannot miss it, and the notify wakes one already waiting for
  // room. The caller must not hold the lock, or this would deadlock.
  ~Transfer() {
    {
      std::lock_guard<std::mutex> g(lock);
      closing = true;
    }
    cancel = true;
    changed.notify_all();
    if (worker.joinable()) worker.join();
  }

  // The worker's body. QHttpPerform runs without the lock; the callbacks and the final step take
  // it only to publish their results and wake the waiting caller.
  void Run(QHttpRequest request) {
    request.cancel = &cancel;
    request.onHeaders = [this](long s, const std::string& h) {
      std::lock_guard<std::mutex> g(lock);
      status = s;
      headers = h;
      headersIn = true;
      changed.notify_all();
    };
    request.onBody = [this](const char* data, size_t size) {
      std::unique_lock<std::mutex> l(lock);
      // Holds the transfer back until the reader has taken the pending bytes. The size is tested
      // before the append, so one piece can carry pending past kWindow.
      changed.wait(l, [this] { return closing || pending.size() < kWindow; });
      if (closing) return false;
      pending.append(data, size);
      changed.notify_all();
      return true;
    };
    QHttpResponse response;
    const bool ok = QHttpPerform(request, response);
    std::lock_guard<std::mutex> g(lock);
    over = true;
    answered = ok;
    error = response.error;
    // When onHeaders was not called for a successful request, the headers come from the response,
    // so that Perform still finds headersIn set.
    if (ok && !headersIn) {
      status = response.status;
      headers = response.headers;
      headersIn = true;
    }
    changed.notify_all();
  }
};

namespace {
// How often a caller that waits for a transfer looks at its session's cancel flag.
constexpr auto kCancelPoll = std::chrono::milliseconds(100);
}  // namespace

// The session is kept as a plain pointer and is used again while the body is read, so it must
// outlive the sending and reading of its files.
CHttpFile::CHttpFile(CInternetSession* session, std::string verb, std::string url, std::string headers)
    : m_session(session), m_verb(std::move(verb)), m_url(std::move(url)), m_headers(std::move(headers)) {}

CHttpFile::~CHttpFile() { Close(); }

// Resetting the transfer cancels it and waits for its thread to end. The status and the answer's
// headers stay, so they can still be queried after closing.
void CHttpFile::Close() {
  m_transfer.reset();
  m_body.clear();
  m_body.shrink_to_fit();
  m_pos = 0;
}

// Merges each given line into m_headers. REPLACE drops all lines of the same name first,
// ADD_IF_NEW without REPLACE refuses a name already there, and otherwise a second line of that
// name is added. Lines of the same call that came before a refused one stay added. Unlike in
// SendRequest, a length of 0 means no text and fails.
BOOL CHttpFile::AddRequestHeaders(LPCSTR pstrHeaders, DWORD dwFlags, int dwHeadersLen) {
  std::string add = NormaliseHeaders(pstrHeaders, dwHeadersLen);
  if (add.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t pos = 0;
  while (pos < add.size()) {
    // NormaliseHeaders ends each line with CR LF, so this search always succeeds; the same form in
    // m_headers keeps the inner loop simple.
    size_t end = add.find("\r\n", pos);
    std::string line = add.substr(pos, end - pos);
    pos = end + 2;
    std::string name = NameOf(line);
    // The lines already there with the same name.
    std::string kept;
    bool had = false;
    size_t p = 0;
    while (p < m_headers.size()) {
      size_t e = m_headers.find("\r\n", p);
      std::string old = m_headers.substr(p, e - p);
      p = e + 2;
      if (NameOf(old) == name) {
        had = true;
        if (dwFlags & HTTP_ADDREQ_FLAG_REPLACE) continue;
      }
      kept += old + "\r\n";
    }
    if (had && (dwFlags & HTTP_ADDREQ_FLAG_ADD_IF_NEW) && !(dwFlags & HTTP_ADDREQ_FLAG_REPLACE)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    m_headers = kept + line + "\r\n";
  }
  return TRUE;
}

BOOL CHttpFile::AddRequestHeaders(const CString& str, DWORD dwFlags) {
  return AddRequestHeaders((LPCSTR)str, dwFlags, str.GetLength());
}

// Sends the request and returns once the answer's headers are in. The extra headers go with this
// request only and are not added to m_headers, so a file can be sent again without them.
void CHttpFile::Perform(const std::string& extraHeaders, const std::string& body) {
  QHttpRequest req;
  req.method = m_verb;
  req.url = m_url;
  req.headers = m_headers + extraHeaders;
  req.body = body;
  req.followRedirects = m_bFollowRedirects;
  std::function<bool()> cancelled;
  if (m_session) {
    req.agent = m_session->m_agent;
    req.proxy = m_session->m_proxy;
    // A connect time-out of 0 becomes 30 seconds, whereas a receive time-out of 0 leaves the
    // request's own stall limit in place.
    req.connectTimeoutMs = m_session->m_connectTimeout ? m_session->m_connectTimeout : 30000;
    if (m_session->m_receiveTimeout) req.stallTimeoutMs = m_session->m_receiveTimeout;
    req.timeoutMs = m_session->m_totalTimeout;
    cancelled = m_session->m_cancelled;
  }
  const DWORD_PTR context = m_session ? m_session->m_dwContext : 0;
  m_transfer.reset();  // an earlier request of this file ends first
  m_sent = true;
  m_status = 0;
  m_answerHeaders.clear();
  m_body.clear();
  m_pos = 0;
  auto transfer = std::make_unique<Transfer>();
  try {
    // The thread gets a plain pointer to the Transfer. It stays valid because the Transfer lives
    // on the heap and its destructor joins the thread, even after ownership moves to m_transfer.
    transfer->worker = std::thread([t = transfer.get(), req = std::move(req)]() mutable { t->Run(std::move(req)); });
  } catch (const std::system_error& e) {
    Throw(ERROR_INTERNET_CANNOT_CONNECT, context, std::string("no thread for the transfer: ") + e.what());
  }
  Transfer& t = *transfer;
  std::unique_lock<std::mutex> l(t.lock);
  // Waits until there are headers or the worker is finished. Cancelling only sets the flag; the
  // loop goes on until the worker reports back. m_cancelled is called with the lock held, so it
  // should answer quickly.
  while (!t.headersIn && !t.over) {
    if (cancelled && cancelled()) t.cancel = true;
    t.changed.wait_for(l, kCancelPoll);
  }
  // Headers take precedence: if they arrived and the transfer has failed since, the request counts
  // as answered and Await throws later, when the body is read.
  if (!t.headersIn) {
    const std::string error = t.error;
    // The Transfer's destructor takes the same lock, so it must be released first. The error text
    // was copied because it goes away with the Transfer.
    l.unlock();
    transfer.reset();
    Throw(ErrorOf(error), context, error);
  }
  m_status = t.status;
  m_answerHeaders = t.headers;
  l.unlock();
  m_transfer = std::move(transfer);
}

// Refills m_body when everything in it has been read. It is const so that GetLength can use it,
// which is why m_body and m_pos are mutable.
bool CHttpFile::Await() const {
  if (m_pos < m_body.size()) return true;
  m_body.clear();
  m_pos = 0;
  if (!m_transfer) return false;
  Transfer& t = *m_transfer;
  std::unique_lock<std::mutex> l(t.lock);
  for (;;) {
    if (!t.pending.empty()) {
      // m_body was emptied above, so the swap leaves pending empty and the worker, if it was
      // waiting for room, can go on.
      m_body.swap(t.pending);
      t.changed.notify_all();
      return true;
    }
    // Tested only after pending, so bytes that arrived before a break are delivered before the
    // exception. The Transfer is kept, so a further read throws again.
    if (t.over) {
      if (!t.answered) Throw(ErrorOf(t.error), m_session ? m_session->m_dwContext : 0, t.error);
      return false;
    }
    if (m_session && m_session->m_cancelled && m_session->m_cancelled()) t.cancel = true;
    t.changed.wait_for(l, kCancelPoll);
  }
}

BOOL CHttpFile::SendRequest(LPCSTR pstrHeaders, DWORD dwHeadersLen, LPVOID lpOptional, DWORD dwOptionalLen) {
  std::string body;
  if (lpOptional && dwOptionalLen) body.assign(static_cast<const char*>(lpOptional), dwOptionalLen);
  Perform(NormaliseHeaders(pstrHeaders, dwHeadersLen ? (int)dwHeadersLen : -1), body);
  return TRUE;
}

BOOL CHttpFile::SendRequest(const CString& strHeaders, LPVOID lpOptional, DWORD dwOptionalLen) {
  return SendRequest((LPCSTR)strHeaders, (DWORD)strHeaders.GetLength(), lpOptional, dwOptionalLen);
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const {
  // The status is 0 before the first request and also after one that failed, since Perform clears
  // it at the start.
  if (!m_sent || !m_status) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  dwStatusCode = (DWORD)m_status;
  return TRUE;
}

// Returns the first line with this name, leading spaces removed. A header that is present but
// empty gives an empty string, distinct from the marker for a missing one. The status line is
// normally passed over because it has no colon.
std::string CHttpFile::Header(const char* name) const {
  std::string want = Lower(name);
  size_t pos = 0;
  while (pos < m_answerHeaders.size()) {
    size_t end = m_answerHeaders.find_first_of("\r\n", pos);
    std::string line = m_answerHeaders.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (line.find(':') != std::string::npos && NameOf(line) == want) {
      size_t v = line.find(':') + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      return line.substr(v);
    }
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return "\x01";  // not there (no header value holds this byte)
}

// The low 16 bits of dwInfoLevel choose the item; the high bits carry flags. For
// HTTP_QUERY_CUSTOM, str brings the header's name in and takes its value out. On failure str is
// left as it was.
BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD) const {
  std::string value = "\x01";
  switch (dwInfoLevel & 0xFFFF) {
    case HTTP_QUERY_STATUS_CODE:
      if (m_status) value = std::to_string(m_status);
      break;
    case HTTP_QUERY_STATUS_TEXT: {
      size_t sp1 = m_answerHeaders.find(' '), eol = m_answerHeaders.find("\r\n");
      size_t sp2 = sp1 == std::string::npos ? sp1 : m_answerHeaders.find(' ', sp1 + 1);
      // The text after the second space of the first line: in "HTTP/1.1 404 Not Found" the spaces
      // are at 8 and 12 and the line ends at 22, so 9 characters from 13 give "Not Found". A
      // second space beyond the line's end belongs to another header and does not count.
      if (sp2 != std::string::npos && sp2 < eol) value = m_answerHeaders.substr(sp2 + 1, eol - sp2 - 1);
      break;
    }
    case HTTP_QUERY_RAW_HEADERS_CRLF:
      if (!m_answerHeaders.empty()) value = m_answerHeaders;
      break;
    case HTTP_QUERY_RAW_HEADERS:
      if (!m_answerHeaders.empty()) {
        value = m_answerHeaders;
        for (size_t p; (p = value.find("\r\n")) != std::string::npos;) value.replace(p, 2, std::string(1, '\0'));
      }
      break;
    case HTTP_QUERY_CONTENT_TYPE: value = Header("Content-Type"); break;
    case HTTP_QUERY_CONTENT_LENGTH: value = Header("Content-Length"); break;
    case HTTP_QUERY_LOCATION: value = Header("Location"); break;
    case HTTP_QUERY_CUSTOM: value = Header(str); break;
    default: break;
  }
  if (value == "\x01") {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  str = CString(value.data(), (int)value.size());
  return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, LPVOID lpvBuffer, LPDWORD lpdwBufferLength, LPDWORD lpdwIndex) const {
  if (!lpdwBufferLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CString value;
  // For a custom query the buffer holds the header's name on entry, so it is copied out before the
  // result overwrites it.
  if ((dwInfoLevel & 0xFFFF) == HTTP_QUERY_CUSTOM && lpvBuffer) value = static_cast<LPCSTR>(lpvBuffer);
  if (!QueryInfo(dwInfoLevel, value, lpdwIndex)) return FALSE;
  if (dwInfoLevel & HTTP_QUERY_FLAG_NUMBER) {
    if (*lpdwBufferLength < sizeof(DWORD) || !lpvBuffer) {
      *lpdwBufferLength = sizeof(DWORD);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    DWORD n = (DWORD)strtoul(value, nullptr, 10);
    memcpy(lpvBuffer, &n, sizeof n);
    *lpdwBufferLength = sizeof(DWORD);
    return TRUE;
  }
  // The length asked for includes the NUL, the length reported on success does not: "text/html"
  // needs 10 bytes and then reports 9.
  DWORD need = (DWORD)value.GetLength() + 1;
  if (!lpvBuffer || *lpdwBufferLength < need) {
    *lpdwBufferLength = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(lpvBuffer, (LPCSTR)value, need);
  *lpdwBufferLength = need - 1;
  return TRUE;
}

// Gives at most what is buffered now, so fewer bytes than nCount do not mean the end; only 0 for a
// nonzero count does.
UINT CHttpFile::Read(void* lpBuf, UINT nCount) {
  if (!lpBuf || !nCount || !Await()) return 0;
  UINT n = (UINT)std::min<size_t>(nCount, m_body.size() - m_pos);
  memcpy(lpBuf, m_body.data() + m_pos, n);
  m_pos += n;
  return n;
}

// Reads up to the next LF and removes it with a CR before it. FALSE means no bytes were left at
// the start, so an empty line is TRUE with an empty string, and a last line without LF is still
// returned.
BOOL CHttpFile::ReadString(CString& rString) {
  rString.Empty();
  if (!Await()) return FALSE;
  std::string line;
  do {
    size_t end = m_body.find('\n', m_pos);
    if (end != std::string::npos) {
      line.append(m_body, m_pos, end - m_pos);
      m_pos = end + 1;
      break;
    }
    // The line continues in the next piece. The CR is removed only after the loop, so "ab\r"
    // followed by "\n" still gives "ab".
    line.append(m_body, m_pos, std::string::npos);
    m_pos = m_body.size();
  } while (Await());
  if (!line.empty() && line.back() == '\r') line.pop_back();
  rString = CString(line.data(), (int)line.size());
  return TRUE;
}

// Counts the unread bytes in m_body, not the whole answer. With none buffered it waits for some,
// and it can throw as a read does.
ULONGLONG CHttpFile::GetLength() const { return Await() ? m_body.size() - m_pos : 0; }
