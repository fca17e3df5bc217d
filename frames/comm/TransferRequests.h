// The least builders of the info-path request (0x0502) and the file request (0x0505) that
// the start-up transfer sends, until the info and file requests of the core services exist.
// Records are made with NewRequestPacket; the caller frees them.
#pragma once

#include "platform/platform.h"

// A 436-byte file request naming the file part of `pszPath` (offset 228); null for an empty
// path or a name longer than its field. No download stamp is looked up.
BYTE* BuildFileRequest(LPCSTR pszPath, BYTE cSequence, int& nLength);

// A 420-byte info request of type 0x0502 for the key `pszKey` of the current info provider in
// the settings file `pszFile` (no security): the key text at 36, the address at 228; null
// when no provider is current or the file has no address under the key.
BYTE* BuildInfoPathRequest(BYTE cSequence, LPCSTR pszKey, INT32 lRequester, LPCSTR pszFile, int& nLength);
