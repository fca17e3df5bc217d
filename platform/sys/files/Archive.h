// CArchive: the class library's binary serialisation over a CFile, byte for byte:
// little-endian scalars, length-prefixed strings, counts, and object references with
// class tags, schema numbers and the object map. Bad input throws CArchiveException.
#pragma once

#include <cstring>
#include <type_traits>

#include "platform/base/Exception.h"
#include "platform/base/String.h"
#include "platform/sys/files/File.h"

class CDocument;
struct QArchiveMaps;

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
  explicit CArchiveException(int cause = none, LPCSTR lpszArchiveName = nullptr)
      : m_cause(cause), m_strFileName(lpszArchiveName) {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

  int m_cause;
  CString m_strFileName;
};

[[noreturn]] void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName = nullptr);

class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
  CFile* GetFile() const { return m_pFile; }

  // The schema of the object being read (-1 once asked, or when none is known).
  UINT GetObjectSchema();
  void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);
  void Flush();
  void Close();
  void Abort();

  // Text lines: WriteString writes the bytes only; ReadString reads up to a line feed and
  // drops the line end ("\n" or "\r\n"). FALSE / NULL at the end of the archive.
  void WriteString(LPCSTR lpsz);
  BOOL ReadString(CString& rString);
  LPSTR ReadString(LPSTR lpsz, UINT nMax);

  DWORD_PTR ReadCount();
  void WriteCount(DWORD_PTR dwCount);

  void WriteObject(const CObject* pOb);
  CObject* ReadObject(const CRuntimeClass* pClass);
  void WriteClass(const CRuntimeClass* pClassRef);
  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                           DWORD* pObTag = nullptr);
  void SerializeClass(const CRuntimeClass* pClassRef);
  // Enters an object in the object map without writing it, so that later references to
  // it are written (or read) as references.
  void MapObject(const CObject* pOb);

  // Fails with endOfFile unless nBytes more bytes can be read; guards allocations sized by
  // counts read from the archive.
  void QRequireAvailable(ULONGLONG nBytes);
  // The same for nCount elements of at least nBytesEach bytes each, without overflow: a count
  // that cannot be stored or that the data cannot hold throws the archive exception.
  void QRequireElements(ULONGLONG nCount, ULONGLONG nBytesEach);

  CArchive& operator<<(BYTE v) { return Put(v); }
  CArchive& operator<<(char v) { return Put(v); }
  CArchive& operator<<(signed char v) { return Put(v); }
  CArchive& operator<<(bool v) { return Put(static_cast<BYTE>(v ? 1 : 0)); }
  CArchive& operator<<(short v) { return Put(v); }
  CArchive& operator<<(WORD v) { return Put(v); }
  CArchive& operator<<(int v) { return Put(v); }
  CArchive& operator<<(unsigned int v) { return Put(v); }
  CArchive& operator<<(long v) { return Put(static_cast<int64_t>(v)); }
  CArchive& operator<<(unsigned long v) { return Put(static_cast<uint64_t>(v)); }
  CArchive& operator<<(long long v) { return Put(static_cast<int64_t>(v)); }
  CArchive& operator<<(unsigned long long v) { return Put(static_cast<uint64_t>(v)); }
  CArchive& operator<<(float v) { return Put(v); }
  CArchive& operator<<(double v) { return Put(v); }
  CArchive& operator<<(const CObject* pOb) {
    WriteObject(pOb);
    return *this;
  }
  CArchive& operator<<(LPCSTR psz);  // as a CString

  CArchive& operator>>(BYTE& v) { return Get(v); }
  CArchive& operator>>(char& v) { return Get(v); }
  CArchive& operator>>(signed char& v) { return Get(v); }
  CArchive& operator>>(bool& v) {
    BYTE b;
    Get(b);
    v = b != 0;
    return *this;
  }
  CArchive& operator>>(short& v) { return Get(v); }
  CArchive& operator>>(WORD& v) { return Get(v); }
  CArchive& operator>>(int& v) { return Get(v); }
  CArchive& operator>>(unsigned int& v) { return Get(v); }
  CArchive& operator>>(long& v) { return Get(v); }
  CArchive& operator>>(unsigned long& v) { return Get(v); }
  CArchive& operator>>(long long& v) { return Get(v); }
  CArchive& operator>>(unsigned long long& v) { return Get(v); }
  CArchive& operator>>(float& v) { return Get(v); }
  CArchive& operator>>(double& v) { return Get(v); }
  CArchive& operator>>(CObject*& pOb) {
    pOb = ReadObject(nullptr);
    return *this;
  }
  CArchive& operator>>(const CObject*& pOb) {
    pOb = ReadObject(nullptr);
    return *this;
  }

  CDocument* m_pDocument = nullptr;
  CString m_strFileName;

 private:
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "archives are little-endian");
  template <class T>
  CArchive& Put(T v) {
    if (m_lpBufMax - m_lpBufCur >= (ptrdiff_t)sizeof(T) && IsStoring()) {
      std::memcpy(m_lpBufCur, &v, sizeof(T));
      m_lpBufCur += sizeof(T);
    } else {
      Write(&v, sizeof(T));
    }
    return *this;
  }
  template <class T>
  CArchive& Get(T& v) {
    if (m_lpBufMax - m_lpBufCur >= (ptrdiff_t)sizeof(T) && IsLoading()) {
      std::memcpy(&v, m_lpBufCur, sizeof(T));
      m_lpBufCur += sizeof(T);
    } else if (Read(&v, sizeof(T)) != sizeof(T)) {
      AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
    }
    return *this;
  }
  void FillBuffer();
  void FlushBuffer();
  QArchiveMaps& Maps();

  CFile* m_pFile;
  UINT m_nMode;
  UINT m_nObjectSchema = (UINT)-1;
  DWORD m_nMapCount = 0;
  QArchiveMaps* m_pMaps = nullptr;
  BYTE* m_lpBufStart;
  BYTE* m_lpBufCur;
  BYTE* m_lpBufMax;  // storing: end of the buffer; loading: end of the bytes read
  UINT m_nBufSize;
  bool m_bUserBuf;
};

// A string as its length (a byte under 255; else 0xFF and a WORD under 0xFFFE; else 0xFF,
// 0xFFFF and a DWORD) and its bytes. A WORD of 0xFFFE after 0xFF marks UTF-16 text, which
// is read and converted to GBK.
CArchive& operator<<(CArchive& ar, const CString& s);
CArchive& operator>>(CArchive& ar, CString& s);
CArchive& operator<<(CArchive& ar, SIZE s);
CArchive& operator<<(CArchive& ar, POINT p);
CArchive& operator<<(CArchive& ar, const RECT& r);
CArchive& operator>>(CArchive& ar, SIZE& s);
CArchive& operator>>(CArchive& ar, POINT& p);
CArchive& operator>>(CArchive& ar, RECT& r);

// Writes or reads nCount elements: bit by bit for plain types, through the archive's
// operators for the others (strings, object pointers). Specialise it for element types
// that need their own form.
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount) {
  if (nCount <= 0) return;
  if constexpr (std::is_trivially_copyable_v<TYPE> && !std::is_pointer_v<TYPE>) {
    const size_t bytes = sizeof(TYPE) * static_cast<size_t>(nCount);
    if (ar.IsStoring()) {
      ar.Write(pElements, static_cast<UINT>(bytes));
    } else if (ar.Read(pElements, static_cast<UINT>(bytes)) != bytes) {
      AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    }
  } else if constexpr (requires(CArchive& a, TYPE& v) {
                         a << v;
                         a >> v;
                       }) {
    for (INT_PTR i = 0; i < nCount; ++i) {
      if (ar.IsStoring())
        ar << pElements[i];
      else
        ar >> pElements[i];
    }
  } else {
    AfxThrowNotSupportedException();  // no archive form for this element type
  }
}

// The least number of archive bytes an element takes; bounds counts read from archives.
template <class TYPE>
constexpr ULONGLONG QMinArchivedSize() {
  if constexpr (std::is_trivially_copyable_v<TYPE> && !std::is_pointer_v<TYPE>) return sizeof(TYPE);
  return 1;
}
