/*
 * Keeps the block of memory that plug-ins exchange: SetText sizes it through Resize, which lets
 * Free drop owned data before it allocates anew.
 */
#include "core/files/OutDataBuffer.h"

#include <cstdlib>
#include <cstring>

void COutDataBuffer::Free() {
  if (!m_bOwns) return;
  std::free(m_pData);
  m_pData = nullptr;
  m_nSize = 0;
}

void COutDataBuffer::Resize(int n) {
  if (n <= 0) {
    if (m_bOwns) Free();
    return;
  }
  if (n == m_nSize) return;
  if (m_bOwns) Free();
  m_pData = m_pfnAlloc ? m_pfnAlloc(n, 0) : std::calloc(1, size_t(n));
  m_nSize = n;
}

BOOL COutDataBuffer::SetText(const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  // Keeps length + 1 within int: 0x7FFFFFFE characters need 0x7FFFFFFF bytes.
  if (length >= 0x7FFFFFFF) return FALSE;
  Resize(int(length + 1));
  if (!m_pData) return FALSE;
  if (length) std::memcpy(m_pData, text, length);
  static_cast<char*>(m_pData)[length] = '\0';
  return TRUE;
}
