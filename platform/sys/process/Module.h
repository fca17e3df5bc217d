// Dynamic libraries over dlopen. The system names libraries as it did on its platform,
// "X.dll" in any case, with or without a folder; the layer looks for, in this order:
//   libX.so and X.so in the named folder (or, without a folder, next to the program, any case),
//   then libX.so and X.so through the loader's usual search, then the name as given.
// A name without an extension means "X.dll". The system libraries whose functions the layer
// itself carries (KERNEL32, PSAPI, USER32, VERSION) name the layer's own module. The handle is what dlopen returned;
// GetModuleFileName and QGetModuleDirectory (PathMap.h) accept it. Start-up code of a library
// runs as its constructors, not through an entry point of the platform.
#pragma once

#include "platform/base/WinTypes.h"

// The generic function pointer that casts to any other without a warning.
typedef void(WINAPI* FARPROC)();
typedef FARPROC PROC;

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

// NULL with ERROR_MOD_NOT_FOUND when no file is found; a file that is found but does not
// load gives a line on stderr with the loader's reason, and the same error.
HMODULE LoadLibrary(LPCSTR fileName);
HMODULE LoadLibraryEx(LPCSTR fileName, HANDLE reserved, DWORD flags);
inline HMODULE LoadLibraryA(LPCSTR fileName) { return LoadLibrary(fileName); }
inline HMODULE LoadLibraryExA(LPCSTR f, HANDLE r, DWORD flags) { return LoadLibraryEx(f, r, flags); }
// By name only: an ordinal (a value below 0x10000) gives NULL with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
// NULL: the program itself. Otherwise a library already loaded under that name (no new
// reference is taken), NULL with ERROR_MOD_NOT_FOUND if it is not loaded.
HMODULE GetModuleHandle(LPCSTR moduleName);
inline HMODULE GetModuleHandleA(LPCSTR moduleName) { return GetModuleHandle(moduleName); }

// Libraries whose work the layer does itself (the rich edit libraries "RICHED20.DLL" and
// "RICHED32.DLL"): LoadLibrary and GetModuleHandle answer a handle of the layer's own for
// their file names, counted like a loaded library; GetProcAddress finds nothing in them and
// GetModuleFileName names the layer's library.
bool QIsBuiltinModule(HMODULE module);
