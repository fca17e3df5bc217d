/*
 * Gets the bytes behind an address and turns them into UTF-8 markup. FetchLocal serves about:,
 * res: and file: addresses and declines HTTP ones, which FetchHttp gets over the network; both
 * need the address in the Fetch beforehand and put body, media type and any known charset there.
 * DecodeToUtf8 then settles the charset and yields the text. ParseArchive instead cuts a multipart
 * archive into one finished Fetch per part, filed by address. The address helpers make typed or
 * relative references absolute, and nothing is kept between calls except through the caller's
 * structures.
 */
#include "platform/html/HtmlSource.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/base/CodePage.h"
#include "platform/res/Resource.h"
#include "platform/sys/shell/Http.h"
#include "platform/sys/files/PathMap.h"

namespace qhtml {

namespace {

std::string LowerAscii(std::string s) {
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // and bytes of UTF-8 or GBK text can be negative as plain char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only the text is lowered, so the prefix has to be given in lower case or it can never match.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  return s.size() >= n && LowerAscii(s.substr(0, n)) == prefix;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A parameter of a header value ("text/html; charset=gbk" -> charset), quotes removed.
std::string HeaderParam(const std::string& value, const char* name) {
  // The search runs on a lowered copy but the value is cut from the original, as a multipart
  // boundary is case-sensitive. Lowering keeps the length, so positions agree in both strings.
  std::string low = LowerAscii(value);
  std::string key = std::string(name) + "=";
  size_t p = low.find(key);
  if (p == std::string::npos) return {};
  p += key.size();
  std::string v;
  if (p < value.size() && value[p] == '"') {
    // With no closing quote, the rest of the value is taken.
    size_t e = value.find('"', p + 1);
    v = value.substr(p + 1, e == std::string::npos ? std::string::npos : e - p - 1);
  } else {
    size_t e = value.find_first_of("; \t\r\n", p);
    v = value.substr(p, e == std::string::npos ? std::string::npos : e - p);
  }
  return v;
}

// The part before the first semicolon, or the whole value without one: "Text/HTML; charset=gbk"
// gives "text/html", so callers can compare with plain equality.
std::string MediaType(const std::string& value) {
  return LowerAscii(Trim(value.substr(0, value.find(';'))));
}

// The value of a header line in a block of "Name: value" lines (continuations joined).
std::string HeaderValue(const std::string& block, const char* name) {
  std::string want = LowerAscii(name) + ":";
  size_t pos = 0;
  while (pos < block.size()) {
    size_t end = block.find('\n', pos);
    if (end == std::string::npos) end = block.size();
    std::string line = block.substr(pos, end - pos);
    pos = end + 1;
    if (StartsWithNoCase(line, want.c_str())) {
      std::string v = line.substr(want.size());
      // A following line that begins with a space or tab continues the value and is joined with
      // one space, which is how a boundary on a line of its own is still found in Content-Type.
      // The first header of that name wins.
      while (pos < block.size() && (block[pos] == ' ' || block[pos] == '\t')) {
        size_t e2 = block.find('\n', pos);
        if (e2 == std::string::npos) e2 = block.size();
        v += ' ';
        v += Trim(block.substr(pos, e2 - pos));
        pos = e2 + 1;
      }
      return Trim(v);
    }
  }
  return {};
}

// Guesses the media type from the ending of a path or address, ignoring a query or fragment
// ("a.css?v=2" is text/css). Unknown endings count as HTML.
std::string TypeByExtension(const std::string& path) {
  std::string low = LowerAscii(path);
  size_t q = low.find_first_of("?#");
  if (q != std::string::npos) low.resize(q);
  auto ends = [&](const char* ext) {
    size_t n = std::strlen(ext);
    return low.size() >= n && low.compare(low.size() - n, n, ext) == 0;
  };
  if (ends(".txt") || ends(".log") || ends(".ini")) return "text/plain";
  if (ends(".mht") || ends(".mhtml")) return "multipart/related";
  if (ends(".css")) return "text/css";
  if (ends(".png")) return "image/png";
  if (ends(".gif")) return "image/gif";
  if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
  if (ends(".bmp")) return "image/bmp";
  return "text/html";
}

// The iconv name of a charset label; GB18030 for the GBK family and for labels iconv
// does not know.
std::string IconvName(const std::string& label) {
  std::string l = LowerAscii(Trim(label));
  // An empty label takes this branch too. GB18030 contains GBK and GB2312, so one decoder serves
  // them all.
  if (l.empty() || l == "gb2312" || l == "gbk" || l == "gb18030" || l == "x-gbk" || l == "cp936" ||
      l == "euc-cn" || l == "x-euc-cn" || l == "gb_2312-80")
    return "GB18030";
  if (l == "big5" || l == "x-x-big5" || l == "cn-big5" || l == "big5-hkscs") return "BIG5-HKSCS";
  if (l == "utf-8" || l == "utf8") return "UTF-8";
  // Windows-1252 agrees with Latin-1 on the printable characters and also has characters at 0x80
  // to 0x9F, where Latin-1 has only control codes.
  if (l == "iso-8859-1" || l == "latin1" || l == "us-ascii" || l == "ascii") return "WINDOWS-1252";
  // Opened only to learn whether iconv knows the label; Convert opens its own descriptor.
  iconv_t cd = iconv_open("UTF-8", l.c_str());
  if (cd == (iconv_t)-1) return "GB18030";
  iconv_close(cd);
  return l;
}

// Converts between two iconv charsets and carries on past input that does not decode. When iconv
// does not offer the pair, the input comes back unchanged.
std::string Convert(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return in;
  std::string out;
  out.resize(in.size() * 4 + 16);
  // iconv wants a non-const pointer to its input, though it does not write through it.
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char* dst = out.data();
  size_t room = out.size();
  while (left > 0) {
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        // iconv has already moved src and dst past what it converted, so the loop simply resumes.
        // Growing may move the string's storage, so dst is rebuilt from its offset.
        size_t used = dst - out.data();
        out.resize(out.size() * 2);
        dst = out.data() + used;
        room = out.size() - used;
        continue;
      }
      // A byte that does not decode is skipped with a replacement mark.
      ++src;
      --left;
      if (room < 4) continue;
      // U+FFFD can be written in UTF-8, but other target charsets may lack it and get a question
      // mark.
      if (std::strcmp(to, "UTF-8") == 0) {
        std::memcpy(dst, "\xEF\xBF\xBD", 3);
        dst += 3;
        room -= 3;
      } else {
        *dst++ = '?';
        --room;
      }
    }
  }
  iconv_close(cd);
  out.resize(dst - out.data());
  return out;
}

// Makes text fit for element content. Carriage returns are dropped, so CRLF becomes LF; quotes
// stay as they are, so the result does not suit attribute values.
std::string EscapeText(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 64);
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '\r': break;
      default: out += c;
    }
  }
  return out;
}

// Characters outside the alphabet, such as line breaks and the padding sign, are skipped, and
// fewer than 8 bits left at the end are dropped. "TWE=" brings 19, 22 and 4: after two characters
// 12 bits give 77 ('M'), after the third 10 bits give 97 ('a'), and 2 bits remain unused.
std::string Base64Decode(const std::string& in) {
  auto val = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (char c : in) {
    int v = val(c);
    if (v < 0) continue;
    // Old bits run off the top of the unsigned value harmlessly, since only the lowest bits not
    // yet written are read.
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// "a=3Db" becomes "a=b", and an equals sign at a line end disappears together with the line break.
// One followed by neither is kept as a character.
std::string QuotedPrintableDecode(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '=') {
      out += in[i];
      continue;
    }
    if (i + 1 < in.size() && (in[i + 1] == '\n' || in[i + 1] == '\r')) {  // soft line break
      ++i;
      // CRLF takes two steps, a single CR or LF one; the loop's own increment passes the last of
      // them.
      if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;
      continue;
    }
    // Checking both digits first also keeps stoi from throwing on text that is no number.
    if (i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
      out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += '=';
    }
  }
  return out;
}

}  // namespace

bool IsHttpUrl(const std::string& url) { return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"); }

// An incomplete or non-hexadecimal sequence stays as written, so "100%" is unchanged. A plus sign
// is not turned into a space, unlike in form data.
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Encodes bytes, not characters, so the value must already be in the form's charset. Space becomes
// a plus sign, and byte 0xD6 becomes "%D6" (13 picks 'D', 6 picks '6').
std::string FormEncode(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index outside the digit
  // table.
  for (unsigned char c : bytes) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string NormaliseUrl(const std::string& raw) {
  std::string url = Trim(raw);
  if (url.empty()) return url;
  std::string low = LowerAscii(url);
  if (low.rfind("www.", 0) == 0) return "http://" + url;
  // A scheme of two letters or more (one letter is a drive).
  size_t colon = url.find(':');
  // In "C:\x" the colon stands at index 1, so it falls through to the path mapping.
  if (colon != std::string::npos && colon > 1 &&
      std::all_of(url.begin(), url.begin() + static_cast<long>(colon),
                  [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }))
    return url;
  // A path of the system: mapped to the file it means, then written as a file: address.
  std::string path = QMapPath(url.c_str());
  std::string out = "file://";
  for (char c : path) {
    switch (c) {
      case '%': out += "%25"; break;
      case ' ': out += "%20"; break;
      case '#': out += "%23"; break;
      case '?': out += "%3F"; break;
      default: out += c;
    }
  }
  return out;
}

// The reverse of the file: form that NormaliseUrl writes; an address of another scheme gives an
// empty string. The query and fragment are cut before decoding, so an escaped "%23" in a file name
// survives.
std::string FilePathOf(const std::string& url) {
  if (!StartsWithNoCase(url, "file:")) return {};
  std::string rest = url.substr(5);
  size_t cut = rest.find_first_of("?#");
  if (cut != std::string::npos) rest.resize(cut);
  if (rest.rfind("///", 0) == 0) rest = rest.substr(2);
  else if (rest.rfind("//", 0) == 0) rest = rest.substr(2);
  // "file:///C:/x" names the drive path "C:/x".
  if (rest.size() >= 3 && rest[0] == '/' && std::isalpha(static_cast<unsigned char>(rest[1])) && rest[2] == ':')
    rest.erase(0, 1);
  return PercentDecode(rest);
}

std::string ResolveUrl(const std::string& base, const std::string& refRaw) {
  std::string ref = Trim(refRaw);
  if (ref.empty()) return base;
  size_t colon = ref.find(':');
  // A colon at index 1 is a drive letter, not a scheme.
  if (colon != std::string::npos && colon > 1) {
    std::string scheme = LowerAscii(ref.substr(0, colon));
    if (std::all_of(scheme.begin(), scheme.end(), [](char c) { return std::isalnum((unsigned char)c) || c == '+' || c == '-' || c == '.'; }))
      return ref;
  }
  size_t schemeEnd = base.find("://");
  std::string scheme = schemeEnd == std::string::npos ? "" : base.substr(0, schemeEnd + 3);
  std::string rest = schemeEnd == std::string::npos ? base : base.substr(schemeEnd + 3);
  size_t hostEnd = rest.find('/');
  std::string host = hostEnd == std::string::npos ? rest : rest.substr(0, hostEnd);
  std::string path = hostEnd == std::string::npos ? "/" : rest.substr(hostEnd);
  if (ref.rfind("//", 0) == 0) return base.substr(0, base.find(':') + 1) + ref;
  // A fragment replaces only the base's fragment and keeps its query, whereas a reference starting
  // with "?" below replaces both.
  if (ref[0] == '#') return base.substr(0, base.find('#')) + ref;
  size_t q = path.find_first_of("?#");
  std::string pathOnly = q == std::string::npos ? path : path.substr(0, q);
  if (ref[0] == '?') return scheme + host + pathOnly + ref;
  std::string joined;
  if (ref[0] == '/') {
    joined = ref;
  } else {
    joined = pathOnly.substr(0, pathOnly.rfind('/') + 1) + ref;
  }
  // "." and ".." segments.
  std::string tail;
  // The query is set aside first, so that slashes and dots in it are not taken for path segments.
  size_t tq = joined.find_first_of("?#");
  if (tq != std::string::npos) {
    tail = joined.substr(tq);
    joined.resize(tq);
  }
  std::vector<std::string> segs;
  size_t pos = 1;
  // The test includes the end position so that a trailing slash yields a last empty segment and
  // survives the rejoining.
  while (pos <= joined.size()) {
    size_t e = joined.find('/', pos);
    if (e == std::string::npos) e = joined.size();
    std::string seg = joined.substr(pos, e - pos);
    if (seg == "..") {
      // Surplus ".." segments at the root are ignored.
      if (!segs.empty()) segs.pop_back();
      // A path ending in ".." or "." names a directory; the empty segment keeps its final slash,
      // so "/a/b/.." becomes "/a/".
      if (e == joined.size()) segs.push_back("");
    } else if (seg == ".") {
      if (e == joined.size()) segs.push_back("");
    } else {
      segs.push_back(seg);
    }
    pos = e + 1;
  }
  std::string out;
  for (auto& s : segs) out += "/" + s;
  if (out.empty()) out = "/";
  return scheme + host + out + tail;
}

// The result says whether the address was handled here, not whether it succeeded: false means
// HTTP, left to FetchHttp, and true leaves the outcome in ok and status.
bool FetchLocal(Fetch& f) {
  const std::string& url = f.url;
  f.finalUrl = url;
  if (IsHttpUrl(url)) return false;
  f.ok = false;
  if (StartsWithNoCase(url, "about:")) {
    f.ok = true;
    f.contentType = "text/html";
    f.charset = "utf-8";
    f.body = "<html><body></body></html>";
    return true;
  }
  if (StartsWithNoCase(url, "res://")) {
    // res://<module>/<id or name>: an HTML resource of the program.
    std::string name = url.substr(url.rfind('/') + 1);
    const void* data = nullptr;
    DWORD size = 0;
    // A short name of digits alone is looked up as a resource number; the five-digit limit keeps
    // stoi within range.
    bool numeric = !name.empty() && name.size() <= 5 && std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit((unsigned char)c); });
    BOOL found = numeric ? QFindResourceData(nullptr, MAKEINTRESOURCE(std::stoi(name)), RT_HTML, &data, &size)
                         : QFindResourceData(nullptr, name.c_str(), RT_HTML, &data, &size);
    if (!found) {
      f.status = kErrResourceNotFound;
      return true;
    }
    f.ok = true;
    f.contentType = "text/html";
    // The bytes are copied, so the Fetch does not depend on the resource's memory. No charset is
    // set here, which leaves DecodeToUtf8 to look for one in the markup.
    f.body.assign(static_cast<const char*>(data), size);
    return true;
  }
  std::string path = FilePathOf(url);
  if (path.empty()) {
    f.status = kErrInvalidUrl;
    return true;
  }
  std::string linux = QMapPath(path.c_str());
  FILE* file = std::fopen(linux.c_str(), "rb");
  if (!file) {
    f.status = kErrResourceNotFound;
    return true;
  }
  char buf[65536];
  size_t n;
  f.body.clear();
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) f.body.append(buf, n);
  std::fclose(file);
  f.ok = true;
  f.contentType = TypeByExtension(path);
  return true;
}

// Blocks for the whole request. Body data alone decides between POST and GET, so a form posted
// with no data goes out as GET.
void FetchHttp(Fetch& f, unsigned timeoutMs, const std::atomic<bool>* cancel) {
  QHttpRequest req;
  req.cancel = cancel;
  req.url = f.url;
  req.method = f.postData.empty() ? "GET" : "POST";
  req.body = f.postData;
  req.headers = f.headers;
  req.timeoutMs = timeoutMs;
  // Connecting gets at most 30 seconds of the total: a limit of 60000 ms gives 30000, one of 10000
  // stays 10000.
  req.connectTimeoutMs = timeoutMs < 30000 ? timeoutMs : 30000;
  QHttpResponse resp;
  f.ok = false;
  f.finalUrl = f.url;
  if (!QHttpPerform(req, resp)) {
    f.status = kErrCannotConnect;
    return;
  }
  std::string type = HeaderValue(resp.headers, "Content-Type");
  f.contentType = type.empty() ? TypeByExtension(f.url) : MediaType(type);
  f.charset = LowerAscii(HeaderParam(type, "charset"));
  f.body = std::move(resp.body);
  // Body, type and charset are filled in before this test, so a server's own error page is there
  // even though ok stays false.
  if (resp.status >= 400) {
    f.status = static_cast<unsigned>(resp.status);
    return;
  }
  f.ok = true;
}

std::string ToUtf8(const std::string& bytes, const std::string& charset) {
  std::string name = IconvName(charset);
  if (name == "UTF-8") {
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
    // UTF-8 goes through iconv as well, so malformed bytes become replacement marks and do not
    // reach the parser.
    return Convert(bytes, "UTF-8", "UTF-8");
  }
  return Convert(bytes, "UTF-8", name.c_str());
}

// Uses the same label mapping as ToUtf8, so text goes back in the encoding the page was read with.
std::string EncodeFromUtf8(const std::string& utf8, const std::string& charset) {
  std::string name = IconvName(charset);
  if (name == "UTF-8") return utf8;
  return Convert(utf8, name.c_str(), "UTF-8");
}

// Settles the charset in falling order: a UTF-8 byte order mark, the charset already in the Fetch,
// a declaration in the first 4096 bytes of HTML, then GBK. The caller may pass null for
// charsetUsed; otherwise it receives the label chosen, not iconv's name for it.
std::string DecodeToUtf8(const Fetch& f, std::string* charsetUsed) {
  std::string charset = f.charset;
  if (f.body.rfind("\xEF\xBB\xBF", 0) == 0) charset = "utf-8";
  if (charset.empty() && f.contentType == "text/html") {
    // <meta ... charset=xxx> or <meta charset="xxx"> near the start.
    std::string head = LowerAscii(f.body.substr(0, 4096));
    size_t p = head.find("charset=");
    if (p != std::string::npos) {
      // Steps over "charset=" (8 characters) and any opening quote or space; the name then runs to
      // the first character that cannot belong to it, so both meta forms give the same label.
      p += 8;
      while (p < head.size() && (head[p] == '"' || head[p] == '\'' || head[p] == ' ')) ++p;
      size_t e = p;
      while (e < head.size() && (std::isalnum((unsigned char)head[e]) || head[e] == '-' || head[e] == '_')) ++e;
      charset = head.substr(p, e - p);
    }
  }
  if (charset.empty()) charset = "gbk";
  if (charsetUsed) *charsetUsed = charset;
  std::string text = ToUtf8(f.body, charset);
  // Plain text is escaped and wrapped in pre, so the HTML parser shows its tags literally and
  // keeps its line breaks.
  if (f.contentType == "text/plain") return "<html><body><pre>" + EscapeText(text) + "</pre></body></html>";
  return text;
}

// Splits a multipart archive at its boundary lines. It fails when there is no header block, no
// boundary or no HTML part, and the first HTML part becomes the page.
bool ParseArchive(const std::string& bytes, Archive& out) {
  size_t headEnd = bytes.find("\r\n\r\n");
  size_t sepLen = 4;
  size_t lf = bytes.find("\n\n");
  // The header ends at whichever blank line comes first, CRLF or bare LF; if neither exists,
  // headEnd stays npos and the next test rejects the input.
  if (headEnd == std::string::npos || (lf != std::string::npos && lf < headEnd)) {
    headEnd = lf;
    sepLen = 2;
  }
  if (headEnd == std::string::npos) return false;
  std::string head = bytes.substr(0, headEnd);
  std::string boundary = HeaderParam(HeaderValue(head, "Content-Type"), "boundary");
  if (boundary.empty()) return false;
  std::string delim = "--" + boundary;
  // Starting after the header passes over any introductory text before the first part.
  size_t pos = bytes.find(delim, headEnd + sepLen);
  int index = 0;
  while (pos != std::string::npos) {
    pos += delim.size();
    // A delimiter followed by two dashes closes the archive.
    if (bytes.compare(pos, 2, "--") == 0) break;
    size_t next = bytes.find(delim, pos);
    std::string part = bytes.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    // Advanced before the checks below, so that each continue moves on to the next part.
    pos = next;
    size_t start = part.find_first_not_of("\r\n");
    if (start == std::string::npos) continue;
    part = part.substr(start);
    size_t he = part.find("\r\n\r\n");
    size_t hl = 4;
    size_t lf2 = part.find("\n\n");
    if (he == std::string::npos || (lf2 != std::string::npos && lf2 < he)) {
      he = lf2;
      hl = 2;
    }
    if (he == std::string::npos) continue;
    std::string ph = part.substr(0, he);
    std::string body = part.substr(he + hl);
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    std::string enc = LowerAscii(HeaderValue(ph, "Content-Transfer-Encoding"));
    if (enc == "base64") body = Base64Decode(body);
    else if (enc == "quoted-printable") body = QuotedPrintableDecode(body);
    Fetch f;
    std::string type = HeaderValue(ph, "Content-Type");
    f.contentType = type.empty() ? "text/html" : MediaType(type);
    f.charset = LowerAscii(HeaderParam(type, "charset"));
    f.body = std::move(body);
    f.ok = true;
    f.url = HeaderValue(ph, "Content-Location");
    // A part without a location still needs a distinct key. The index counts the parts kept so
    // far, so if the third one has none it becomes "mhtml-part-2".
    if (f.url.empty()) f.url = "mhtml-part-" + std::to_string(index);
    f.finalUrl = f.url;
    // The address is copied here before the next line moves the Fetch away.
    if (out.pageUrl.empty() && f.contentType == "text/html") out.pageUrl = f.url;
    out.parts[f.url] = std::move(f);
    ++index;
  }
  return !out.pageUrl.empty();
}

std::string ErrorPage(const std::string& url, unsigned status) {
  char code[32];
  // Values below 1000 are shown as HTTP statuses (404 gives "HTTP 404"), larger ones as eight
  // hexadecimal digits (5000 gives "0x00001388").
  std::snprintf(code, sizeof code, status < 1000 ? "HTTP %u" : "0x%08X", status);
  // "无法显示网页" (the page cannot be shown), as character references so that the page
  // is plain ASCII whatever the build's literal encoding.
  return "<html><head><title>&#x65E0;&#x6CD5;&#x663E;&#x793A;&#x7F51;&#x9875;</title></head><body>"
         "<h3>&#x65E0;&#x6CD5;&#x663E;&#x793A;&#x7F51;&#x9875;</h3><p>" +
         EscapeText(url) + "</p><p>" + code + "</p></body></html>";
}

}  // namespace qhtml
