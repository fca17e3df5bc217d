// Run-log lines of the local store's file classes: a caught file or memory exception,
// written in the one error-line format under the store's module name.
#pragma once

#include "platform/base/base.h"
#include "platform/base/String.h"

class CFileException;

// "File:<name>, cause:<cause>, Oserror:<os error>" as the description.
void LogStoreFileException(LPCSTR pszSource, int nLine, const CFileException* pError);
// "MemoryException" as the description.
void LogStoreMemoryException(LPCSTR pszSource, int nLine);

// A store file that cannot be read is kept for a look rather than read again or deleted: it is
// renamed "<path>.bad" (an older one of that name gives way), and a line names the file, `pszWhy`
// and where it went. FALSE when it could not be renamed (also logged).
BOOL SetDamagedFileAside(LPCSTR pszSource, int nLine, const CString& strPath, LPCSTR pszWhy);
