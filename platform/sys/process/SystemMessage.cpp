/*
 * Turns an error code into the system's English text by searching a fixed table, and refuses
 * requests for another source or for a buffer to be allocated.
 */
#include "platform/sys/process/SystemMessage.h"

#include <cstring>

#include "platform/sys/process/LastError.h"

namespace {

// The codes this layer sets, with the system's texts for them.
const struct {
  // Rows are matched by equality, so their order is free; if a code stood twice, the first row
  // would win.
  DWORD code;
  const char* text;
} kSystemMessages[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {14, "Not enough storage is available to complete this operation."},
    {18, "There are no more files."},
    {32, "The process cannot access the file because it is being used by another process."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {183, "Cannot create a file when that file already exists."},
    {259, "No more data is available."},
    {299, "Only part of a ReadProcessMemory or WriteProcessMemory request was completed."},
    {1400, "Invalid window handle."},
    {1460, "This operation returned because the timeout period expired."},
};

}  // namespace

DWORD FormatMessage(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (const auto& m : kSystemMessages) {
    if (m.code != messageId) continue;
    const size_t n = strlen(m.text);
    // The 3 covers "\r\n" and the closing zero. "Access is denied." has 17 characters, so it needs
    // a size of 20 and returns 19. A text that does not fit is refused whole, with the buffer
    // untouched.
    if (n + 3 > size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    memcpy(buffer, m.text, n);
    // Three bytes of the literal take its own zero along; the returned length leaves that zero
    // out.
    memcpy(buffer + n, "\r\n", 3);
    return DWORD(n + 2);
  }
  SetLastError(ERROR_MR_MID_NOT_FOUND);
  return 0;
}
