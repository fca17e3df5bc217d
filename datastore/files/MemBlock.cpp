/*
 * Manages two kinds of byte buffer. MemBlock takes heap or global memory by size, and its Allocate
 * and Append build on Alloc and Free. It has no destructor, so its user must call Free, while
 * ZeroFilledBuffer releases its memory itself.
 */
#include "datastore/files/MemBlock.h"

#include <cstring>
#include <new>

#include "platform/platform.h"

void* MemBlock::Alloc(int n) {
  if (n < 0) return nullptr;
  if (n <= MEMBLOCK_HEAP_LIMIT) {
    // Size 0 still takes one byte, so that success gives a non-null pointer.
    void* p = new (std::nothrow) BYTE[n > 0 ? n : 1];
    if (p == nullptr) return nullptr;
    m_pData = p;
    m_hGlobal = nullptr;
    m_nSize = n;
    return p;
  }
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(n));
  if (h == nullptr) return nullptr;
  // The lock is held until Free, which keeps m_pData valid although the memory is movable.
  void* p = GlobalLock(h);
  if (p == nullptr) {
    GlobalFree(h);
    return nullptr;
  }
  m_pData = p;
  m_hGlobal = h;
  m_nSize = n;
  return p;
}

void MemBlock::Free() {
  if (m_pData == nullptr) return;
  // The size alone picks the way of release, so m_nSize must not be changed by hand while a block
  // is held.
  if (m_nSize <= MEMBLOCK_HEAP_LIMIT) {
    delete[] static_cast<BYTE*>(m_pData);
  } else {
    GlobalUnlock(m_hGlobal);
    GlobalFree(m_hGlobal);
  }
  m_pData = nullptr;
  m_hGlobal = nullptr;
  m_nSize = 0;
}

void MemBlock::Allocate(int n) {
  if (n <= 0) {
    Free();
    return;
  }
  if (m_pData && n == m_nSize) {
    memset(m_pData, 0, static_cast<size_t>(n));
    return;
  }
  Free();
  if (void* p = Alloc(n)) memset(p, 0, static_cast<size_t>(n));
}

void MemBlock::Append(const void* pBytes, int n) {
  if (!pBytes || n <= 0) return;
  const int nOld = m_pData ? m_nSize : 0;
  if (nOld > 0) {
    // Allocate frees the old block, so its bytes are set aside first.
    BYTE* pOld = new (std::nothrow) BYTE[nOld];
    if (!pOld) return;
    memcpy(pOld, m_pData, static_cast<size_t>(nOld));
    Allocate(nOld + n);
    if (m_pData) {
      memcpy(m_pData, pOld, static_cast<size_t>(nOld));
      memcpy(static_cast<BYTE*>(m_pData) + nOld, pBytes, static_cast<size_t>(n));
    }
    delete[] pOld;
    return;
  }
  Allocate(n);
  if (m_pData) memcpy(m_pData, pBytes, static_cast<size_t>(n));
}

void* ZeroFilledBuffer::Allocate(int n) {
  Free();
  if (n <= 0) return nullptr;
  BYTE* p = new (std::nothrow) BYTE[n];
  if (p == nullptr) return nullptr;
  memset(p, 0, static_cast<size_t>(n));
  m_pData = p;
  m_nSize = n;
  return p;
}

void ZeroFilledBuffer::Free() {
  delete[] static_cast<BYTE*>(m_pData);
  m_pData = nullptr;
  m_nSize = 0;
}
