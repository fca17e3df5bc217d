// The last stop of a crashing program. Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) stand in for unhandled exceptions: the layer writes its own crash report (signal,
// fault address, registers, backtrace, the loaded modules from /proc/self/maps and the
// system facts) into the folder that the program named, then calls the program's filter with
// an exception record of the platform's kind, and ends the process.
//
// The report is written with async-signal-safe calls only (open, write, the kernel's facts
// gathered when the handler was installed); the program's filter runs afterwards, on an
// alternate stack, where anything it does is at its own risk. A second fault while handling
// the first ends the process at once.
#pragma once

#include "platform/base/WinTypes.h"

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
// abort(): a fatal application exit.
#define STATUS_FATAL_APP_EXIT 0x40000015u

#define EXCEPTION_MAXIMUM_PARAMETERS 15

typedef struct _EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  struct _EXCEPTION_RECORD* ExceptionRecord;
  PVOID ExceptionAddress;
  DWORD NumberParameters;
  // For an access violation: [0] 1 for a write, 0 for a read; [1] the address.
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
} EXCEPTION_RECORD, *PEXCEPTION_RECORD;

// The registers at the fault. The 32-bit names hold the low halves of the 64-bit registers
// (Eip of Rip and so on), for reports written with the 32-bit names; zero where the
// processor has no such register.
typedef struct _CONTEXT {
  DWORD ContextFlags;
  DWORD Edi, Esi, Ebx, Edx, Ecx, Eax, Ebp, Eip, SegCs, EFlags, Esp, SegSs;
  DWORDLONG Rax, Rbx, Rcx, Rdx, Rsi, Rdi, Rbp, Rsp, Rip;
  DWORDLONG R8, R9, R10, R11, R12, R13, R14, R15;
} CONTEXT, *PCONTEXT;

typedef struct _EXCEPTION_POINTERS {
  PEXCEPTION_RECORD ExceptionRecord;
  PCONTEXT ContextRecord;
} EXCEPTION_POINTERS, *PEXCEPTION_POINTERS, *LPEXCEPTION_POINTERS;

typedef LONG(WINAPI* PTOP_LEVEL_EXCEPTION_FILTER)(EXCEPTION_POINTERS* exceptionInfo);
typedef PTOP_LEVEL_EXCEPTION_FILTER LPTOP_LEVEL_EXCEPTION_FILTER;

// Installs the signal handlers (once) and the filter; returns the previous filter. After
// the report and the filter: EXCEPTION_EXECUTE_HANDLER ends the process with exit code
// 128 + the signal number; any other answer (or no filter) lets the signal take its
// default course (the process dies of it). The filter cannot resume the faulting code.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// The folder (a path of the system, made when missing) that receives the crash reports,
// "crash-<pid>-<seconds since 1970>.txt"; installs the signal handlers. An empty folder
// stops writing reports. Call from the main thread early: the alternate signal stack that
// lets a stack overflow be reported belongs to the calling thread.
BOOL QSetCrashReportFolder(LPCSTR folder);
