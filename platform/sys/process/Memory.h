// The process's own address space: what is mapped where (VirtualQuery over the kernel's map of
// the process), reads that fail instead of faulting (ReadProcessMemory), and the file behind a
// mapping. VirtualQuery and ReadProcessMemory take nothing from the heap, so a crash report
// may use them.
#pragma once

#include "platform/base/WinTypes.h"

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_FREE 0x00010000
#define MEM_PRIVATE 0x00020000
#define MEM_MAPPED 0x00040000
#define MEM_IMAGE 0x01000000

#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08
#define PAGE_EXECUTE 0x10
#define PAGE_EXECUTE_READ 0x20
#define PAGE_EXECUTE_READWRITE 0x40

typedef struct _MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;
  PVOID AllocationBase;
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
} MEMORY_BASIC_INFORMATION, *PMEMORY_BASIC_INFORMATION;

// The region that holds `address`: a mapping of the kernel's map, or the free gap up to the
// next one (State MEM_FREE, AllocationBase NULL). A mapping of a file is MEM_IMAGE when the
// file is executable code (a program or library), else MEM_MAPPED; its AllocationBase is the
// start of the first of the consecutive mappings of the same file, so that every region of one
// loaded library answers the library's load address. Anonymous memory is MEM_PRIVATE with
// itself as its allocation. 0 when `length` is too small or the map cannot be read; beyond
// the highest mapping, 0 with ERROR_INVALID_PARAMETER.
SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T length);

// Copies `size` bytes at `base` of the process (this one or another of the same user) into
// `buffer`. Memory that is not readable gives FALSE with ERROR_PARTIAL_COPY (and the count
// that could be read in *bytesRead) instead of a fault.
BOOL ReadProcessMemory(HANDLE process, LPCVOID base, LPVOID buffer, SIZE_T size, SIZE_T* bytesRead);

// The file mapped at `address` of this process, in the system's form; 0 when the address
// belongs to no file mapping (or the process is another one).
DWORD GetMappedFileName(HANDLE process, LPVOID address, LPSTR fileName, DWORD size);
inline DWORD GetMappedFileNameA(HANDLE p, LPVOID a, LPSTR f, DWORD s) { return GetMappedFileName(p, a, f, s); }
