/*
 * Adapts the core request builders to the transfer by fixing the arguments it does not vary; the
 * length is set to 0 first, so a refusal leaves no stale value.
 */
#include "frames/comm/TransferRequests.h"

#include "core/info/InfoRequest.h"

BYTE* BuildFileRequest(LPCSTR pszPath, BYTE cSequence, int& nLength) {
  nLength = 0;
  return BuildFileDownloadRequest(pszPath, cSequence, &nLength, TRUE, 0);
}

BYTE* BuildInfoPathRequest(BYTE cSequence, LPCSTR pszKey, INT32 lRequester, LPCSTR pszFile, int& nLength) {
  nLength = 0;
  if (!pszKey || !*pszKey || !pszFile || !*pszFile) return nullptr;
  return BuildInfoRequest(nullptr, cSequence, &nLength, INFO_REQ_LIST, pszKey, lRequester, nullptr, "", pszKey,
                          pszFile);
}
