// One connection to a provider's server as the program holds it: the library's handle, the
// binding of the library and the connect block that describes the server. Every operation
// is a thin call through the binding with this connection's own handle and block.
#pragma once

#include "core/connections/QevComm.h"
#include "platform/base/base.h"

class CCommInterface;
struct ServerRecord;
struct SiteBlock;

// The save-record mark: set by a reconnect with new login values, so that the first
// connected or received notice stores the block as the server's record.
inline constexpr WORD kSaveRecordMark = 100;

class CCommConnection {
 public:
  // Makes the binding (loads "Commora.dll", found beside the program) and a zero block with
  // the handle slot pointing at this connection's handle.
  CCommConnection();
  ~CCommConnection();
  CCommConnection(const CCommConnection&) = delete;
  CCommConnection& operator=(const CCommConnection&) = delete;

  int CommInit(LPCSTR pszSettingsFile);
  // Copies the extra data into the block when there is any, then opens the connection. A
  // handle still held from an earlier connect is released first, so it cannot leak.
  int Connect();
  BOOL IsConnected();
  int GetConnectStatus(int nIndex);
  // The library's result; the handle is cleared either way. A close that the library had
  // to defer (called from inside a notice) is released at once: the library finishes it
  // when the notice returns.
  int Disconnect();
  int SendData(const void* pData, int nLength);
  // Releases the handle in the library (its QevSendFile with 0) and clears it.
  void ReleaseHandle();
  // The library's settings window for this block; a null parent means the owner window.
  int OpenSettings(int nFlags, HWND hParent);
  void SetExtraData(const void* pData, int nLength, DWORD dwValue);

  // The connect block and the stored server record (830 bytes, the block's image at its
  // original offsets).
  void FillRecord(ServerRecord* pRecord) const;
  void CopyServerRecord(const ServerRecord* pRecord, const SiteBlock* pSite);
  // The kind's current server from the settings file into the block (name, address, port
  // and the login values); the result of the settings lookup.
  int LoadCurrentServer(int nKind, SiteBlock* pSite, LPCSTR pszFile);
  BOOL WriteServerRecord(LPCSTR pszFile);
  CString GetServerName() const;

  QEVHANDLE GetHandle() const { return m_hHandle; }
  void SetHandle(QEVHANDLE hHandle) { m_hHandle = hHandle; }
  CCommInterface* GetInterface() const { return m_pInterface; }
  QevConnectBlock& Block() { return m_block; }
  const QevConnectBlock& Block() const { return m_block; }

 private:
  QEVHANDLE m_hHandle = nullptr;  // written by the library through the block's handle slot
  CCommInterface* m_pInterface = nullptr;
  QevConnectBlock m_block{};
  SHORT m_nExtraLength = 0;
  BYTE* m_pExtraData = nullptr;  // owned
  DWORD m_dwExtraValue = 0;
};
