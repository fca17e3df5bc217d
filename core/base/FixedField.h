// Text in the fixed-width fields of records, answers and settings blocks: zero-padded,
// terminated only when shorter than the field.
#pragma once

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

// Copies text into the field, cut to leave one zero at its end.
inline void CopyField(char* field, size_t width, LPCSTR text) {
  std::memset(field, 0, width);
  std::strncpy(field, text ? text : "", width - 1);
}

// Copies `length` bytes of text into the field, zero-padded; a text as long as the field fills it
// with no zero at its end (records whose readers stop at the field's end).
inline void FillField(char* field, size_t width, const char* text, size_t length) {
  std::memset(field, 0, width);
  std::memcpy(field, text, std::min(width, length));
}

inline void FillField(char* field, size_t width, const CString& text) {
  FillField(field, width, text.GetString(), static_cast<size_t>(text.GetLength()));
}

inline CString FieldText(const char* field, size_t width) {
  return CString(field, static_cast<int>(strnlen(field, width)));
}

// The same for a field inside an answer's bytes.
inline CString FieldText(const BYTE* field, size_t width) {
  return FieldText(reinterpret_cast<const char*>(field), width);
}
