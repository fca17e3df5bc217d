// Ini access helpers: every reader and writer of an ini-format file goes through them. A
// missing file, section or key reads as missing, never as an error. Texts are GBK; file
// names are full paths in the system's form.
#pragma once

#include "platform/base/base.h"

// The key names of a section (with a null section: the section names), in file order.
// FALSE for a null name or a missing or empty file; else TRUE, also when none is found.
BOOL ReadIniSectionKeys(LPCSTR pszSection, CStringArray& names, LPCSTR pszFile);
// The values of a section's keys in file order (the key names are not stored).
BOOL ReadIniSectionValues(LPCSTR pszSection, CStringArray& values, LPCSTR pszFile);
// FALSE for a missing file (out untouched) or key (out 0); a stored -2147483648 reads as
// missing.
BOOL ReadIniInt(LPCSTR pszSection, LPCSTR pszKey, int& nValue, LPCSTR pszFile);
int ReadIniIntDefault(LPCSTR pszSection, LPCSTR pszKey, int nDefault, LPCSTR pszFile);
// The value however long it is; the default for a missing file or key.
CString GetIniString(LPCSTR pszSection, LPCSTR pszKey, LPCSTR pszDefault, LPCSTR pszFile);
// FALSE for a missing file (out untouched); else TRUE when the value is not empty.
BOOL ReadIniString(LPCSTR pszSection, LPCSTR pszKey, CString& strValue, LPCSTR pszFile);
CString ReadIniStringDefault(LPCSTR pszSection, LPCSTR pszKey, LPCSTR pszDefault, LPCSTR pszFile);
// Writes a value (a null key deletes the section, a null value the key). FALSE for a null
// file name and whenever the write was refused.
BOOL WriteIniString(LPCSTR pszSection, LPCSTR pszKey, LPCSTR pszValue, LPCSTR pszFile);
BOOL WriteIniInt(LPCSTR pszSection, LPCSTR pszKey, int nValue, LPCSTR pszFile);
// TRUE when an element read as a hexadecimal number equals the value (both as 16 bits).
BOOL IsHexValueInList(const CStringArray& list, WORD wValue);

// Reads ini-format text held in memory, comparing names byte for byte. With a section and
// a key and a value: that key's value. With a section and an array: the section's key
// names. With a null section and an array: the section names.
BOOL ParseIniText(LPCSTR pszSection, LPCSTR pszKey, CString* pValue, CStringArray* pNames, LPCSTR pszText,
                  int nLength);

// The text after a key in a plain text file (the help texts of HelpID.cfg, keys "[%s]" and
// "[%s-%s]"); an unknown key is appended to the file. "这是什么?" when nothing is found.
CString FindValueInTextFile(LPCSTR pszFile, LPCSTR pszKey);
#define HELP_TEXT_UNKNOWN "\xD5\xE2\xCA\xC7\xCA\xB2\xC3\xB4?"  // 这是什么?
