// Test texts are written in UTF-8 and handed to the engine in GBK, as users type them.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

inline std::string Gbk(const std::string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == iconv_t(-1)) throw std::runtime_error("no GBK conversion");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = out.data();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1)) throw std::runtime_error("text not representable in GBK");
  out.resize(out.size() - outLeft);
  return out;
}
