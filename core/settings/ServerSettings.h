// The server's settings text after a login: a worker thread spreads its sections over the
// info-tree files, the info path file, serversetting.ini, the program profile and the server
// lists of Communication.ini, fills a few process-wide values, and tells the page frame with
// a synchronous message when it is done. Also the two small queries of the info tree.
#pragma once

#include <atomic>

#include "platform/base/base.h"

// The record that carries the text: a request header whose type is the connection's login
// type, a signed 32-bit text length at offset 20, the text from offset 24, one more byte.
inline constexpr int kServerSettingsTextOffset = 24;

// The worker's parameters, made and owned by the page frame; it frees them (and its lists)
// after the done message.
struct ServerSettingsParams {
  const BYTE* pAnswer = nullptr;  // the answer as received; the worker's own copy replaces it
  int nAnswerLength = 0;          // bytes received: the text is never read beyond them
  CString* pHomePage = nullptr;
  CStringArray* pExpress = nullptr;
  CStringArray* pGroups = nullptr;
  int* pUserClass = nullptr;
  HWND hNotifyWnd = nullptr;  // receives nMessage, wParam nMessage + 112, lParam this block
  UINT nMessage = 0;
  std::atomic<LONG> nHandOver{0};  // 1 while the creator waits, 2 once the worker has its copy
  LPARAM lLoginNotice = 0;      // the page frame's own values, passed through
  DWORD dwFlags[2] = {0, 0};
};

// How the worker's thread is made (CreateThread's arguments that matter; null on failure).
using ServerSettingsRoutine = DWORD(WINAPI*)(LPVOID);
using ServerSettingsThreadStarter = HANDLE (*)(ServerSettingsRoutine pRoutine, LPVOID pParam);
// The program's way: a thread of the system.
HANDLE CreateServerSettingsThread(ServerSettingsRoutine pRoutine, LPVOID pParam);
// Starts the worker and waits (polling every 20 ms) until it holds its own copy of the
// answer. When the thread cannot be made, the worker's body runs on the calling thread, so
// the job is completed (and its done message sent) before the call returns: a login never
// waits for a worker that does not exist.
void StartServerSettingsWorker(ServerSettingsParams* pParams,
                               ServerSettingsThreadStarter pStartThread = CreateServerSettingsThread);
// The worker's body.
DWORD WINAPI ServerSettingsThread(LPVOID pParam);

// Spreads the settings text of the record over the files. 0 for a null record, a record
// shorter than its header or with a negative count, and when the text cannot be staged (the
// files are then left as they were); else 1.
int ProcessServerSettings(const BYTE* pRecord, int nLength, CString* pHomePage, CStringArray* pExpress,
                          CStringArray* pGroups, int* pUserClass);

// Looks at the commentary servers' file (serversetting.ini) before it is read or edited: a
// damaged one is told once for each form of it and copied aside; what can be read of it is
// read, and an edit keeps its other lines as they are. TRUE when it is damaged.
BOOL CheckServerSettingFile(LPCSTR pszPath);

// The user group named by the server's settings (empty until a text names one).
CString GetServerUserGroup();

// The sections of InfoTree.ini whose name contains "网上个股资料"; their number.
int FindOnlineInfoSections(CStringArray& sections);
// The key names of the given sections of InfoTree.ini, appended in order; their number.
int ReadSectionsKeys(const CStringArray& sections, CStringArray& keys);
// TRUE when such sections exist and hold keys.
BOOL HasOnlineInfo();
