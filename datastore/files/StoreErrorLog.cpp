#include "datastore/files/StoreErrorLog.h"

#include "core/base/Paths.h"
#include "platform/platform.h"

void LogStoreFileException(LPCSTR pszSource, int nLine, const CFileException* pError) {
  CString text;
  if (pError != nullptr)
    text.Format("File:%s, cause:%d, Oserror:%d", static_cast<LPCSTR>(pError->m_strFileName), pError->m_cause,
                static_cast<int>(pError->m_lOsError));
  else
    text = "File:, cause:0, Oserror:0";
  WriteDataStoreError(pszSource, nLine, text);
}

void LogStoreMemoryException(LPCSTR pszSource, int nLine) {
  WriteDataStoreError(pszSource, nLine, "MemoryException");
}

BOOL SetDamagedFileAside(LPCSTR pszSource, int nLine, const CString& strPath, LPCSTR pszWhy) {
  const CString strBad = strPath + ".bad";
  const BOOL bMoved = ::MoveFileEx(strPath, strBad, MOVEFILE_REPLACE_EXISTING);
  CString text;
  if (bMoved)
    text.Format("%s: %s, moved aside as %s", strPath.GetString(), pszWhy, strBad.GetString());
  else
    text.Format("%s: %s, and it could not be moved aside (error %lu)", strPath.GetString(), pszWhy,
                static_cast<unsigned long>(::GetLastError()));
  WriteDataStoreError(pszSource, nLine, text);
  return bMoved;
}
