// The framework's HTTP classes over QHttpPerform (platform/sys/Http.h): a session with its
// agent, proxy and time-outs; connections to a server; request files that collect headers,
// send with an optional body and then read the answer. SendRequest returns once the answer's
// headers are in; the body is read as it arrives (a transfer of its own runs beside the
// caller and holds only a small window of the body ahead of the reads). Failures to reach the
// server throw CInternetException, and so does a read when the transfer broke off; answers
// with error statuses do not, the caller reads the status code.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Exception.h"
#include "platform/base/String.h"

typedef WORD INTERNET_PORT;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3
#define PRE_CONFIG_INTERNET_ACCESS INTERNET_OPEN_TYPE_PRECONFIG

#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

#define INTERNET_FLAG_TRANSFER_ASCII 0x00000001
#define INTERNET_FLAG_TRANSFER_BINARY 0x00000002
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000
#define INTERNET_FLAG_SECURE 0x00800000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000
#define INTERNET_FLAG_DONT_CACHE INTERNET_FLAG_NO_CACHE_WRITE
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100
#define INTERNET_FLAG_KEEP_CONNECTION 0x00400000
#define INTERNET_FLAG_EXISTING_CONNECT 0x20000000
#define INTERNET_FLAG_RELOAD 0x80000000

#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_CONNECT_RETRIES 3
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
#define INTERNET_OPTION_DATA_SEND_TIMEOUT 7
#define INTERNET_OPTION_DATA_RECEIVE_TIMEOUT 8

#define HTTP_VERB_POST 0
#define HTTP_VERB_GET 1
#define HTTP_VERB_HEAD 2
#define HTTP_VERB_PUT 3
#define HTTP_VERB_DELETE 6

#define HTTP_ADDREQ_FLAG_ADD_IF_NEW 0x10000000
#define HTTP_ADDREQ_FLAG_ADD 0x20000000
#define HTTP_ADDREQ_FLAG_REPLACE 0x80000000

#define HTTP_QUERY_CONTENT_TYPE 1
#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_STATUS_TEXT 20
#define HTTP_QUERY_RAW_HEADERS 21
#define HTTP_QUERY_RAW_HEADERS_CRLF 22
#define HTTP_QUERY_LOCATION 33
#define HTTP_QUERY_CUSTOM 65535
#define HTTP_QUERY_FLAG_NUMBER 0x20000000

#define HTTP_STATUS_OK 200
#define HTTP_STATUS_MOVED 301
#define HTTP_STATUS_REDIRECT 302
#define HTTP_STATUS_NOT_MODIFIED 304
#define HTTP_STATUS_BAD_REQUEST 400
#define HTTP_STATUS_DENIED 401
#define HTTP_STATUS_FORBIDDEN 403
#define HTTP_STATUS_NOT_FOUND 404
#define HTTP_STATUS_SERVER_ERROR 500

#define ERROR_INTERNET_TIMEOUT 12002
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_HTTP_HEADER_NOT_FOUND 12150

class CInternetException : public CException {
  DECLARE_DYNAMIC(CInternetException)
 public:
  explicit CInternetException(DWORD dwError) : m_dwContext(0), m_dwError(dwError) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
  DWORD_PTR m_dwContext;
  DWORD m_dwError;
  CString m_strReason;  // the transport's own words
};

class CHttpConnection;
class CHttpFile;

class CInternetSession {
 public:
  // With INTERNET_OPEN_TYPE_PROXY the proxy is "host:port" (an "http=" prefix is allowed);
  // DIRECT never uses one; PRECONFIG uses the layer's proxy setting (QSetHttpProxy).
  explicit CInternetSession(LPCSTR pstrAgent = nullptr, DWORD_PTR dwContext = 1,
                            DWORD dwAccessType = INTERNET_OPEN_TYPE_PRECONFIG, LPCSTR pstrProxyName = nullptr,
                            LPCSTR pstrProxyBypass = nullptr, DWORD dwFlags = 0);
  virtual ~CInternetSession();
  // The time-outs in milliseconds; other options are accepted and have no effect.
  BOOL SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags = 0);
  BOOL QueryOption(DWORD dwOption, DWORD& dwValue) const;
  CHttpConnection* GetHttpConnection(LPCSTR pstrServer, INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                     LPCSTR pstrUserName = nullptr, LPCSTR pstrPassword = nullptr);
  CHttpConnection* GetHttpConnection(LPCSTR pstrServer, DWORD dwFlags, INTERNET_PORT nPort,
                                     LPCSTR pstrUserName = nullptr, LPCSTR pstrPassword = nullptr);
  // Fetches an http:// or https:// address with GET; the file holds the answer whatever
  // its status. Throws CInternetException when the address is not HTTP or the server cannot
  // be reached. The caller deletes the file.
  CHttpFile* OpenURL(LPCSTR pstrURL, DWORD_PTR dwContext = 1, DWORD dwFlags = INTERNET_FLAG_TRANSFER_ASCII,
                     LPCSTR pstrHeaders = nullptr, DWORD dwHeadersLength = 0);
  virtual void Close();

  // What requests of this session use. m_totalTimeout (milliseconds, 0 none) bounds a whole
  // request, headers and body, however steadily the server trickles; m_cancelled, when set,
  // is asked several times a second by the thread that waits for a request, which gives the
  // request up once it answers true.
  std::string m_agent, m_proxy;
  DWORD m_connectTimeout = 30000, m_receiveTimeout = 0, m_totalTimeout = 0;
  std::function<bool()> m_cancelled;
  DWORD_PTR m_dwContext;
};

class CHttpConnection {
 public:
  CHttpConnection(CInternetSession* session, LPCSTR server, INTERNET_PORT port, bool secure,
                  LPCSTR user, LPCSTR password);
  virtual ~CHttpConnection() = default;
  // The caller deletes the file.
  CHttpFile* OpenRequest(LPCSTR pstrVerb, LPCSTR pstrObjectName, LPCSTR pstrReferer = nullptr,
                         DWORD_PTR dwContext = 1, LPCSTR* ppstrAcceptTypes = nullptr,
                         LPCSTR pstrVersion = nullptr, DWORD dwFlags = INTERNET_FLAG_EXISTING_CONNECT);
  CHttpFile* OpenRequest(int nVerb, LPCSTR pstrObjectName, LPCSTR pstrReferer = nullptr, DWORD_PTR dwContext = 1,
                         LPCSTR* ppstrAcceptTypes = nullptr, LPCSTR pstrVersion = nullptr,
                         DWORD dwFlags = INTERNET_FLAG_EXISTING_CONNECT);
  virtual void Close() {}
  CString GetServerName() const { return CString(m_server.c_str()); }

 private:
  CInternetSession* m_session;
  std::string m_server, m_user, m_password;
  INTERNET_PORT m_port;
  bool m_secure;
};

class CHttpFile {
 public:
  CHttpFile(CInternetSession* session, std::string verb, std::string url, std::string headers);
  virtual ~CHttpFile();
  BOOL AddRequestHeaders(LPCSTR pstrHeaders, DWORD dwFlags = HTTP_ADDREQ_FLAG_ADD_IF_NEW, int dwHeadersLen = -1);
  BOOL AddRequestHeaders(const CString& str, DWORD dwFlags = HTTP_ADDREQ_FLAG_ADD_IF_NEW);
  // Sends the request with its headers and the optional body and reads the whole answer.
  // Throws CInternetException when no answer comes.
  BOOL SendRequest(LPCSTR pstrHeaders = nullptr, DWORD dwHeadersLen = 0, LPVOID lpOptional = nullptr,
                   DWORD dwOptionalLen = 0);
  BOOL SendRequest(const CString& strHeaders, LPVOID lpOptional = nullptr, DWORD dwOptionalLen = 0);
  BOOL QueryInfoStatusCode(DWORD& dwStatusCode) const;
  // A header of the answer by its HTTP_QUERY_ number (or the raw headers); FALSE with
  // ERROR_HTTP_HEADER_NOT_FOUND when the answer has none.
  BOOL QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD lpdwIndex = nullptr) const;
  BOOL QueryInfo(DWORD dwInfoLevel, LPVOID lpvBuffer, LPDWORD lpdwBufferLength, LPDWORD lpdwIndex = nullptr) const;
  // The answer's body, from where the last read ended; waits for bytes that are still on
  // their way. 0 at its end; throws CInternetException when the transfer broke off.
  UINT Read(void* lpBuf, UINT nCount);
  BOOL ReadString(CString& rString);
  // The bytes that can be read without waiting (at least one unless the body is over).
  ULONGLONG GetLength() const;
  CString GetFileURL() const { return CString(m_url.c_str()); }
  CString GetVerb() const { return CString(m_verb.c_str()); }
  virtual void Close();
  // Whether the request follows redirections (INTERNET_FLAG_NO_AUTO_REDIRECT clears it).
  bool m_bFollowRedirects = true;

 private:
  struct Transfer;
  void Perform(const std::string& extraHeaders, const std::string& body);
  // Waits until bytes past m_pos are buffered or the body is over; false at its end.
  bool Await() const;
  std::string Header(const char* name) const;
  friend class CInternetSession;

  CInternetSession* m_session;
  std::string m_verb, m_url, m_headers;
  bool m_sent = false;
  long m_status = 0;
  std::string m_answerHeaders;
  // The bytes taken from the transfer that are not read yet start at m_pos.
  mutable std::string m_body;
  mutable size_t m_pos = 0;
  std::unique_ptr<Transfer> m_transfer;
};
