// The registry archiver: any byte stream stored under a key of HKEY_CURRENT_USER as numbered
// 16-byte binary values in block keys of 128, with its size ("data_size"), an integrity text
// of the bytes ("data_integrity") and the writer's name ("data_generator"). And the small
// registry helpers it uses.
#pragma once

#include "platform/platform.h"

// Writes the whole stream (from its start) under lpszKey, replacing what was there. The new
// values are written under a sibling key first and take the old key's place only when all of
// them were written, so that a failure leaves the old data as it was.
bool RegistryArchiveWrite(CFile& file, LPCSTR lpszKey);
// Appends the stored bytes to the stream and rewinds it; false when a value is missing or
// does not fit, or when the bytes do not match the integrity text.
bool RegistryArchiveRead(CFile& file, LPCSTR lpszKey);

// The integrity text: four ELF-hash lanes fed byte by byte in turn, each written as four bytes
// of two upper-case hex digits, all separated by blanks (47 characters).
class CTkArchiveIntegrity {
 public:
  void Add(const BYTE* pData, UINT nCount);
  CString GetText() const;

 private:
  DWORD m_lanes[4] = {0, 0, 0, 0};
  int m_nLane = 0;
};

// Deletes the key and all its subkeys, the deepest first.
LONG RegDeleteKeyTree(HKEY hKey, LPCSTR lpszSubKey);
// A REG_SZ value with its ending zero.
bool RegWriteString(HKEY hKey, LPCSTR lpszName, LPCSTR lpszText);
// A string value (REG_SZ, REG_EXPAND_SZ, REG_LINK or REG_MULTI_SZ) of at most nSize bytes,
// from hKey or from its subkey lpszSubKey.
bool RegReadString(HKEY hKey, LPCSTR lpszSubKey, LPCSTR lpszName, LPSTR lpszBuffer, DWORD nSize);
// A REG_BINARY value of at most *pnSize bytes; *pnSize becomes its size.
bool RegReadBinary(HKEY hKey, LPCSTR lpszSubKey, LPCSTR lpszName, BYTE* pBuffer, DWORD* pnSize);
// With a value name deletes that value of the subkey, without one the subkey's whole tree.
bool RegDeleteValueOrKey(HKEY hRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName);
