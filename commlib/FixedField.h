// Text in the fixed-width fields of the settings records: zero-padded, terminated only when
// shorter than the field.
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
