// Version resources of the program and its libraries: the VERSIONINFO of a module's resource
// table (compiled by scripts/rescomp.py), in the platform's byte layout. The texts are kept
// as UTF-16 in the block and handed out in GBK: GetFileVersionInfo writes GBK copies after
// the resource, which is why the size asked for is larger than the resource.
#pragma once

#include "platform/base/WinTypes.h"

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VS_FF_DEBUG 0x00000001L
#define VOS_NT_WINDOWS32 0x00040004L
#define VOS__WINDOWS32 0x00000004L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L

#pragma pack(push, 1)
typedef struct tagVS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
#pragma pack(pop)
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO is 52 bytes");

// `fileName` is the program's file or a library's (loaded or not; "X.dll" names as for
// LoadLibrary). 0 / FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND when it has no version
// resource, ERROR_FILE_NOT_FOUND when there is no such module.
DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD length, LPVOID data);
// "\\" gives the VS_FIXEDFILEINFO; "\\VarFileInfo\\Translation" the language and code-page
// pairs; "\\StringFileInfo\\080404b0\\FileVersion" a text (GBK, `length` in characters with
// the zero). Keys match without regard to case. FALSE when the block has no such entry.
BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
inline DWORD GetFileVersionInfoSizeA(LPCSTR f, LPDWORD h) { return GetFileVersionInfoSize(f, h); }
inline BOOL GetFileVersionInfoA(LPCSTR f, DWORD h, DWORD n, LPVOID d) { return GetFileVersionInfo(f, h, n, d); }
inline BOOL VerQueryValueA(LPCVOID b, LPCSTR s, LPVOID* p, UINT* n) { return VerQueryValue(b, s, p, n); }
