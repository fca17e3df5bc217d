/*
 * Holds one link to the provider's library and moves its connect block to and from the stored
 * record. The constructor puts the address of m_hHandle into the block, so the library sets the
 * handle during a connect, and the later calls pass that handle back. LoadCurrentServer and
 * CopyServerRecord fill the block; FillRecord and WriteServerRecord save it. CommInit hands the
 * block to the library and comes before Connect.
 */
#include "core/connections/CommConnection.h"

#include <cstring>

#include "core/connections/CommInterface.h"
#include "core/base/FixedField.h"
#include "core/settings/IniSettings.h"

namespace {

// Copies bytes instead of assigning through a cast pointer, so an offset such as 354 need not suit
// the alignment of T.
template <typename T>
void PutAt(ServerRecord* pRecord, size_t nOffset, T value) {
  memcpy(reinterpret_cast<BYTE*>(pRecord) + nOffset, &value, sizeof value);
}

}  // namespace

CCommConnection::CCommConnection() : m_pInterface(new CCommInterface("Commora.dll")) {
  m_block.handleSlot = &m_hHandle;
}

CCommConnection::~CCommConnection() {
  delete[] m_pExtraData;
  m_pExtraData = nullptr;
  if (m_hHandle) Disconnect();
  delete m_pInterface;
}

int CCommConnection::CommInit(LPCSTR pszSettingsFile) {
  return m_pInterface ? m_pInterface->CommInit(pszSettingsFile, &m_block) : 0;
}

int CCommConnection::Connect() {
  if (!m_pInterface) return 0;
  if (m_nExtraLength > 0) {
    // The block only borrows the buffer that m_pExtraData owns, so the buffer has to last as long
    // as the library reads it.
    m_block.extraLength = static_cast<WORD>(m_nExtraLength);
    m_block.extraData = m_pExtraData;
  }
  if (m_hHandle) Disconnect();
  return m_pInterface->Connect(&m_block);
}

BOOL CCommConnection::IsConnected() {
  return m_hHandle && m_pInterface && m_pInterface->IsConnect(m_hHandle) ? TRUE : FALSE;
}

int CCommConnection::GetConnectStatus(int nIndex) {
  return m_pInterface ? m_pInterface->GetConnectStatus(m_hHandle, nIndex) : -1;
}

int CCommConnection::Disconnect() {
  if (!m_pInterface) return 0;
  // The local keeps the handle for the release below even if the member changes during the library
  // call.
  QEVHANDLE hHandle = m_hHandle;
  int nResult = m_pInterface->Disconnect(hHandle);
  if (nResult != 0) m_pInterface->SendFile(hHandle, 0);
  m_hHandle = nullptr;
  return nResult;
}

int CCommConnection::SendData(const void* pData, int nLength) {
  if (!m_hHandle || !m_pInterface) return 0;
  return m_pInterface->SendData(m_hHandle, pData, nLength);
}

void CCommConnection::ReleaseHandle() {
  if (m_pInterface && m_hHandle) m_pInterface->SendFile(m_hHandle, 0);
  m_hHandle = nullptr;
}

int CCommConnection::OpenSettings(int nFlags, HWND hParent) {
  if (!m_pInterface) return 0;
  return m_pInterface->SetCommOptions(nullptr, m_block.serverName, hParent ? hParent : m_block.owner, nFlags,
                                      &m_block);
}

void CCommConnection::SetExtraData(const void* pData, int nLength, DWORD dwValue) {
  delete[] m_pExtraData;
  m_pExtraData = nullptr;
  m_nExtraLength = 0;
  // The length is kept in a SHORT, so 32767 bytes is the most that fits. Null, empty or longer
  // data, say 40000 bytes, leaves nothing stored.
  if (pData && nLength > 0 && nLength <= 0x7FFF) {
    m_pExtraData = new BYTE[nLength];
    memcpy(m_pExtraData, pData, nLength);
    m_nExtraLength = static_cast<SHORT>(nLength);
  }
  m_dwExtraValue = dwValue;
}

void CCommConnection::FillRecord(ServerRecord* pRecord) const {
  // Bytes that no line below writes get a fixed value this way; WriteServerRecord passes an
  // uninitialised record and relies on it.
  memset(pRecord, 0, sizeof *pRecord);
  memcpy(pRecord->szName, m_block.serverName, sizeof pRecord->szName);
  pRecord->bSavePassword = m_block.savePassword;
  memcpy(pRecord->szUser, m_block.user, sizeof pRecord->szUser);
  memcpy(pRecord->szPassword, m_block.password, sizeof pRecord->szPassword);
  pRecord->wPort = m_block.port;
  PutAt(pRecord, 340, m_block.flags);
  pRecord->bOperator = m_block.operatorIndex;
  PutAt(pRecord, 352, m_block.saveMark);
  PutAt(pRecord, 354, m_block.connectionCode);
  memcpy(pRecord->szAddress, m_block.address, sizeof pRecord->szAddress);
  PutAt(pRecord, 486, m_block.statusNumber);
  pRecord->wTradingMarker = m_block.tradingMarker;
  PutAt(pRecord, 490, m_block.extraLength);
  // The owner window, the handle slot and the extra-data pointer stay zero in the image.
}

void CCommConnection::CopyServerRecord(const ServerRecord* pRecord, const SiteBlock* pSite) {
  ::CopyServerRecord(&m_block, pRecord, pSite);
}

int CCommConnection::LoadCurrentServer(int nKind, SiteBlock* pSite, LPCSTR pszFile) {
  CIniSettings settings;
  return settings.LoadCurrentServer(&m_block, nKind, pSite, pszFile);
}

BOOL CCommConnection::WriteServerRecord(LPCSTR pszFile) {
  ServerRecord image;
  FillRecord(&image);
  CIniSettings settings;
  return settings.WriteServerRecord(GetServerName(), &image, pszFile);
}

CString CCommConnection::GetServerName() const {
  return FieldText(m_block.serverName, sizeof m_block.serverName);
}
