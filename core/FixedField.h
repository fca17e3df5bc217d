// Text in the fixed-width fields of records, answers and settings blocks: zero-padded,
// terminated only when shorter than the field.
#pragma once

#include <cstring>

#include "platform/platform.h"

// Copies text into the field, cut to leave one zero at its end.
inline void CopyField(char* field, size_t width, LPCSTR text) {
  std::memset(field, 0, width);
  std::strncpy(field, text ? text : "", width - 1);
}

inline CString FieldText(const char* field, size_t width) {
  return CString(field, static_cast<int>(strnlen(field, width)));
}

// The same for a field inside an answer's bytes.
inline CString FieldText(const BYTE* field, size_t width) {
  return FieldText(reinterpret_cast<const char*>(field), width);
}
