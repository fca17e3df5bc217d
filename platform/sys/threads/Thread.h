// Threads: creation (also suspended), identity, exit codes. A thread's handle is signalled when
// the thread has ended, after the mutexes it still owned were abandoned.
#pragma once

#include "platform/base/WinTypes.h"

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000
#define STILL_ACTIVE 259

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags, LPDWORD threadId);
// The C run-time's forms: the result is the thread handle (0 on failure).
uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned(__stdcall* start)(void*),
                         void* argument, unsigned flags, unsigned* threadId);
// The handle of _beginthread closes itself when the thread ends.
uintptr_t _beginthread(void(__cdecl* start)(void*), unsigned stackSize, void* argument);
// End the calling thread at once (its C++ destructors run as the stack unwinds).
[[noreturn]] void ExitThread(DWORD exitCode);
[[noreturn]] void _endthreadex(unsigned exitCode);
[[noreturn]] void _endthread();

// Only threads created suspended can be resumed; returns the previous suspend count, or
// (DWORD)-1 on a bad handle. SuspendThread of a running thread is not possible here: it
// fails with ERROR_NOT_SUPPORTED.
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);

DWORD GetCurrentThreadId();
// A pseudo-handle that means "the calling thread" wherever a thread handle is taken.
HANDLE GetCurrentThread();
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Killing a thread from outside would leave locks held and memory half-written, so it is
// refused (FALSE, ERROR_NOT_SUPPORTED, a line on stderr) unless the thread already ended.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
// Priorities are remembered but do not change scheduling.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
