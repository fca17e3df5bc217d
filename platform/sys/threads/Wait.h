// Waiting on kernel objects.
//
// For the window system: a thread that runs a message loop has to keep pumping while it waits
// (MsgWaitForMultipleObjects). QWaitForObjectsOrFds is the wait of this layer extended by file
// descriptors: it returns when the wait on the handles is satisfied, as WaitForMultipleObjects
// would, or as soon as one of the descriptors polls ready (a message queue's wake-up pipe, the
// display connection), whichever comes first.
#pragma once

#include "platform/base/WinTypes.h"

#define STATUS_WAIT_0 0x00000000L
#define STATUS_ABANDONED_WAIT_0 0x00000080L
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_FAILED 0xFFFFFFFFu
#ifndef WAIT_TIMEOUT
#define WAIT_TIMEOUT 258L
#endif
#define WAIT_IO_COMPLETION 0x000000C0L
#define MAXIMUM_WAIT_OBJECTS 64

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
inline DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL /*alertable*/) {
  return WaitForSingleObject(handle, milliseconds);
}

struct pollfd;

// Waits like WaitForMultipleObjects(count, handles, waitAll, milliseconds) and at the same time
// polls `fds` (poll(2) entries: fd and events set by the caller). Returns
//   WAIT_OBJECT_0 + i / WAIT_ABANDONED_0 + i  the wait on the handles was satisfied (wait-any:
//                                            i is the lowest signalled index; wait-all: 0, or
//                                            the index of an abandoned mutex), and the objects
//                                            were taken as a normal wait takes them;
//   WAIT_OBJECT_0 + count                    a descriptor is ready (its revents are set); no
//                                            object was taken. The descriptors are looked at
//                                            only while the handles are not satisfied, so a
//                                            signalled object wins over a ready descriptor;
//   WAIT_TIMEOUT, WAIT_FAILED                as WaitForMultipleObjects.
// `count` may be 0 (then only the descriptors and the time-out count) and `fds` may be null.
// The caller checks its own queue before calling: input that is already queued does not make a
// descriptor ready.
DWORD QWaitForObjectsOrFds(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                           struct pollfd* fds, DWORD fdCount);

// CMultiLock with a wake mask waits through MsgWaitForMultipleObjects, which the window system
// owns; it registers its implementation here. Without one, the wake mask is ignored.
typedef DWORD (*QMsgWaitFunction)(DWORD count, const HANDLE* handles, BOOL waitAll,
                                  DWORD milliseconds, DWORD wakeMask);
void QSetMsgWaitFunction(QMsgWaitFunction function);
QMsgWaitFunction QGetMsgWaitFunction();
