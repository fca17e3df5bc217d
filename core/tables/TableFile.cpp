/*
 * Moves whole files between disk and memory in one call, turning file exceptions into FALSE; a
 * failed read leaves the buffer empty, so callers never see part of a file that raised an error.
 */
#include "core/tables/TableFile.h"

#include <limits>

#include "platform/sys/files/File.h"

BOOL ReadTableFile(LPCSTR pszPath, std::vector<BYTE>& bytes) {
  bytes.clear();
  if (!pszPath || !*pszPath) return FALSE;
  CFile file;
  if (!file.Open(pszPath, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return FALSE;
  try {
    const ULONGLONG length = file.GetLength();
    if (length > std::numeric_limits<UINT>::max()) return FALSE;
    bytes.resize(static_cast<size_t>(length));
    UINT done = 0;
    // One read may deliver less than asked, so reading goes on until the buffer is full or the
    // file ends; a file that ended early is then cut to the bytes received.
    while (done < bytes.size()) {
      const UINT n = file.Read(bytes.data() + done, static_cast<UINT>(bytes.size() - done));
      if (n == 0) break;
      done += n;
    }
    bytes.resize(done);
    file.Close();
  } catch (CException* e) {
    e->Delete();
    // Abort closes the file without throwing, which Close could do again here.
    file.Abort();
    bytes.clear();
    return FALSE;
  } catch (const std::bad_alloc&) {
    file.Abort();
    bytes.clear();
    return FALSE;
  }
  return TRUE;
}

BOOL WriteTableFile(LPCSTR pszPath, const BYTE* pData, size_t nLength) {
  if (!pszPath || !*pszPath || nLength > std::numeric_limits<UINT>::max()) return FALSE;
  CFile file;
  if (!file.Open(pszPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return FALSE;
  try {
    if (nLength > 0) file.Write(pData, static_cast<UINT>(nLength));
    file.Close();
  } catch (CException* e) {
    e->Delete();
    file.Abort();
    return FALSE;
  }
  return TRUE;
}
