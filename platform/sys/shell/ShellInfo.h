// The shell's file information and the logical drives. The system image list is the layer's
// own list of small icons: a drive, a folder, an open folder, an Internet shortcut and a file;
// a path gets the icon of what it is on disk. The one drive, "C:\", is the root of the file
// system, which the path mapping gives to every drive-qualified path.
#pragma once

#include "platform/base/WinTypes.h"

#define SHGFI_LARGEICON 0x000000
#define SHGFI_SMALLICON 0x000001
#define SHGFI_OPENICON 0x000002
#define SHGFI_ICON 0x000100
#define SHGFI_DISPLAYNAME 0x000200
#define SHGFI_TYPENAME 0x000400
#define SHGFI_ATTRIBUTES 0x000800
#define SHGFI_SYSICONINDEX 0x004000
#define SHGFI_USEFILEATTRIBUTES 0x000010

typedef struct _SHFILEINFOA {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  char szDisplayName[MAX_PATH];
  char szTypeName[80];
} SHFILEINFO, SHFILEINFOA;

// The indexes of the small icons in the system image list.
enum : int { SHELL_ICON_DRIVE = 0, SHELL_ICON_FOLDER, SHELL_ICON_FOLDER_OPEN, SHELL_ICON_SHORTCUT, SHELL_ICON_FILE };

// With SHGFI_SYSICONINDEX: the system image list (never to be destroyed) and the icon index
// in `info`; otherwise non-zero on success. 0 when the path does not exist (unless
// SHGFI_USEFILEATTRIBUTES, which takes `attributes` instead of the disk).
DWORD_PTR SHGetFileInfo(LPCSTR path, DWORD attributes, SHFILEINFO* info, UINT size, UINT flags);
inline DWORD_PTR SHGetFileInfoA(LPCSTR p, DWORD a, SHFILEINFO* i, UINT s, UINT f) { return SHGetFileInfo(p, a, i, s, f); }

// "C:\" and a second terminating zero; the length without the last zero, or the size needed
// when the buffer is too small.
DWORD GetLogicalDriveStrings(DWORD size, LPSTR buffer);
inline DWORD GetLogicalDriveStringsA(DWORD n, LPSTR b) { return GetLogicalDriveStrings(n, b); }
