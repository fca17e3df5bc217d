// Securities hidden from the security list: market types that the user's rights withhold
// (the hidden-type map, filled from the server's user settings) and the local list file
// "Params\CheckParams.dat" beside the program, naming market types and single securities.
#pragma once

#include "platform/base/base.h"

// ---- The hidden-type map ----------------------------------------------------------------
// Market types are written in hexadecimal ("1101", "1A01", "1a01", "0x8100"); a text that
// is not a hexadecimal number of at most four digits is not added (FALSE).
BOOL AddHiddenMarketType(LPCSTR pszHexType);
void ClearHiddenMarketTypes();
// TRUE when the market type is in the hidden-type map.
BOOL LookupTypeMapEntry(WORD wMarketType);

// ---- CheckParams.dat --------------------------------------------------------------------
// Decodes a hexadecimal text, two characters a byte (high digit first; 0-9, a-f, A-F, any
// other character counts as 0); an odd last character becomes a byte of its own value.
CString DecodeHexText(LPCSTR pszText);
// The same over the first n bytes, zero bytes included.
CString DecodeHexText(LPCSTR pszText, size_t n);
// The file's decoded content: a sequence of entries "|T|" (a market type) and "|T-code|"
// (one security), T being the market type in hexadecimal. Read on the first call that
// finds the file and kept from then on; empty while the file is missing.
CString GetCheckParamsText();
// Forgets the content read, so that the next call reads the file again.
void ResetCheckParamsText();
// TRUE when the content names the market type (empty code) or the security. Letters in
// market types and codes match in either case.
BOOL IsHiddenByCheckParams(WORD wMarketType, LPCSTR pszCode);

// Both tests together: TRUE when a security of this key is to be left out of the list.
BOOL IsHiddenSecurity(WORD wMarketType, LPCSTR pszCode);
