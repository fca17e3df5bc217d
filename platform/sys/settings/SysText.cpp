/*
 * Converts names between GBK and UTF-8 through iconv, and scans GBK text without taking the second
 * byte of a character for a letter or separator. Pure ASCII is copied and never reaches iconv.
 * Other text goes through a converter kept per thread, whose state is reset before each run.
 */
#include "platform/sys/settings/SysText.h"

#include <iconv.h>

#include <cerrno>

namespace qsys {
namespace {

// One converter per direction and thread: iconv_t keeps shift state and is not thread-safe.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != (iconv_t)-1) iconv_close(cd);
  }
  std::string Run(std::string_view in) {
    if (cd == (iconv_t)-1) return std::string(in);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.resize(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
      // Taken anew each round, since growing `out` may move its buffer; `src` and `srcLeft` keep
      // their place, so after E2BIG the conversion goes on where it stopped.
      char* dst = out.data() + used;
      size_t dstLeft = out.size() - used;
      size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (r != (size_t)-1) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
      } else {
        // An invalid or truncated sequence: keep the byte and go on after it.
        if (dstLeft < 1) out.resize(out.size() * 2);
        out[used++] = *src++;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
      }
    }
    out.resize(used);
    return out;
  }
};

}  // namespace

std::string FoldCase(std::string_view s) {
  std::string r(s);
  for (size_t i = 0; i < r.size(); ++i) {
    unsigned char c = r[i];
    // Steps over both bytes of a pair: in C4 41 the 41 stays, though it equals 'A'.
    if (IsLead(c) && i + 1 < r.size())
      ++i;
    else if (c >= 'A' && c <= 'Z')
      r[i] = (char)(c + 32);
  }
  return r;
}

size_t LastSeparator(std::string_view s) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    // A trail byte may be 5C, the code of '\\'.
    if (IsLead((unsigned char)s[i]) && i + 1 < s.size())
      ++i;
    else if (s[i] == '\\' || s[i] == '/')
      last = i;
  }
  return last;
}

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  thread_local Converter conv("UTF-8", "GB18030");
  return conv.Run(gbk);
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  thread_local Converter conv("GB18030", "UTF-8");
  return conv.Run(utf8);
}

}  // namespace qsys
