// Conversion between the system's code page (GBK, code page 936) and Unicode, for the
// edges where text leaves or enters the system: drawing, file names, input, clipboard.
// GBK is read through GB18030, its superset. Bytes that do not decode become U+FFFD;
// characters GBK cannot hold become '?'.
#pragma once

#include <string>
#include <string_view>

std::string QGbkToUtf8(std::string_view gbk);
std::string QUtf8ToGbk(std::string_view utf8);
std::u32string QGbkToUtf32(std::string_view gbk);
std::string QUtf32ToGbk(std::u32string_view text);
std::u16string QGbkToUtf16(std::string_view gbk);
std::string QUtf16ToGbk(std::u16string_view text);
std::u16string QUtf8ToUtf16(std::string_view utf8);
std::string QUtf16ToUtf8(std::u16string_view text);
