/*
 * Buffers a CFile in both directions and translates line ends in text mode. Reading goes through
 * PeekByte, which refills m_read from the descriptor, and NextChar, which applies the text rules
 * for Read and both ReadString forms. Writing gathers in m_write until FlushWrites passes it to
 * CFile::Write. Only one buffer holds unsettled bytes at a time: a refill flushes the writes
 * first, and Write drops what was read ahead.
 */
#include "platform/sys/files/StdioFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/process/LastError.h"

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr size_t kBuffer = 4096;
}

CStdioFile::CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) {
  CFileException error;
  if (!Open(lpszFileName, nOpenFlags, &error))
    AfxThrowFileException(error.m_cause, error.m_lOsError, lpszFileName);
}

CStdioFile::~CStdioFile() {
  if (m_fd >= 0) {
    // Errors cannot be reported from here; what can be written is written.
    try {
      FlushWrites();
    } catch (...) {
    }
  }
}

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_bText = !(nOpenFlags & typeBinary);
  m_bEof = false;
  m_read.clear();
  m_readPos = 0;
  m_write.clear();
  return CFile::Open(lpszFileName, nOpenFlags & ~(UINT)(typeText | typeBinary), pError);
}

void CStdioFile::Close() {
  if (m_fd >= 0) {
    try {
      FlushWrites();
    } catch (...) {
      // CFile::Close below is skipped when the flush throws, so the base is aborted here before
      // the exception goes on.
      CFile::Abort();
      throw;
    }
  }
  m_read.clear();
  m_readPos = 0;
  CFile::Close();
}

void CStdioFile::Abort() {
  if (m_fd >= 0) {
    try {
      FlushWrites();
    } catch (...) {
    }
  }
  m_read.clear();
  m_readPos = 0;
  m_write.clear();
  CFile::Abort();
}

void CStdioFile::FlushWrites() const {
  if (m_write.empty()) return;
  std::string pending;
  // Emptied before the write, so that bytes whose write threw are not tried again by a later Close
  // or the destructor.
  pending.swap(m_write);
  const_cast<CStdioFile*>(this)->CFile::Write(pending.data(), (UINT)pending.size());
}

void CStdioFile::DropReads() const {
  size_t ahead = m_read.size() - m_readPos;
  // Puts the descriptor back where the caller has read to: with 4096 bytes buffered and 100 taken
  // it moves back 3996, and the next write lands at byte 100.
  if (ahead && m_fd >= 0) lseek(m_fd, -(off_t)ahead, SEEK_CUR);
  m_read.clear();
  m_readPos = 0;
}

int CStdioFile::PeekByte() {
  if (m_readPos == m_read.size()) {
    FlushWrites();
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    m_read.resize(kBuffer);
    m_readPos = 0;
    ssize_t n;
    do n = ::read(m_fd, m_read.data(), kBuffer);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      m_read.clear();
      CFileException::ThrowErrno(errno, m_strFileName);
    }
    m_read.resize((size_t)n);
    if (n == 0) return -1;
  }
  return (unsigned char)m_read[m_readPos];
}

int CStdioFile::NextByte() {
  int c = PeekByte();
  if (c >= 0) ++m_readPos;
  return c;
}

int CStdioFile::NextChar() {
  if (!m_bText) return NextByte();
  if (m_bEof) return -1;
  int c = PeekByte();
  // The Ctrl-Z is not consumed; m_bEof keeps the end in force until Seek or Open clears it.
  if (c == 0x1A) {
    m_bEof = true;
    return -1;
  }
  if (c < 0) return -1;
  ++m_readPos;
  // The '\r' is already passed, since this peek may refill the buffer. A '\r' without '\n' behind
  // it is returned as it is.
  if (c == '\r' && PeekByte() == '\n') {
    ++m_readPos;
    return '\n';
  }
  return c;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  char* out = static_cast<char*>(lpBuf);
  UINT n = 0;
  for (; n < nCount; ++n) {
    int c = NextChar();
    if (c < 0) break;
    out[n] = (char)c;
  }
  return n;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  DropReads();
  const char* p = static_cast<const char*>(lpBuf);
  if (!m_bText) {
    m_write.append(p, nCount);
  } else {
    for (UINT i = 0; i < nCount; ++i) {
      if (p[i] == '\n') m_write += '\r';
      m_write += p[i];
    }
  }
  if (m_write.size() >= kBuffer) FlushWrites();
}

void CStdioFile::WriteString(LPCSTR lpsz) {
  if (!lpsz) AfxThrowFileException(CFileException::genericException, ERROR_INVALID_PARAMETER, m_strFileName);
  Write(lpsz, (UINT)strlen(lpsz));
}

LPSTR CStdioFile::ReadString(LPSTR lpsz, UINT nMax) {
  if (!lpsz || nMax == 0) return nullptr;
  UINT n = 0;
  while (n + 1 < nMax) {
    int c = NextChar();
    if (c < 0) break;
    lpsz[n++] = (char)c;
    if (c == '\n') break;
  }
  lpsz[n] = 0;
  // With nMax of 1 there is no room for a byte, so the answer is an empty string and not the end
  // of the file.
  return n == 0 && nMax > 1 ? nullptr : lpsz;
}

BOOL CStdioFile::ReadString(CString& rString) {
  std::string line;
  int c = NextChar();
  if (c < 0) {
    rString.Empty();
    return FALSE;
  }
  // "a\n\n" gives "a", then "", then FALSE; a last line without '\n' still counts as a line.
  while (c >= 0 && c != '\n') {
    line += (char)c;
    c = NextChar();
  }
  rString = CString(line);
  return TRUE;
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
  FlushWrites();
  DropReads();
  m_bEof = false;
  return CFile::Seek(lOff, nFrom);
}

ULONGLONG CStdioFile::GetPosition() const {
  ULONGLONG pos = CFile::GetPosition();
  // Counts bytes of the file, not of the text: a pending "\n" in text mode adds two.
  return pos + m_write.size() - (m_read.size() - m_readPos);
}

ULONGLONG CStdioFile::GetLength() const {
  FlushWrites();
  return CFile::GetLength();
}

void CStdioFile::SetLength(ULONGLONG dwNewLen) {
  FlushWrites();
  DropReads();
  CFile::SetLength(dwNewLen);
}

void CStdioFile::Flush() {
  FlushWrites();
  CFile::Flush();
}
