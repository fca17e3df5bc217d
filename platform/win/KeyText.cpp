/*
 * Changes the case of ASCII letters in GBK text in place, stepping over double-byte pairs so that
 * a trail byte such as 0x61 is not taken for 'a'. The counted and zero-terminated forms share that
 * walk and differ in how they find the end.
 */
#include "platform/win/KeyText.h"

namespace {

// A GBK lead byte with a trail byte after it: the pair is one character.
bool IsPair(const char* p) {
  unsigned char c = (unsigned char)p[0];
  return c >= 0x81 && c <= 0xFE && p[1] != 0;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

template <char (*Convert)(char)>
DWORD ConvertBuffer(LPSTR text, DWORD length) {
  if (!text) return 0;
  DWORD i = 0;
  while (i < length) {
    // A lead byte in the last counted place is not tested as a pair, which would read past the
    // buffer.
    if (i + 1 < length && IsPair(text + i)) {
      i += 2;
      continue;
    }
    text[i] = Convert(text[i]);
    ++i;
  }
  return length;
}

template <char (*Convert)(char)>
LPSTR ConvertText(LPSTR text) {
  uintptr_t v = reinterpret_cast<uintptr_t>(text);
  if ((v >> 16) == 0) return reinterpret_cast<LPSTR>((uintptr_t)(unsigned char)Convert((char)(v & 0xFF)));
  for (char* p = text; *p;) {
    // A lead byte right before the terminator is no pair, so the step of two cannot jump over the
    // zero.
    if (IsPair(p)) {
      p += 2;
      continue;
    }
    *p = Convert(*p);
    ++p;
  }
  return text;
}

}  // namespace

HKL GetKeyboardLayout(DWORD) { return reinterpret_cast<HKL>((uintptr_t)0x08040804u); }

LPSTR CharUpperA(LPSTR text) { return ConvertText<Upper>(text); }
LPSTR CharLowerA(LPSTR text) { return ConvertText<Lower>(text); }
DWORD CharUpperBuffA(LPSTR text, DWORD length) { return ConvertBuffer<Upper>(text, length); }
DWORD CharLowerBuffA(LPSTR text, DWORD length) { return ConvertBuffer<Lower>(text, length); }
