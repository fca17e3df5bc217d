// HTTP over libcurl: one request with its answer, the download of an address to a file, and
// the Internet cache calls (the layer keeps no cache). The framework's session, connection
// and file classes (platform/afx/Internet.h) are built on QHttpPerform.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/base/WinTypes.h"

#define INET_E_DOWNLOAD_FAILURE ((HRESULT)0x800C0008L)
#define INET_E_RESOURCE_NOT_FOUND ((HRESULT)0x800C0005L)
#define INET_E_INVALID_URL ((HRESULT)0x800C0002L)

struct QHttpRequest {
  std::string method = "GET";
  std::string url;
  std::string headers;  // "Name: value" lines, separated by CR LF
  std::string body;     // sent when not empty (a POST's data)
  // "" the process-wide proxy (QSetHttpProxy); "-" none; otherwise "host:port".
  std::string proxy;
  std::string proxyUser, proxyPassword;
  std::string agent;
  DWORD connectTimeoutMs = 30000;
  // The whole exchange (0: no limit); a transfer that stalls below one byte per second for
  // `stallTimeoutMs` is given up either way, so nothing waits for ever.
  DWORD timeoutMs = 0;
  DWORD stallTimeoutMs = 60000;
  bool followRedirects = true;
  // Polled while the request runs (at least once a second, idle or not): once it holds, the
  // request is given up and QHttpPerform answers false ("cancelled").
  const std::atomic<bool>* cancel = nullptr;
  // The most bytes of the answer's body that are taken (0: no limit). A longer answer ends
  // there: the transfer stops, `cut` is set and the answer still counts as one.
  size_t maxBody = 0;
  // When set, the body goes here as it arrives instead of into `body` (so that a long answer
  // need not be held): false from it stops the transfer, which then counts as cut.
  std::function<bool(const char* data, size_t size)> onBody;
  // When set, told once the final answer's status and header lines are in, before its body
  // (not for the answers of redirections that are followed).
  std::function<void(long status, const std::string& headers)> onHeaders;
};

struct QHttpResponse {
  long status = 0;          // 0 when no answer came
  std::string headers;      // the raw header lines of the final answer, status line first
  std::string body;
  std::string error;        // why there was no answer
  bool cut = false;         // the body ended at `maxBody` or where the receiver stopped it
};

// Sends the request and waits for the whole answer. False when no answer came (the reason in
// `error`); an answer with an error status (404, 500) is still true.
bool QHttpPerform(const QHttpRequest& request, QHttpResponse& response);

// The proxy that requests use when they name none: "host:port", or "" for a direct
// connection (the environment's http_proxy is not used unless set here).
void QSetHttpProxy(const std::string& proxy, const std::string& user = {}, const std::string& password = {});

// Downloads `url` into `fileName` (a path of the system). The file is written under a
// temporary name and renamed when the whole answer arrived with a success status, so a
// failed download leaves any earlier file as it was. S_OK (0) or INET_E_DOWNLOAD_FAILURE.
HRESULT URLDownloadToFile(void* caller, LPCSTR url, LPCSTR fileName, DWORD reserved, void* callback);
inline HRESULT URLDownloadToFileA(void* c, LPCSTR u, LPCSTR f, DWORD r, void* cb) {
  return URLDownloadToFile(c, u, f, r, cb);
}
// Nothing is cached, so there is nothing to delete: TRUE.
BOOL DeleteUrlCacheEntry(LPCSTR url);
inline BOOL DeleteUrlCacheEntryA(LPCSTR url) { return DeleteUrlCacheEntry(url); }
