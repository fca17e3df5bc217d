// Securities hidden from the security list: market types that the user's rights withhold
// (the hidden-type map, filled from the server's user settings) and the local list file
// "Params\CheckParams.dat" beside the program, naming market types and single securities.
#pragma once

#include <mutex>
#include <string>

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
// A list file of hidden securities: its decoded content is a sequence of entries "|T|" (a
// market type) and "|T-code|" (one security), T being the market type in hexadecimal. The
// file is read on the first call that finds it and kept from then on; the content is empty
// while the file is missing.
class CCheckParamsFile {
 public:
  explicit CCheckParamsFile(const CString& strPath);
  CString GetText();
  // TRUE when the content names the market type (empty code) or the security. Letters in
  // market types and codes match in either case.
  BOOL IsHidden(WORD wMarketType, LPCSTR pszCode);

 private:
  const std::string& Content();  // the caller holds the lock
  CString m_strPath;
  std::mutex m_mutex;
  bool m_bRead = false;
  std::string m_strUpper;  // decoded content, upper-cased for the search
};
// The program's list: Params\CheckParams.dat beside the executable.
CCheckParamsFile& ProgramCheckParams();
// The program's list's text, and its test of a market type or security.
CString GetCheckParamsText();
BOOL IsHiddenByCheckParams(WORD wMarketType, LPCSTR pszCode);

// Both tests together: TRUE when a security of this key is to be left out of the list.
BOOL IsHiddenSecurity(WORD wMarketType, LPCSTR pszCode);
