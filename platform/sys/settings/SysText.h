// Private to platform/sys: GBK <-> UTF-8 for file names on disk. GBK is read and written
// through GB18030, its superset, so that any name found on disk comes back to the system.
// (The code page functions of platform/base put stand-ins for what does not convert and
// write plain GBK: right for text, but two names would meet in one and a name on disk
// outside GBK could not be opened again.)
#pragma once

#include <string>
#include <string_view>

#include "platform/base/Mbcs.h"

namespace qsys {

// GBK bytes to UTF-8. Bytes that do not convert are kept as they are.
std::string GbkToUtf8(std::string_view gbk);
// UTF-8 to GBK. Bytes that are not valid UTF-8 are kept as they are.
std::string Utf8ToGbk(std::string_view utf8);

// Whether a byte starts a double-byte GBK character (the next byte belongs to it).
inline bool IsLead(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }

// ASCII letters folded to lower case; the bytes of double-byte characters stay as they are
// (a trail byte may look like a letter). Names of sections, keys and files compare this way.
std::string FoldCase(std::string_view s);

// The position of the last '\\' or '/' that is not the trail byte of a double-byte
// character; npos when there is none.
size_t LastSeparator(std::string_view s);

inline bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace qsys
