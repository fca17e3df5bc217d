// Sending one request record: on a server connection that serves its kind, to the local data
// interface, or both. The sender keeps its bytes.
#pragma once

#include "platform/platform.h"

enum : DWORD {
  REQUEST_ALSO_LOCAL = 0x0001,  // also to the local data interface when sent to a server
  REQUEST_NO_SERVER = 0x0008,   // to no server connection
  REQUEST_EXACT_KIND = 0x0400,  // only on the connection of exactly this kind
};

// Nothing happens off the UI thread or while a page is being opened.
void SendRequestPacket(const void* pRequest, int nLength, DWORD dwFlags, int nKind);
// The mode of the last local data request (1: answer from the local files).
DWORD GetLastLocalRequestMode();

// lParam of "QEV WINDOW DATA EXCHANGE".
struct WindowDataExchange {
  DWORD dwCode;
  LPARAM lFirst;
  LPARAM lSecond;
};

// The push subscriptions (0x0A02) of the watched securities, one request per connection kind
// that has any, appended as new[] buffers with their lengths; the number of requests in the
// list. None when the index strip watches nothing.
int BuildPushSubscriptions(CPtrArray& requests, CDWordArray& lengths);
// Builds them and appends copies in the request dispatcher's own buffers to its lists.
void AddPushSubscriptions(CPtrArray& packets, CWordArray& lengths);
// Builds them and hands them to the request dispatcher (nothing when nothing is watched).
void SendPushSubscriptions();
