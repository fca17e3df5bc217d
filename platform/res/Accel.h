// Accelerator tables: from the resource table or built at run time, and the translation of
// key messages into WM_COMMAND.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/WinDefs.h"

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
} ACCEL, *LPACCEL;

// The compiled form in a module's table: entries of four WORDs, the last flagged 0x80.
#pragma pack(push, 1)
struct QAccelTableEntry {
  WORD flags;
  WORD key;
  WORD cmd;
  WORD pad;
};
#pragma pack(pop)
static_assert(sizeof(QAccelTableEntry) == 8);

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
inline HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) { return LoadAccelerators(instance, name); }
HACCEL CreateAcceleratorTable(LPACCEL entries, int count);
BOOL DestroyAcceleratorTable(HACCEL accel);
// Copies up to `count` entries (all of them when `entries` is NULL: then only counts).
int CopyAcceleratorTable(HACCEL accel, LPACCEL entries, int count);
// A WM_KEYDOWN/WM_SYSKEYDOWN (virtual-key entries) or WM_CHAR/WM_SYSCHAR (character entries)
// that matches an entry is sent to `hwnd` as WM_COMMAND with 1 in the high word; TRUE then.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);
inline int TranslateAcceleratorA(HWND hwnd, HACCEL accel, LPMSG msg) { return TranslateAccelerator(hwnd, accel, msg); }
