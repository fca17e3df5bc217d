/*
 * Keeps a file in one heap or caller-supplied buffer. The file size never exceeds the buffer size,
 * while the position may lie beyond both after a Seek. Write and SetLength enlarge the buffer
 * through Grow, and m_bAutoDelete decides whether Close frees it.
 */
#include "platform/sys/files/MemFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/sys/process/LastError.h"

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {
  m_hFile = reinterpret_cast<HANDLE>(static_cast<intptr_t>(1));
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() { Close(); }

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  // Frees a buffer the object owns before its pointer is overwritten, so lpBuffer must not be that
  // same buffer.
  Close();
  m_lpBuffer = lpBuffer;
  m_nBufferSize = m_nFileSize = nBufferSize;
  m_nGrowBytes = nGrowBytes;
  m_nPosition = 0;
  m_bAutoDelete = FALSE;
  m_hFile = reinterpret_cast<HANDLE>(static_cast<intptr_t>(1));
}

// The length is reset too, so a caller that needs it must call GetLength first.
BYTE* CMemFile::Detach() {
  BYTE* p = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return p;
}

void CMemFile::Close() {
  if (m_bAutoDelete) std::free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  m_hFile = reinterpret_cast<HANDLE>(static_cast<intptr_t>(1));  // reusable, as the class library's
}

void CMemFile::Grow(size_t nNewSize) {
  if (nNewSize <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();
  // Grows in whole steps from the present size: from 0 with steps of 1024, a request for 1500
  // gives 2048.
  size_t size = m_nBufferSize;
  while (size < nNewSize) size += m_nGrowBytes;
  BYTE* p;
  if (m_bAutoDelete) {
    // The result goes to p first, so a failed realloc leaves the old buffer in place and owned.
    p = static_cast<BYTE*>(std::realloc(m_lpBuffer, size));
    if (!p) AfxThrowMemoryException();
  } else {
    // The caller's buffer is never reallocated: the file moves to one of its own.
    p = static_cast<BYTE*>(std::malloc(size));
    if (!p) AfxThrowMemoryException();
    if (m_nFileSize) std::memcpy(p, m_lpBuffer, m_nFileSize);
    m_bAutoDelete = TRUE;
  }
  m_lpBuffer = p;
  m_nBufferSize = size;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  // Also keeps the unsigned subtraction below from wrapping when the position is past the end.
  if (m_nPosition >= m_nFileSize || nCount == 0) return 0;
  const size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
  std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  const size_t end = m_nPosition + nCount;
  // Grow may throw, so it runs before the contents, position or length change.
  Grow(end);
  // With length 10 and position 20, bytes 10 to 19 become zero.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = end;
  if (end > m_nFileSize) m_nFileSize = end;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
  LONGLONG base = nFrom == begin ? 0 : (nFrom == current ? (LONGLONG)m_nPosition : (LONGLONG)m_nFileSize);
  // Only a negative target fails; going past the end allocates nothing until a Write.
  if (base + lOff < 0) AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK);
  m_nPosition = static_cast<size_t>(base + lOff);
  return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen) {
  const size_t len = static_cast<size_t>(dwNewLen);
  if (len > m_nBufferSize) Grow(len);
  // Shrinking leaves old bytes in the buffer, so they are cleared when the file is lengthened
  // again.
  if (len > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, len - m_nFileSize);
  if (m_nPosition > len) m_nPosition = len;
  m_nFileSize = len;
}
