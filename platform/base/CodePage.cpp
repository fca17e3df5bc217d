/*
 * Converts whole strings between encodings through iconv. Each public function names the two
 * encodings, the size of one input unit and a replacement. Get then supplies the calling thread's
 * cached descriptor and Run does the loop. Wide results leave Run as raw little-endian bytes,
 * which FromBytes repacks into characters, so the host must be little-endian too.
 */
#include "platform/base/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

namespace {

// iconv descriptors keep state and are not thread-safe: one per direction and thread.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (m_cd != (iconv_t)-1) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; an input unit that does not convert (of `inUnit` bytes, or one byte of
  // an undecodable sequence) is replaced by `bad` and skipped.
  std::string Run(const char* in, size_t inLen, size_t inUnit, std::string_view bad) const {
    std::string out;
    // An encoding pair that iconv cannot open yields an empty string, not an error.
    if (m_cd == (iconv_t)-1) return out;
    // The descriptor is reused from call to call, so shift state left by the last text is cleared
    // first.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char buf[4096];
    char* src = const_cast<char*>(in);
    size_t left = inLen;
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      const size_t r = iconv(m_cd, &src, &left, &dst, &room);
      // Appended before the result is checked, because a failing call has still converted
      // everything ahead of the bad unit.
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r != (size_t)-1) continue;
      // Only the buffer was full: src and left have already advanced, so the loop goes on with an
      // empty buffer.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated at the end): replace one unit and go on.
      const size_t skip = std::min(left, inUnit);
      out.append(bad);
      src += skip;
      left -= skip;
      iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf;
    size_t room = sizeof buf;
    // Flushes what a stateful target encoding still needs to close the text.
    iconv(m_cd, nullptr, nullptr, &dst, &room);
    out.append(buf, static_cast<size_t>(dst - buf));
    return out;
  }

 private:
  iconv_t m_cd;
};

const Converter& Get(const char* to, const char* from) {
  // One cache per thread, so no lock is needed; the reference returned stays good until the thread
  // ends.
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> cache;
  auto& slot = cache[{to, from}];
  if (!slot) slot = std::make_unique<Converter>(to, from);
  return *slot;
}

const char kReplacementUtf8[] = "\xEF\xBF\xBD";
// Holds zero bytes and no terminator, so callers pass the length explicitly.
const char kReplacementUtf32[] = {'\xFD', '\xFF', 0, 0};
const char kReplacementUtf16[] = {'\xFD', '\xFF'};

template <class C>
std::basic_string<C> FromBytes(const std::string& s) {
  // The division drops an incomplete last character: 7 bytes give 3 UTF-16 units.
  std::basic_string<C> r(s.size() / sizeof(C), C());
  std::memcpy(r.data(), s.data(), r.size() * sizeof(C));
  return r;
}

}  // namespace

std::string QGbkToUtf8(std::string_view gbk) {
  return Get("UTF-8", "GB18030").Run(gbk.data(), gbk.size(), 1, kReplacementUtf8);
}

std::string QUtf8ToGbk(std::string_view utf8) { return Get("GBK", "UTF-8").Run(utf8.data(), utf8.size(), 1, "?"); }

std::u32string QGbkToUtf32(std::string_view gbk) {
  return FromBytes<char32_t>(
      Get("UTF-32LE", "GB18030").Run(gbk.data(), gbk.size(), 1, std::string_view(kReplacementUtf32, 4)));
}

std::string QUtf32ToGbk(std::u32string_view text) {
  return Get("GBK", "UTF-32LE").Run(reinterpret_cast<const char*>(text.data()), text.size() * 4, 4, "?");
}

std::u16string QGbkToUtf16(std::string_view gbk) {
  return FromBytes<char16_t>(
      Get("UTF-16LE", "GB18030").Run(gbk.data(), gbk.size(), 1, std::string_view(kReplacementUtf16, 2)));
}

std::string QUtf16ToGbk(std::u16string_view text) {
  return Get("GBK", "UTF-16LE").Run(reinterpret_cast<const char*>(text.data()), text.size() * 2, 2, "?");
}

std::u16string QUtf8ToUtf16(std::string_view utf8) {
  return FromBytes<char16_t>(
      Get("UTF-16LE", "UTF-8").Run(utf8.data(), utf8.size(), 1, std::string_view(kReplacementUtf16, 2)));
}

std::string QUtf16ToUtf8(std::u16string_view text) {
  return Get("UTF-8", "UTF-16LE").Run(reinterpret_cast<const char*>(text.data()), text.size() * 2, 2, kReplacementUtf8);
}
