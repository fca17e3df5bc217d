// Run-log lines of the local store's file classes: a caught file or memory exception,
// written in the one error-line format under the store's module name.
#pragma once

#include "platform/base/base.h"

class CFileException;

// "File:<name>, cause:<cause>, Oserror:<os error>" as the description.
void LogStoreFileException(LPCSTR pszSource, int nLine, const CFileException* pError);
// "MemoryException" as the description.
void LogStoreMemoryException(LPCSTR pszSource, int nLine);
