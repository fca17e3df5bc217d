// Files through handles, and the file-system functions of the system's platform. Paths go
// through QMapPath; names handed back are in the system's form (GBK, backslashes). Share modes
// are accepted and not enforced; LockFile locks ranges per handle (advisory: only other
// LockFile calls see them).
#pragma once

#include "platform/base/WinTypes.h"
#include <string>

#include "platform/sys/threads/Thread.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004
#define MOVEFILE_WRITE_THROUGH 0x00000008

typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

HANDLE CreateFile(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                  LPSECURITY_ATTRIBUTES attributes, DWORD creationDisposition,
                  DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
               LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition,
                      DWORD moveMethod);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);
BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow,
                DWORD lengthHigh);
// The creation time stands in with the modification time; setting it has no effect.
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite);
// The descriptor behind a file handle (-1 if it is none), for the layer's own file classes.
int QFileDescriptor(HANDLE file);

BOOL CreateDirectory(LPCSTR pathName, LPSECURITY_ATTRIBUTES attributes);
BOOL RemoveDirectory(LPCSTR pathName);
// A read-only file is not deleted (ERROR_ACCESS_DENIED), as there.
BOOL DeleteFile(LPCSTR fileName);
// Fails with ERROR_ALREADY_EXISTS when the new name exists; a file moves across file systems
// by copying.
BOOL MoveFile(LPCSTR existingName, LPCSTR newName);
BOOL MoveFileEx(LPCSTR existingName, LPCSTR newName, DWORD flags);
// Keeps the modification time and the read-only attribute of the source.
BOOL CopyFile(LPCSTR existingName, LPCSTR newName, BOOL failIfExists);

// READONLY is a file without write permission, HIDDEN a name that starts with a dot (setting
// HIDDEN is accepted and not kept), DIRECTORY a folder, NORMAL a file with none of these.
DWORD GetFileAttributes(LPCSTR fileName);
BOOL SetFileAttributes(LPCSTR fileName, DWORD attributes);

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;
typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;
BOOL GetFileAttributesEx(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info);

// The current directory in the system's form. Returns the length, or the size needed
// (with the terminating zero) when the buffer is too small.
DWORD GetCurrentDirectory(DWORD bufferLength, LPSTR buffer);
BOOL SetCurrentDirectory(LPCSTR pathName);
// The folder for temporary files ($TMPDIR or /tmp) with a trailing backslash.
DWORD GetTempPath(DWORD bufferLength, LPSTR buffer);
// "<path>\<prefix, 3 chars><hex unique>.TMP". With unique 0 a free name is chosen and the
// file created; returns the number used (0 on failure).
UINT GetTempFileName(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName);

// Helpers shared by the file functions.
// A Linux time as FILETIME (100 ns since 1601) and back.
FILETIME QUnixToFileTime(int64_t seconds, int64_t nanoseconds);
void QFileTimeToUnix(const FILETIME& ft, int64_t* seconds, int64_t* nanoseconds);
// The file attributes of a Linux file (`name` decides HIDDEN), INVALID_FILE_ATTRIBUTES if none.
DWORD QAttributesOf(const std::string& linuxPath);

inline HANDLE CreateFileA(LPCSTR n, DWORD a, DWORD s, LPSECURITY_ATTRIBUTES sa, DWORD c, DWORD f, HANDLE t) {
  return CreateFile(n, a, s, sa, c, f, t);
}
inline BOOL CreateDirectoryA(LPCSTR p, LPSECURITY_ATTRIBUTES a) { return CreateDirectory(p, a); }
inline BOOL DeleteFileA(LPCSTR p) { return DeleteFile(p); }
inline BOOL CopyFileA(LPCSTR a, LPCSTR b, BOOL f) { return CopyFile(a, b, f); }
inline BOOL MoveFileA(LPCSTR a, LPCSTR b) { return MoveFile(a, b); }
inline DWORD GetFileAttributesA(LPCSTR p) { return GetFileAttributes(p); }
