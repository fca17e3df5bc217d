/*
 * Performs blocking HTTP requests through libcurl and builds a download-to-file call on top of
 * them. Each request gets its own curl handle, while the library's one-time setup and the default
 * proxy are shared by the whole process. Callbacks collect the body and headers in the response as
 * data arrives, and an optional flag lets another thread cancel the transfer.
 */
#include "platform/sys/Http.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/sys/LastError.h"
#include "platform/sys/PathMap.h"
#include "platform/sys/SysText.h"

namespace {

std::once_flag g_curlInit;
// Guards the three strings as a set, so that a request never pairs one proxy with another's
// password.
std::mutex g_proxyLock;
std::string g_proxy, g_proxyUser, g_proxyPassword;

// libcurl takes a returned count other than the one it passed as a write error and stops the
// transfer.
size_t OnBody(char* p, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(p, size * n);
  return size * n;
}

size_t OnHeader(char* p, size_t size, size_t n, void* user) {
  auto* headers = static_cast<std::string*>(user);
  std::string line(p, size * n);
  // A new status line (after a redirect or a 100 Continue) starts the final answer's headers.
  if (line.rfind("HTTP/", 0) == 0) headers->clear();
  headers->append(line);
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

// True means that an HTTP answer arrived, whatever its status: a 404 returns true, so callers must
// check the status too. After a failure the body and headers may hold what came before it.
bool QHttpPerform(const QHttpRequest& request, QHttpResponse& response) {
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // The callbacks append, so a response object used before must start empty.
  response = QHttpResponse();
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.error = "no HTTP handle";
    return false;
  }
  std::string url = qsys::GbkToUtf8(request.url);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, (long)request.connectTimeoutMs);
  // Zero leaves the whole transfer without a time limit; the stall limit below still applies.
  if (request.timeoutMs) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, (long)request.timeoutMs);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // The limit is in whole seconds: 2500 ms becomes 2, and 500 ms becomes 0 and is raised to 1,
  // because 0 would turn the check off.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, (long)std::max<DWORD>(1, request.stallTimeoutMs / 1000));
  if (request.cancel) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
    // libcurl calls the progress function only when this is off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);
  if (!request.agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.agent.c_str());

  // User and password come from the same place as the proxy: the request's own, or the
  // process-wide ones when it names none. A proxy of "-" asks for a direct connection.
  std::string proxy = request.proxy, user = request.proxyUser, password = request.proxyPassword;
  if (proxy.empty()) {
    std::lock_guard<std::mutex> g(g_proxyLock);
    proxy = g_proxy, user = g_proxyUser, password = g_proxyPassword;
  }
  if (proxy.empty() || proxy == "-") proxy.clear();
  // An empty proxy is a direct connection, whatever the environment says.
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  // Overrides a no_proxy environment variable, which could otherwise bypass the chosen proxy for
  // some hosts.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  if (!proxy.empty() && !user.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.c_str());
  }

  std::string method = request.method.empty() ? "GET" : request.method;
  for (auto& c : method) c = (char)toupper((unsigned char)c);
  if (method == "POST" || !request.body.empty()) {
    // libcurl keeps this pointer without copying, so the request's body must stay unchanged until
    // the transfer ends. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)request.body.size());
  }
  // HEAD needs its own option, as a mere change of verb would leave libcurl waiting for a body.
  // Other verbs, such as PUT, replace the verb and keep any body set above.
  if (method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  else if (method != "GET" && method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());

  curl_slist* list = nullptr;
  size_t pos = 0;
  // The text is cut at either line-end character, so "A: 1\r\nB: 2" gives an empty piece between
  // '\r' and '\n', which is skipped.
  while (pos < request.headers.size()) {
    size_t end = request.headers.find_first_of("\r\n", pos);
    std::string line = request.headers.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!line.empty()) list = curl_slist_append(list, line.c_str());
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  // No "Expect: 100-continue" round trip before a body.
  list = curl_slist_append(list, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);

  CURLcode rc = curl_easy_perform(curl);
  if (rc == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  } else {
    response.error = rc == CURLE_ABORTED_BY_CALLBACK ? "cancelled" : curl_easy_strerror(rc);
    response.status = 0;
  }
  // The handle uses the list without copying it, so it can be freed only after the transfer.
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return rc == CURLE_OK;
}

HRESULT URLDownloadToFile(void*, LPCSTR url, LPCSTR fileName, DWORD, void*) {
  if (!url || !*url || !fileName || !*fileName) return INET_E_INVALID_URL;
  QHttpRequest req;
  req.url = url;
  QHttpResponse resp;
  // Only a success status brings the file; an error page or an unfollowed redirect does not.
  if (!QHttpPerform(req, resp) || resp.status < 200 || resp.status >= 300) {
    fprintf(stderr, "URLDownloadToFile(%s): %s\n", url,
            resp.error.empty() ? ("status " + std::to_string(resp.status)).c_str() : resp.error.c_str());
    return INET_E_DOWNLOAD_FAILURE;
  }
  // The body goes to a temporary file beside the target and is then renamed over it, so a failed
  // write leaves an existing file untouched.
  std::string path = QMapPath(fileName, true);
  std::string temp = path + ".part" + std::to_string(getpid());
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return INET_E_DOWNLOAD_FAILURE;
  bool ok = fwrite(resp.body.data(), 1, resp.body.size(), f) == resp.body.size();
  // fclose comes first in the condition so that it runs even after a short write; it also reports
  // errors in flushing the buffered data.
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return INET_E_DOWNLOAD_FAILURE;
  }
  return 0;
}

// Downloads here always fetch anew and keep no cache, so there is no entry to delete.
BOOL DeleteUrlCacheEntry(LPCSTR) { return TRUE; }
