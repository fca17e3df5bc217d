/*
 * Plays the menu sounds on a worker thread created for each accepted request. StartRequest claims
 * the idle event, hands the worker a request and waits until it has been copied; the worker plays
 * the sound and sets the idle event again. A request that finds the event unset is dropped, not
 * queued.
 */
#include "toolkit/menus/commands/TkSoundPlayer.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CTkSoundPlayer, CObject)

namespace {

// One request, on the caller's stack until the worker has copied it.
struct SoundRequest {
  HANDLE hStarted = nullptr;
  char szName[1024] = "";
  HMODULE hModule = nullptr;
  UINT nFlags = 0;
  HANDLE hThread = nullptr;
  DWORD dwThreadID = 0;
  CTkSoundPlayer* pPlayer = nullptr;
};

// Signalled while no sound is being started (auto-reset: taking it claims the next start).
HANDLE IdleEvent() {
  // Created signalled, so that the first request finds it free.
  static HANDLE hEvent = ::CreateEvent(nullptr, FALSE, TRUE, "CTkSoundPlayer__InternalSoundThredadParms_t");
  return hEvent;
}

CCriticalSection& RequestLock() {
  static CCriticalSection lock;
  return lock;
}

DWORD WINAPI SoundThreadProc(LPVOID pParam) {
  const SoundRequest* request = static_cast<const SoundRequest*>(pParam);
  char szName[1024];
  memcpy(szName, request->szName, sizeof szName);
  const HMODULE hModule = request->hModule;
  const UINT nFlags = request->nFlags;
  CTkSoundPlayer* player = request->pPlayer;
  ::SetEvent(request->hStarted);  // the request may go now
  // An asynchronous sound first stops what is still playing.
  if (nFlags & SND_ASYNC) player->PlaySystemSound(nullptr, nullptr, SND_PURGE);
  // Without SND_ASYNC, PlaySound returns when the sound has ended, so the idle event stays unset
  // that long.
  player->PlaySystemSound(szName, hModule, nFlags);
  ::SetEvent(IdleEvent());
  return 0;
}

void StartRequest(SoundRequest& request) {
  CSingleLock lock(&RequestLock(), TRUE);
  // The zero timeout only tests the event. Success also resets it, so every path from here on has
  // to lead to a SetEvent.
  if (::WaitForSingleObject(IdleEvent(), 0) != WAIT_OBJECT_0) return;  // a sound is still starting
  request.hStarted = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // Created suspended, so that the lower priority is in place before the thread runs.
  if (request.hStarted)
    request.hThread = ::CreateThread(nullptr, 0, SoundThreadProc, &request, CREATE_SUSPENDED, &request.dwThreadID);
  if (!request.hThread) {
    if (request.hStarted) ::CloseHandle(request.hStarted);
    ::SetEvent(IdleEvent());
    return;
  }
  ::SetThreadPriority(request.hThread, THREAD_PRIORITY_BELOW_NORMAL);
  ::ResumeThread(request.hThread);
  ::WaitForSingleObject(request.hStarted, INFINITE);
  ::CloseHandle(request.hThread);
  ::CloseHandle(request.hStarted);
}

}  // namespace

void CTkSoundPlayer::PlayMenuSound(int nKind) {
  SoundRequest request;
  switch (nKind) {
    case TKSOUND_MENU_EXPANDED:
    case TKSOUND_MENU_POPUP:
      strcpy(request.szName, "MenuPopup");
      request.nFlags = SND_ALIAS | SND_NOWAIT | SND_NODEFAULT | SND_ASYNC;
      break;
    case TKSOUND_MENU_COMMAND:
      strcpy(request.szName, "MenuCommand");
      request.nFlags = SND_ALIAS | SND_NOWAIT | SND_NODEFAULT;
      break;
    default:
      return;
  }
  // The worker uses this pointer after the call has returned, so the player must outlive the
  // sound.
  request.pPlayer = this;
  StartRequest(request);
}

BOOL CTkSoundPlayer::PlaySystemSound(LPCSTR lpszName, HMODULE hModule, DWORD dwFlags) {
  return ::PlaySound(lpszName, hModule, dwFlags);
}

namespace {
CTkSoundPlayer* g_pSoundPlayer = nullptr;
}

CTkSoundPlayer* TkSoundPlayer() {
  static CTkSoundPlayer player;
  return g_pSoundPlayer ? g_pSoundPlayer : &player;
}

// Only the pointer is stored; the caller keeps ownership of the player.
CTkSoundPlayer* TkSetSoundPlayer(CTkSoundPlayer* pPlayer) {
  CTkSoundPlayer* pPrevious = g_pSoundPlayer;
  g_pSoundPlayer = pPlayer;
  return pPrevious;
}
