// Ini files ("private profiles") with the semantics of the system's platform, on GBK text:
//   - section and key names match without regard to the case of ASCII letters (the bytes of a
//     double-byte character are compared as they are); blanks around names and values are
//     trimmed; lines starting with ';' are comments; a line without '=' in a section is a key
//     with an empty value; the first of duplicate sections or keys is the one that counts;
//   - lines end with CR LF, LF or a lone CR;
//   - reading removes one pair of matching quotes (' or ") around a value; a missing file (or
//     an empty file name) reads as empty with ERROR_FILE_NOT_FOUND, so every lookup gives its
//     default (NULL means ""; trailing blanks of a default are dropped);
//   - a NULL section lists the section names, a NULL key the keys of a section (the lines with
//     '=' and a name): each name ends with a zero and the list with a second zero; an empty
//     list gives the default instead;
//   - a buffer that is too small: a single value is cut and zero-terminated and the result is
//     nSize - 1; a list is cut, ends with two zeros, and the result is nSize - 2 (a list that
//     would fill the buffer to its last byte counts as cut);
//   - writing changes only the lines concerned and keeps every other byte of the file (order,
//     comments, blank lines, CRLF or LF line ends as found); a new key goes after the last
//     entry of its section, a new section at the end; new files get CRLF line ends. The file is
//     replaced through a temporary file and a rename, so a crash leaves the old or the new
//     file, never half of one. Missing folders are not created (FALSE, ERROR_PATH_NOT_FOUND);
//   - a NULL key on writing deletes the section (its header and its lines), a NULL value the
//     key; a NULL section writes nothing (FALSE; ERROR_FILE_NOT_FOUND unless all three are NULL,
//     the request to flush the cache); an empty file name is not written (FALSE,
//     ERROR_FILE_NOT_FOUND);
//   - a file name without a folder means a file in the platform's folder
//     (GetWindowsDirectory, see SysInfo.h); other names go through QMapPath.
#pragma once

#include "platform/base/WinTypes.h"

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned,
                              DWORD size, LPCSTR fileName);
// The value read as an integer ("0x" hexadecimal, "0o" octal and "0b" binary prefixes and a
// sign accepted; reading stops at the first other character; no digits give 0); the default
// when the key is missing or empty.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// "key=value" strings of the section (values as written, quotes kept), each zero-terminated,
// and a final zero; nSize - 2 when the buffer is too small.
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR returned, DWORD size, LPCSTR fileName);
DWORD GetPrivateProfileSectionNames(LPSTR returned, DWORD size, LPCSTR fileName);
// A structure stored as hexadecimal bytes followed by a checksum byte (the sum of the bytes);
// FALSE when the key is missing, the length differs or the checksum is wrong.
BOOL GetPrivateProfileStruct(LPCSTR section, LPCSTR key, LPVOID data, UINT size, LPCSTR fileName);

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
// Replaces the entries of a section with "key=value\0...\0\0"; NULL deletes the section.
BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR entries, LPCSTR fileName);
// NULL data deletes the key.
BOOL WritePrivateProfileStruct(LPCSTR section, LPCSTR key, LPCVOID data, UINT size, LPCSTR fileName);

// The win.ini forms: the file "win.ini" of the platform's folder.
DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned, DWORD size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue);
DWORD GetProfileSection(LPCSTR section, LPSTR returned, DWORD size);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
BOOL WriteProfileSection(LPCSTR section, LPCSTR entries);

inline DWORD GetPrivateProfileStringA(LPCSTR s, LPCSTR k, LPCSTR d, LPSTR r, DWORD n, LPCSTR f) {
  return GetPrivateProfileString(s, k, d, r, n, f);
}
inline UINT GetPrivateProfileIntA(LPCSTR s, LPCSTR k, INT d, LPCSTR f) { return GetPrivateProfileInt(s, k, d, f); }
inline BOOL WritePrivateProfileStringA(LPCSTR s, LPCSTR k, LPCSTR v, LPCSTR f) {
  return WritePrivateProfileString(s, k, v, f);
}
inline DWORD GetPrivateProfileSectionA(LPCSTR s, LPSTR r, DWORD n, LPCSTR f) { return GetPrivateProfileSection(s, r, n, f); }
inline DWORD GetPrivateProfileSectionNamesA(LPSTR r, DWORD n, LPCSTR f) { return GetPrivateProfileSectionNames(r, n, f); }
inline BOOL WritePrivateProfileSectionA(LPCSTR s, LPCSTR e, LPCSTR f) { return WritePrivateProfileSection(s, e, f); }
