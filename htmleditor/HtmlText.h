// Markup between the program's code page, the editing component's UTF-16 and the clipboard.
// Entity text is the 7-bit form of a UTF-16 text in which every character above 126 is
// written "&#xHHHH;": the component's loader then only ever sees ASCII, and the program's
// code page comes back when the entities are decoded.
#pragma once

#include "platform/afx/ole/OleAuto.h"
#include "platform/platform.h"

// Writes entity text of at most `count` characters of `text` into `out` (`size` bytes with
// the terminating zero). On return `count` holds the characters taken and `size` the bytes
// written without the zero. A character 0 ends the text; a character that no longer fits
// whole is not taken.
void EncodeEntities(const WCHAR* text, int& count, char* out, int& size);
// The reverse: only "&#x" in lower case followed by four digits and ";" is an entity; other
// bytes become characters of the same value. On return `length` holds the bytes read and
// `capacity` the characters written (a zero follows them when there is room).
void DecodeEntities(const char* text, int& length, WCHAR* out, int& capacity);

// Entity text of a BSTR, which it takes over and frees.
CString BstrToEntityText(BSTR text);
// Entity text back to the program's code page.
CString EntityTextToAnsi(const CString& text);
// A BSTR's text in the program's code page (the BSTR stays the caller's).
CString BstrToAnsi(BSTR text);
// A number, a boolean (-1 or 0) or a string as text; "" for every other value.
CString VariantToText(const VARIANT& value);

// Puts a fragment on the clipboard as "HTML Format" with `text` beside it as CF_TEXT.
// E_FAIL when no work buffer or no clipboard could be had.
HRESULT CopyHtmlToClipboard(LPCSTR fragment, LPCSTR text);

// "%41" becomes "A"; a "%" without two hexadecimal digits stays as it is.
CString PercentDecode(const CString& text);
// The markup inside one element of the tag (any case) that makes up all of `html`;
// otherwise `html` without its surrounding blanks.
CString StripOuterTag(const CString& html, const CString& tag);
// `text` without `affix` at its end (atEnd) or start, compared case-insensitively.
CString RemoveAffix(const CString& text, const CString& affix, BOOL atEnd);

// A search for the text between a start and an end marker.
struct CTextSearch {
  // The low word of m_nFlags: the matching mode. In mode 1 the result lies between the last
  // start marker before the first end marker and that end marker; in mode 2 start and end
  // markers nest. The high word TEXTSEARCH_NOCASE compares without case.
  enum : DWORD { MODE_INNERMOST = 1, MODE_NESTED = 2, TEXTSEARCH_NOCASE = 0x20000 };

  CString m_strStart;
  CString m_strEnd;
  int m_nFoundStart = -1;  // the result's first character
  int m_nFoundEnd = -1;    // one past its last
  int m_nFrom = 0;         // where the search starts; -1 turns the search off
  DWORD m_nFlags = 0xFFFFFFFF;
};
// FALSE, and the record unchanged, when nothing is found or the record turns the search off.
// With excludeMarkers the result leaves out the two markers. Without case the result comes
// from the lower-cased text.
BOOL FindEnclosed(const CString& text, CTextSearch& search, CString& result, BOOL excludeMarkers);
