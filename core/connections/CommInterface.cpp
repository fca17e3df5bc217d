/*
 * Looks up the library's exports once, in the constructor, and forwards each call through the
 * stored pointer. Each forwarder tests its own pointer, so a library that lacks one export still
 * serves the others. Handles and blocks pass through unchanged, and no connection state is kept
 * here.
 */
#include "core/connections/CommInterface.h"

#include "platform/sys/process/Module.h"

IMPLEMENT_DYNAMIC(CCommInterface, CObject)

namespace {
// Pfn is deduced from the member passed in, so the cast follows that member's declared type;
// nothing checks that the name and the member belong together.
template <typename Pfn>
void Bind(HMODULE hModule, LPCSTR pszName, Pfn& pfn) {
  pfn = hModule ? reinterpret_cast<Pfn>(GetProcAddress(hModule, pszName)) : nullptr;
}
}  // namespace

CCommInterface::CCommInterface(LPCSTR pszLibrary) {
  m_hModule = LoadLibrary(pszLibrary);
  Bind(m_hModule, "QevCommInit", m_pfnCommInit);
  Bind(m_hModule, "QevConnect", m_pfnConnect);
  Bind(m_hModule, "QevIsConnect", m_pfnIsConnect);
  Bind(m_hModule, "QevDisconnect", m_pfnDisconnect);
  Bind(m_hModule, "QevSendData", m_pfnSendData);
  Bind(m_hModule, "QevSendFile", m_pfnSendFile);
  Bind(m_hModule, "QevGetLastError", m_pfnGetLastError);
  Bind(m_hModule, "QevSetCommOptions", m_pfnSetCommOptions);
  Bind(m_hModule, "SetControlColor", m_pfnSetControlColor);
  Bind(m_hModule, "QevGetConnectStatus", m_pfnGetConnectStatus);
}

// The export pointers are not cleared, and after FreeLibrary they may point into unmapped code, so
// no forwarder may run once destruction has begun.
CCommInterface::~CCommInterface() {
  if (m_hModule) FreeLibrary(m_hModule);
  m_hModule = nullptr;
}

int CCommInterface::CommInit(LPCSTR pszSettingsFile, QevConnectBlock* pBlock) {
  return m_pfnCommInit ? m_pfnCommInit(pszSettingsFile, pBlock) : 0;
}

int CCommInterface::Connect(QevConnectBlock* pBlock) { return m_pfnConnect ? m_pfnConnect(pBlock) : 0; }

int CCommInterface::IsConnect(QEVHANDLE hHandle) { return m_pfnIsConnect ? m_pfnIsConnect(hHandle) : 0; }

int CCommInterface::Disconnect(QEVHANDLE hHandle) {
  return m_pfnDisconnect ? m_pfnDisconnect(hHandle) : 0;
}

int CCommInterface::SendData(QEVHANDLE hHandle, const void* pData, int nLength) {
  return m_pfnSendData ? m_pfnSendData(hHandle, pData, nLength) : 0;
}

int CCommInterface::SendFile(QEVHANDLE hHandle, int nValue) {
  return m_pfnSendFile ? m_pfnSendFile(hHandle, nValue) : 0;
}

int CCommInterface::GetLastError(char* pszBuffer, int nLength) {
  return m_pfnGetLastError ? m_pfnGetLastError(pszBuffer, nLength) : 0;
}

int CCommInterface::SetCommOptions(void* pReserved, LPCSTR pszCaption, HWND hWnd, int nFlags,
                                   QevConnectBlock* pBlock) {
  return m_pfnSetCommOptions ? m_pfnSetCommOptions(pReserved, pszCaption, hWnd, nFlags, pBlock) : 0;
}

// For kind 1 the library keeps the record's address, so pColours must outlive this call.
void CCommInterface::SetControlColor(int nKind, const CGlobalGdi* pColours) {
  if (m_pfnSetControlColor) m_pfnSetControlColor(nKind, pColours);
}

int CCommInterface::GetConnectStatus(QEVHANDLE hHandle, int nIndex) {
  // The fallback is -1 because 0 is a real state here, COMM_STATE_CLOSED.
  return m_pfnGetConnectStatus ? m_pfnGetConnectStatus(hHandle, nIndex) : -1;
}
