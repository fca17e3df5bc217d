// Where a page comes from and how its bytes become HTML text: addresses (http, https, file,
// res, about, plain paths), fetching, charsets, plain-text files and web archives (.mht).
// Inside of the web browser control; nothing here touches a window.
#pragma once

#include <map>
#include <atomic>
#include <string>
#include <vector>

namespace qhtml {

// Status codes of failed loads, as the browser's NavigateError reports them.
constexpr unsigned kErrInvalidUrl = 0x800C0002u;
constexpr unsigned kErrNoSession = 0x800C0003u;
constexpr unsigned kErrCannotConnect = 0x800C0004u;
constexpr unsigned kErrResourceNotFound = 0x800C0005u;
constexpr unsigned kErrDownloadFailure = 0x800C0008u;

// One load: the request and, once done, the answer.
struct Fetch {
  std::string url;
  std::string postData;  // a POST body when not empty
  std::string headers;   // extra request headers, CR LF separated
  // Answer.
  bool ok = false;
  unsigned status = 0;      // the NavigateError status when !ok (an HTTP status or one above)
  std::string contentType;  // "text/html", "text/plain", "image/png" ... (lower case, no parameters)
  std::string charset;      // from the answer's headers, lower case; may be empty
  std::string body;
  std::string finalUrl;     // after redirects
};

// True for addresses that go over the network.
bool IsHttpUrl(const std::string& url);
// The address of `ref` read against the document address `base` (a path, a query, a
// fragment, a scheme-relative or a full address).
std::string ResolveUrl(const std::string& base, const std::string& ref);
// Turns what a user or a caller typed into an address: a plain path becomes file:///...
// (backslashes and drives as the system writes them), "www." gains "http://".
std::string NormaliseUrl(const std::string& url);
// The system path of a file: address ("" when it is not one).
std::string FilePathOf(const std::string& url);
// Percent-encoding of form values, byte by byte (spaces as '+').
std::string FormEncode(const std::string& bytes);
std::string PercentDecode(const std::string& s);

// Loads an address that needs no network (file:, res:, about:) at once; false when the
// address is an HTTP one (the caller fetches it on a worker with FetchHttp).
bool FetchLocal(Fetch& f);
// Blocking HTTP(S) request through the layer's HTTP client; fills the answer fields. The
// request is given up soon after `*cancel` is set (when given).
void FetchHttp(Fetch& f, unsigned timeoutMs, const std::atomic<bool>* cancel = nullptr);

// The page's text as UTF-8: the charset from the answer, else from a meta tag, else the
// system's code page (GBK). Plain text is escaped and shown preformatted.
std::string DecodeToUtf8(const Fetch& f, std::string* charsetUsed = nullptr);
// Converts UTF-8 back into a charset (for form values); unknown charsets give GBK.
std::string EncodeFromUtf8(const std::string& utf8, const std::string& charset);
std::string ToUtf8(const std::string& bytes, const std::string& charset);

// A web archive: the parts of a MIME multipart file by their Content-Location, the first
// text/html part being the page.
struct Archive {
  std::string pageUrl;
  std::map<std::string, Fetch> parts;  // by location
};
bool ParseArchive(const std::string& bytes, Archive& out);

// A ready-made page that says why an address could not be shown.
std::string ErrorPage(const std::string& url, unsigned status);

}  // namespace qhtml
