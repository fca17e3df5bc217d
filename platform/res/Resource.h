// Module resources: each module (the program, a shared library, a test) carries a table of
// its dialog templates, menus, accelerators, string tables and images, compiled in from the
// folder's res/ text files by scripts/rescomp.py. A table registers itself when its module
// loads; the module's instance handle (GetModuleHandle, LoadLibrary) finds it again.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

// Standard resource types.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_HTML MAKEINTRESOURCE(23)

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// ---- One compiled table (written by the resource compiler) ----
struct QResourceEntry {
  WORD typeId;           // a numeric type, or 0 with typeName
  const char* typeName;  // a named type, upper case
  WORD id;               // a numeric id, or 0 with name
  const char* name;      // a named resource, upper case
  DWORD offset;          // into QResourceTable::data
  DWORD size;
};

struct QResourceTable {
  const unsigned char* data;
  const QResourceEntry* entries;
  DWORD count;
};

// Registers a table for the module that holds `table` (its own code or data): the compiled
// table of each module does this from a static constructor. Unregistered when it unloads.
void QRegisterResourceTable(const QResourceTable* table);
void QUnregisterResourceTable(const QResourceTable* table);

// The instance handle of the module that holds `address`; the handle GetModuleHandle(NULL)
// or LoadLibrary gives for it; the program's for a library that is part of it (QIsProgramPart).
HINSTANCE QGetModuleInstance(const void* address);

// The bytes of a resource: NULL instance means the program. FALSE when the module has no
// table or the table no such resource. The bytes live as long as the module.
BOOL QFindResourceData(HINSTANCE instance, LPCSTR name, LPCSTR type, const void** data, DWORD* size);

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceEx(HMODULE module, LPCSTR type, LPCSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resourceData);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL resourceData);
inline HRSRC FindResourceA(HMODULE m, LPCSTR name, LPCSTR type) { return FindResource(m, name, type); }

// A string of the string table, in GBK; the number of bytes copied without the ending zero.
// 0 when the string is missing (and the buffer then holds "").
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
inline int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
  return LoadString(instance, id, buffer, bufferMax);
}
// The same, looked up in the program first and then in every other module with a table;
// what CString::LoadString uses until the framework installs its own loader.
BOOL QLoadStringAnyModule(UINT id, std::string& out);

// ---- Compiled menu templates ----
// RT_MENU resources have the standard layout that LoadMenuIndirect reads
// (platform/win/Menu.h): the two-WORD header, then items: WORD flags, WORD id unless the item
// is a pop-up (MF_POPUP), the UTF-16 text ending with a 0; MF_END marks the last item of each
// level, and a pop-up's items follow it directly.

// ---- String conversions for the templates ----
// A zero-ended UTF-16 string of a template in GBK; *next points past its 0.
std::string QTemplateText(const WORD* text, const WORD** next = nullptr);
