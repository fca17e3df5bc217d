// CStdioFile: a CFile read and written a line at a time. In text mode (typeText, and the
// default when neither typeText nor typeBinary is given) "\r\n" reads as "\n", "\n" writes as
// "\r\n", and a Ctrl-Z byte ends the reading, as the platform's C library does; typeBinary
// passes bytes unchanged. Reads and writes are buffered; Seek, Flush and Close settle the
// buffers.
#pragma once

#include <string>

#include "platform/sys/files/File.h"

class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
 public:
  CStdioFile() = default;
  // Opens or throws CFileException.
  CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags);
  ~CStdioFile() override;

  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  void Close() override;
  void Abort() override;

  // Writes the text (nothing is added: lines end where the text has '\n').
  virtual void WriteString(LPCSTR lpsz);
  // Reads at most nMax - 1 bytes up to and including the next '\n'; NULL at the end of the file.
  virtual LPSTR ReadString(LPSTR lpsz, UINT nMax);
  // Reads the next line without its '\n'; FALSE at the end of the file.
  virtual BOOL ReadString(CString& rString);

  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  ULONGLONG GetPosition() const override;
  ULONGLONG GetLength() const override;
  void SetLength(ULONGLONG dwNewLen) override;
  void Flush() override;

 private:
  int NextByte();  // -1 at the end
  int PeekByte();
  int NextChar();  // with the text-mode translation
  void FlushWrites() const;
  void DropReads() const;

  bool m_bText = true;
  bool m_bEof = false;  // a Ctrl-Z was met in text mode
  mutable std::string m_read;
  mutable size_t m_readPos = 0;
  mutable std::string m_write;
};
