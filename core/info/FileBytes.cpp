/*
 * Reads a whole file into a string, reporting open, read and memory failures alike as false.
 */
#include "core/info/FileBytes.h"

#include <new>

bool ReadFileBytes(LPCSTR pszPath, std::string& bytes) {
  CFile file;
  if (!pszPath || !file.Open(pszPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return false;
  try {
    const ULONGLONG n = file.GetLength();
    // The cap keeps the size within the int lengths callers use.
    if (n > 0x7FFFFFFF) return false;
    bytes.resize((size_t)n);
    return n == 0 || file.Read(bytes.data(), (UINT)n) == (UINT)n;
  } catch (CException* e) {
    e->Delete();
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
