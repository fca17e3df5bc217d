// The system's texts of its error codes (FormatMessage from the system's table).
#pragma once

#include <cstdarg>

#include "platform/base/WinTypes.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define ERROR_MR_MID_NOT_FOUND 317L

// FORMAT_MESSAGE_FROM_SYSTEM only: the text of error code `messageId`, ending with "\r\n" as
// the system's texts do; the length written. 0 with ERROR_MR_MID_NOT_FOUND for a code the
// table does not know, ERROR_INSUFFICIENT_BUFFER when the text does not fit; other sources
// and allocated buffers give 0 with ERROR_INVALID_PARAMETER.
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                    va_list* arguments);
inline DWORD FormatMessageA(DWORD f, LPCVOID s, DWORD m, DWORD l, LPSTR b, DWORD n, va_list* a) {
  return FormatMessage(f, s, m, l, b, n, a);
}
