// The registry stand-in: one tree of keys and values for the whole process, kept in the text
// file "Registry.txt" of the installation (the folder named by QUELBO_HOME, else the folder of
// the program). The file is read on first use and rewritten (through a temporary file and a
// rename) when a changed key is closed or flushed, and at exit. Its format, one block per key:
//     [HKEY_CURRENT_USER\Software\Quelbo\Settings]
//     "Name"=sz:"text, with \" \\ and \xHH escapes"
//     "Path"=expand:"%HOME%\x"
//     "Count"=dword:0000002a
//     "Blob"=hex:01,ff,00
//     @=sz:"the key's default value"
//     "Other"=hex(7):61,00,00
// Texts are GBK like every string of the system. Key and value names match without regard to
// the case of ASCII letters; subkeys enumerate sorted by name, values in the order they were
// first set. Volatile keys (REG_OPTION_VOLATILE) are not saved. Calls may come from any thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/sys/threads/Thread.h"

typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)((LONG)0x80000005))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

// All return ERROR_SUCCESS or an error number (ERROR_FILE_NOT_FOUND for a missing key or
// value, ERROR_MORE_DATA when a buffer is too small, ERROR_NO_MORE_ITEMS past the last item,
// ERROR_INVALID_HANDLE, ERROR_KEY_DELETED for a handle of a deleted key).
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                    REGSAM desired, LPSECURITY_ATTRIBUTES attributes, PHKEY result,
                    LPDWORD disposition);
LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                     LPDWORD dataSize);
LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD dataSize);
LONG RegDeleteValue(HKEY key, LPCSTR valueName);
// A key with subkeys is not deleted (ERROR_ACCESS_DENIED).
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved,
                  LPSTR keyClass, LPDWORD classLength, PFILETIME lastWriteTime);
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameLength);
LONG RegEnumValue(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength,
                  LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG RegQueryInfoKey(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD reserved,
                     LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                     LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                     LPDWORD securityDescriptor, PFILETIME lastWriteTime);
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);

inline LONG RegOpenKeyExA(HKEY k, LPCSTR s, DWORD o, REGSAM d, PHKEY r) { return RegOpenKeyEx(k, s, o, d, r); }
inline LONG RegCreateKeyExA(HKEY k, LPCSTR s, DWORD r, LPSTR c, DWORD o, REGSAM d, LPSECURITY_ATTRIBUTES a,
                            PHKEY res, LPDWORD disp) {
  return RegCreateKeyEx(k, s, r, c, o, d, a, res, disp);
}
inline LONG RegQueryValueExA(HKEY k, LPCSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD s) {
  return RegQueryValueEx(k, n, r, t, d, s);
}
inline LONG RegSetValueExA(HKEY k, LPCSTR n, DWORD r, DWORD t, const BYTE* d, DWORD s) {
  return RegSetValueEx(k, n, r, t, d, s);
}
inline LONG RegDeleteValueA(HKEY k, LPCSTR n) { return RegDeleteValue(k, n); }
inline LONG RegDeleteKeyA(HKEY k, LPCSTR s) { return RegDeleteKey(k, s); }
inline LONG RegEnumKeyExA(HKEY k, DWORD i, LPSTR n, LPDWORD l, LPDWORD r, LPSTR c, LPDWORD cl, PFILETIME t) {
  return RegEnumKeyEx(k, i, n, l, r, c, cl, t);
}
inline LONG RegEnumValueA(HKEY k, DWORD i, LPSTR n, LPDWORD l, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD s) {
  return RegEnumValue(k, i, n, l, r, t, d, s);
}

// Saves pending changes and forgets the tree, so that the next call reads the file again from
// the installation folder as it is named then (after QUELBO_HOME changed, in tests).
void QRegistryReload();
