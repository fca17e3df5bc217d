// The start-up transfer's info-path request (0x0502) and file request (0x0505), made by the
// core services' info and file request builders. The caller frees the record with
// FreeRequestPacket.
#pragma once

#include "platform/platform.h"

// A 436-byte file request naming the file part of `pszPath` (offset 228), without a
// download stamp; null for an empty path.
BYTE* BuildFileRequest(LPCSTR pszPath, BYTE cSequence, int& nLength);

// A 420-byte info request of type 0x0502 for the key `pszKey` of the current info provider in
// the settings file `pszFile` (no security): the key text at 36, the address at 228; null
// when no provider is configured or the file has no address under the key.
BYTE* BuildInfoPathRequest(BYTE cSequence, LPCSTR pszKey, INT32 lRequester, LPCSTR pszFile, int& nLength);
