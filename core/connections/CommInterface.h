// The program's binding of the communication library: it loads Commora by file name and
// calls its exports through pointers looked up by name. A missing library or export never
// raises an error: the operation answers 0 (the status query -1), which callers read as
// "not connected" or "not sent". Every connection object owns one; nothing else in the
// program calls the library.
#pragma once

#include "core/connections/QevComm.h"
#include "platform/base/Object.h"

class CCommInterface : public CObject {
  DECLARE_DYNAMIC(CCommInterface)

 public:
  // Loads the library by its plain file name through the library search (the program's own
  // folder first) and binds the ten exports. Each object holds a load of its own, so the
  // library stays mapped while any object lives.
  explicit CCommInterface(LPCSTR pszLibrary = "Commora.dll");
  ~CCommInterface() override;

  virtual int CommInit(LPCSTR pszSettingsFile, QevConnectBlock* pBlock);
  virtual int Connect(QevConnectBlock* pBlock);
  virtual int IsConnect(QEVHANDLE hHandle);
  virtual int Disconnect(QEVHANDLE hHandle);
  virtual int SendData(QEVHANDLE hHandle, const void* pData, int nLength);
  virtual int SendFile(QEVHANDLE hHandle, int nValue);
  virtual int GetLastError(char* pszBuffer, int nLength);
  virtual int SetCommOptions(void* pReserved, LPCSTR pszCaption, HWND hWnd, int nFlags,
                             QevConnectBlock* pBlock);
  virtual void SetControlColor(int nKind, const CGlobalGdi* pColours);
  virtual int GetConnectStatus(QEVHANDLE hHandle, int nIndex);

  BOOL IsLoaded() const { return m_hModule != nullptr; }

 private:
  // The exports' own types, bound by name.
  using PfnCommInit = decltype(&::QevCommInit);
  using PfnConnect = decltype(&::QevConnect);
  using PfnHandle = decltype(&::QevIsConnect);
  using PfnSendData = decltype(&::QevSendData);
  using PfnHandleInt = decltype(&::QevSendFile);
  using PfnGetLastError = decltype(&::QevGetLastError);
  using PfnSetCommOptions = decltype(&::QevSetCommOptions);
  using PfnSetControlColor = decltype(&::SetControlColor);

  HMODULE m_hModule = nullptr;
  PfnCommInit m_pfnCommInit = nullptr;
  PfnConnect m_pfnConnect = nullptr;
  PfnHandle m_pfnIsConnect = nullptr;
  PfnHandle m_pfnDisconnect = nullptr;
  PfnSendData m_pfnSendData = nullptr;
  PfnHandleInt m_pfnSendFile = nullptr;
  PfnGetLastError m_pfnGetLastError = nullptr;
  PfnSetCommOptions m_pfnSetCommOptions = nullptr;
  PfnSetControlColor m_pfnSetControlColor = nullptr;
  PfnHandleInt m_pfnGetConnectStatus = nullptr;
};
