// The multi-byte character functions over the system's code page (GBK: bytes 0x81..0xFE
// lead a two-byte character), and the conversion to and from UTF-16 (WCHAR).
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_GBK 936
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400

BOOL IsDBCSLeadByte(BYTE c);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE c);
int _ismbblead(unsigned int c);
int _ismbbtrail(unsigned int c);
// Bytes of the character at p: 2 for a lead byte followed by a byte, else 1 (0 at the end).
size_t _mbclen(const unsigned char* p);

unsigned char* _mbsinc(const unsigned char* p);
// The start of the character before `current`, scanning from `start`; NULL at the start.
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current);
size_t _mbslen(const unsigned char* s);  // characters, not bytes
unsigned char* _mbschr(const unsigned char* s, unsigned int c);
unsigned char* _mbsrchr(const unsigned char* s, unsigned int c);
unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub);
int _mbscmp(const unsigned char* a, const unsigned char* b);
int _mbsicmp(const unsigned char* a, const unsigned char* b);
int _mbsnbcmp(const unsigned char* a, const unsigned char* b, size_t n);
// Copies at most n bytes, never half a character; pads like strncpy.
unsigned char* _mbsnbcpy(unsigned char* dst, const unsigned char* src, size_t n);
LPSTR CharNext(LPCSTR lpsz);
LPSTR CharPrev(LPCSTR lpszStart, LPCSTR lpszCurrent);
#define CharNextA CharNext
#define CharPrevA CharPrev

// Returns the units written (or needed when the output size is 0), 0 on failure with
// the last error set. A length of -1 converts up to and including the terminator.
int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

// Where wrapped GBK text may go on to a new line: the one rule that every control and DrawText
// wrap by. A line may end after a blank, and Chinese text between any two characters, but no
// line starts with a closing mark (。，、；：？！）」』】〉》” and the like, and the half-width
// ) ] . , ; : ! ?) nor ends with an opening one (（「『【〈《“ and the half-width ( [): where the
// width would break there, the character before the closing mark (or the opening mark itself)
// goes on to the next line with it.

// A GBK character as one number: its byte, or lead << 8 | trail for a double-byte one.
unsigned QGbkCharCode(const char* p, size_t len);

// True when a line may end between the characters `before` and `after` (QGbkCharCode values).
// `cjk` false: double-byte characters break only at blanks, as Latin words do.
bool QLineMayBreak(unsigned before, unsigned after, bool cjk = true);
