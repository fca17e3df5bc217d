// Fixed-width types, handles and the plain structures of the platform the system was
// designed for. Widths are those of that platform (LONG is 32 bits, never `long`);
// WPARAM, LPARAM, LRESULT and handles are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
// An integer, not bool: any nonzero value counts as true, so test against zero rather than
// comparing with TRUE.
typedef int32_t BOOL;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef char TCHAR;
// A 16-bit unit even where wchar_t has 32 bits, so an L"" literal is not a WCHAR string there.
typedef uint16_t WCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// As a typedef it cannot be combined with `unsigned`; use ULONGLONG or UINT64 for that.
typedef int64_t __int64;
typedef uint64_t DWORDLONG;
typedef int64_t INT64;
typedef uint64_t UINT64;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef int16_t INT16;
typedef uint16_t UINT16;
typedef int8_t INT8;
typedef uint8_t UINT8;
typedef BYTE BOOLEAN;

typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
typedef intptr_t SSIZE_T;

// WPARAM is unsigned and LPARAM signed, so a negative number sent in wParam must be cast back to a
// signed type by its receiver.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef DWORD LCID;
// Signed, because failure codes are the negative values.
typedef LONG HRESULT;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef BOOL* LPBOOL;
typedef INT* LPINT;
typedef UINT* LPUINT;
typedef COLORREF* LPCOLORREF;

// Handles are distinct pointer types, as a strict build declares them, so that a window
// handle cannot be passed where a device context is expected.
#define QUELBO_DECLARE_HANDLE(name) \
  struct name##__ {                 \
    int unused;                     \
  };                                \
  typedef struct name##__* name
// A plain void pointer: the distinct handle types convert to it implicitly, but C++ needs a cast
// to go back.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
QUELBO_DECLARE_HANDLE(HWND);
QUELBO_DECLARE_HANDLE(HINSTANCE);
QUELBO_DECLARE_HANDLE(HKEY);
QUELBO_DECLARE_HANDLE(HDC);
QUELBO_DECLARE_HANDLE(HGLRC);
QUELBO_DECLARE_HANDLE(HMENU);
QUELBO_DECLARE_HANDLE(HICON);
QUELBO_DECLARE_HANDLE(HACCEL);
QUELBO_DECLARE_HANDLE(HBITMAP);
QUELBO_DECLARE_HANDLE(HBRUSH);
QUELBO_DECLARE_HANDLE(HFONT);
QUELBO_DECLARE_HANDLE(HPEN);
QUELBO_DECLARE_HANDLE(HRGN);
QUELBO_DECLARE_HANDLE(HPALETTE);
QUELBO_DECLARE_HANDLE(HRSRC);
QUELBO_DECLARE_HANDLE(HHOOK);
QUELBO_DECLARE_HANDLE(HMONITOR);
QUELBO_DECLARE_HANDLE(HIMAGELIST_);
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
// Lets one function take fonts, brushes and bitmaps alike, at the cost of type checking.
typedef HANDLE HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef struct _IMAGELIST* HIMAGELIST;
// Unsigned, so a test for less than zero never holds; compare with INVALID_SOCKET.
typedef UINT_PTR SOCKET;
typedef HKEY* PHKEY;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

// The length includes the terminating zero.
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu
// All bits set, hence not null: a null test does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

#define CALLBACK
#define WINAPI
#define APIENTRY
#define PASCAL
#define AFXAPI
#define AFX_CDECL
#define __stdcall
#define __cdecl
#define FAR
#define NEAR
#define far
#define near
#define CONST const
#define IN
#define OUT
#define OPTIONAL
#define UNREFERENCED_PARAMETER(p) (void)(p)

// The cast to DWORD_PTR lets these macros take pointers as well as integers.
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// The low part comes first: MAKEWORD(0x34, 0x12) is 0x1234.
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// MAKELONG(0x5678, 0x1234) is 0x12345678. The result is signed, so a high word from 0x8000 up
// makes it negative.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// The DWORD cast prevents sign extension when the value widens to 64 bits: MAKEWPARAM(0, 0xFFFF)
// is 0xFFFF0000, with the upper half zero.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// Going through short keeps negative coordinates: a low word of 0xFFF6 is -10, where LOWORD alone
// would give 65526.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Red is in the lowest byte: RGB(255, 128, 0) is 0x000080FF.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// Carries a 16-bit number in a pointer, which must not be dereferenced. IS_INTRESOURCE tells such
// a value from a real string by its upper bits being zero.
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTATOM(i) ((LPCSTR)((ULONG_PTR)((WORD)(i))))

// Works on arrays only; given a pointer it still compiles but yields a meaningless number.
#define _countof(a) (sizeof(a) / sizeof((a)[0]))


typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE, *PSIZE, *LPSIZE;

// right and bottom lie just outside the rectangle, so the width is right - left.
typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINTS {
  SHORT x;
  SHORT y;
} POINTS;

// Two 32-bit halves with 4-byte alignment: join them with QFileTimeToUInt64 instead of casting the
// pointer to a 64-bit one.
typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

// wDayOfWeek (0 is Sunday) stands between month and day, which matters when initializing by
// position.
typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

typedef union _LARGE_INTEGER {
  // The halves match QuadPart only on a little-endian machine.
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER;

typedef union _ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER;

static_assert(sizeof(BOOL) == 4 && sizeof(LONG) == 4 && sizeof(DWORD) == 4, "Windows widths");
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*), "pointer-sized");
// Four LONGs make 16 bytes and eight WORDs make 16; a changed member stops the build here.
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SYSTEMTIME) == 16, "layouts");
