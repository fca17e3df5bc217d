#include "platform/sys/shell/Http.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/sys/process/LastError.h"
#include "platform/sys/process/LateLibrary.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/settings/SysText.h"

namespace {

// libcurl and the thirty-odd libraries it brings are loaded at the first request, not at
// start: most runs make none before the first frame, many none at all. Only its types and
// constants come from its header; the calls go through these pointers.
struct CurlCalls {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  void (*easy_cleanup)(CURL*);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// The loaded library's calls, or null (after one line in the run log) when it cannot be loaded.
const CurlCalls* LoadedCurl() {
  static const CurlCalls* calls = []() -> const CurlCalls* {
    static CurlCalls c{};
    void* lib = QLoadLateLibrary({"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"}, "http",
                                 "the HTTP library (libcurl)");
    if (!lib) return nullptr;
    const bool ok = QBindLateCall(lib, "curl_global_init", c.global_init) &&
                    QBindLateCall(lib, "curl_easy_init", c.easy_init) &&
                    QBindLateCall(lib, "curl_easy_setopt", c.easy_setopt) &&
                    QBindLateCall(lib, "curl_easy_perform", c.easy_perform) &&
                    QBindLateCall(lib, "curl_easy_getinfo", c.easy_getinfo) &&
                    QBindLateCall(lib, "curl_easy_strerror", c.easy_strerror) &&
                    QBindLateCall(lib, "curl_easy_cleanup", c.easy_cleanup) &&
                    QBindLateCall(lib, "curl_slist_append", c.slist_append) &&
                    QBindLateCall(lib, "curl_slist_free_all", c.slist_free_all);
    if (!ok) {
      std::fprintf(stderr, "http: the HTTP library (libcurl) lacks a call this program uses\n");
      return nullptr;
    }
    c.global_init(CURL_GLOBAL_DEFAULT);
    return &c;
  }();
  return calls;
}

std::mutex g_proxyLock;
std::string g_proxy, g_proxyUser, g_proxyPassword;

// What the callbacks of one transfer share.
struct Transfer {
  const QHttpRequest* request;
  QHttpResponse* response;
  size_t taken = 0;       // body bytes taken so far
  long blockStatus = 0;   // the status of the header block being read
  bool blockFollowed = false;  // that block is a redirection the transfer follows: no body of its own
  bool told = false;      // the final answer's headers went to onHeaders
};

bool IsFollowedRedirect(const QHttpRequest& request, long status, const std::string& headers) {
  if (!request.followRedirects) return false;
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
  std::string lower = headers;
  for (auto& c : lower) c = (char)tolower((unsigned char)c);
  return lower.find("\nlocation:") != std::string::npos;
}

size_t OnBody(char* p, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * n;
  if (t->blockFollowed) return bytes;  // a redirection's own text: not the answer
  if (!t->told && t->request->onHeaders) {
    t->told = true;
    t->request->onHeaders(t->blockStatus, t->response->headers);
  }
  size_t take = bytes;
  if (t->request->maxBody) take = std::min(bytes, t->request->maxBody - t->taken);
  if (take) {
    if (t->request->onBody) {
      if (!t->request->onBody(p, take)) {
        t->response->cut = true;
        return 0;  // stops the transfer
      }
    } else {
      t->response->body.append(p, take);
    }
    t->taken += take;
  }
  if (take < bytes) {
    t->response->cut = true;
    return 0;
  }
  return bytes;
}

size_t OnHeader(char* p, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string& headers = t->response->headers;
  std::string line(p, size * n);
  // A new status line (after a redirect or a 100 Continue) starts the final answer's headers.
  if (line.rfind("HTTP/", 0) == 0) {
    headers.clear();
    const size_t blank = line.find(' ');
    t->blockStatus = blank == std::string::npos ? 0 : std::strtol(line.c_str() + blank + 1, nullptr, 10);
    t->blockFollowed = false;
  }
  headers.append(line);
  if (line == "\r\n" || line == "\n") {
    // The block is complete: an interim answer or a redirection that is followed is not the
    // answer; any other is, and its receiver learns it before the body comes.
    t->blockFollowed = IsFollowedRedirect(*t->request, t->blockStatus, headers);
    if (t->blockStatus >= 200 && !t->blockFollowed && !t->told && t->request->onHeaders) {
      t->told = true;
      t->request->onHeaders(t->blockStatus, headers);
    }
  }
  return size * n;
}

}  // namespace

void QSetHttpProxy(const std::string& proxy, const std::string& user, const std::string& password) {
  std::lock_guard<std::mutex> g(g_proxyLock);
  g_proxy = proxy;
  g_proxyUser = user;
  g_proxyPassword = password;
}

namespace {
// A nonzero answer stops the transfer: the request's cancel flag was set.
int OnProgress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}
}  // namespace

bool QHttpPerform(const QHttpRequest& request, QHttpResponse& response) {
  response = QHttpResponse();
  const CurlCalls* lib = LoadedCurl();
  if (!lib) {
    response.error = "the HTTP library cannot be loaded";
    return false;
  }
  CURL* curl = lib->easy_init();
  if (!curl) {
    response.error = "no HTTP handle";
    return false;
  }
  std::string url = qsys::GbkToUtf8(request.url);
  lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
  lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  lib->easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, (long)request.connectTimeoutMs);
  if (request.timeoutMs) lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, (long)request.timeoutMs);
  lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, (long)std::max<DWORD>(1, request.stallTimeoutMs / 1000));
  if (request.cancel) {
    lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    lib->easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
    lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  Transfer transfer{&request, &response};
  lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  lib->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  lib->easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  if (!request.agent.empty()) lib->easy_setopt(curl, CURLOPT_USERAGENT, request.agent.c_str());

  std::string proxy = request.proxy, user = request.proxyUser, password = request.proxyPassword;
  if (proxy.empty()) {
    std::lock_guard<std::mutex> g(g_proxyLock);
    proxy = g_proxy, user = g_proxyUser, password = g_proxyPassword;
  }
  if (proxy.empty() || proxy == "-") proxy.clear();
  // An empty proxy is a direct connection, whatever the environment says.
  lib->easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  lib->easy_setopt(curl, CURLOPT_NOPROXY, "");
  if (!proxy.empty() && !user.empty()) {
    lib->easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str());
    lib->easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.c_str());
  }

  std::string method = request.method.empty() ? "GET" : request.method;
  for (auto& c : method) c = (char)toupper((unsigned char)c);
  if (method == "POST" || !request.body.empty()) {
    lib->easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)request.body.size());
  }
  if (method == "HEAD") lib->easy_setopt(curl, CURLOPT_NOBODY, 1L);
  else if (method != "GET" && method != "POST") lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());

  curl_slist* list = nullptr;
  size_t pos = 0;
  while (pos < request.headers.size()) {
    size_t end = request.headers.find_first_of("\r\n", pos);
    std::string line = request.headers.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!line.empty()) list = lib->slist_append(list, line.c_str());
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  // No "Expect: 100-continue" round trip before a body.
  list = lib->slist_append(list, "Expect:");
  lib->easy_setopt(curl, CURLOPT_HTTPHEADER, list);

  CURLcode rc = lib->easy_perform(curl);
  // An answer cut at its limit or by its receiver is an answer all the same.
  if (rc == CURLE_WRITE_ERROR && response.cut) rc = CURLE_OK;
  if (rc == CURLE_OK) {
    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // An answer without a body (HEAD) has its headers all the same.
    if (!transfer.told && request.onHeaders) request.onHeaders(response.status, response.headers);
  } else {
    response.error = rc == CURLE_ABORTED_BY_CALLBACK ? "cancelled" : lib->easy_strerror(rc);
    response.status = 0;
  }
  lib->slist_free_all(list);
  lib->easy_cleanup(curl);
  return rc == CURLE_OK;
}

HRESULT URLDownloadToFile(void*, LPCSTR url, LPCSTR fileName, DWORD, void*) {
  if (!url || !*url || !fileName || !*fileName) return INET_E_INVALID_URL;
  std::string path = QMapPath(fileName, true);
  std::string temp = path + ".part" + std::to_string(getpid());
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return INET_E_DOWNLOAD_FAILURE;
  // The answer goes to the file as it arrives, however long it is; a write that fails stops it.
  bool written = true;
  QHttpRequest req;
  req.url = url;
  req.onBody = [&](const char* data, size_t size) { return written = fwrite(data, 1, size, f) == size; };
  QHttpResponse resp;
  const bool answered = QHttpPerform(req, resp);
  written = fclose(f) == 0 && written;
  // Only a success status brings the file; an error page or an unfollowed redirect does not.
  if (!answered || resp.status < 200 || resp.status >= 300 || !written || rename(temp.c_str(), path.c_str()) != 0) {
    fprintf(stderr, "URLDownloadToFile(%s): %s\n", url,
            !answered ? resp.error.c_str()
            : !written ? "the file cannot be written"
                       : ("status " + std::to_string(resp.status)).c_str());
    unlink(temp.c_str());
    return INET_E_DOWNLOAD_FAILURE;
  }
  return 0;
}

BOOL DeleteUrlCacheEntry(LPCSTR) { return TRUE; }
