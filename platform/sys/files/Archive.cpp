/*
 * Moves scalars, strings, counts and whole object graphs between memory and a CFile through one
 * buffer. An archive works in one direction, fixed by its mode: storing fills the buffer and
 * flushes it, loading refills it from the file. Small values are copied inline while the buffer
 * has room for them and fall back to Read or Write at its edge. Classes and objects are numbered
 * as they first appear, and both directions must number them in the same order, since later
 * references carry only those numbers. Bad data is reported by throwing a CArchiveException
 * pointer.
 */
#include "platform/sys/files/Archive.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/base/CodePage.h"

IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

// Tags of object references.
constexpr WORD wNullTag = 0;
// 0xFFFF announces a class description, and 0x8000 marks a class number, so class 3 is 0x8003.
// Numbers from 0x7FFF up follow as a DWORD after the WORD 0x7FFF, with the top bit marking a
// class. The largest class number in a WORD is thus 0x7FFE, written as 0xFFFE, which cannot be
// mistaken for 0xFFFF.
constexpr WORD wNewClassTag = 0xFFFF;
constexpr WORD wClassTag = 0x8000;
constexpr WORD wBigObjectTag = 0x7FFF;
constexpr DWORD dwBigClassTag = 0x80000000;
// Keeps every number clear of the top bit that marks a class in a DWORD.
constexpr DWORD nMaxMapCount = 0x3FFFFFFE;

}  // namespace

// The object map. Storing: object or class -> index. Loading: index -> object or class.
// Index 0 is the null object; classes and objects share the numbering.
struct QArchiveMaps {
  // Keyed by address, so an object must stay alive while storing goes on; another one at the same
  // address would be written as a reference to it.
  std::unordered_map<const void*, DWORD> stored;
  struct Loaded {
    void* p;
    bool isClass;
  };
  std::vector<Loaded> loaded;
  std::unordered_map<const CRuntimeClass*, UINT> schemas;  // older schemas read
  int depth = 0;  // objects being read inside one another
};

// No real file nests objects this deep; a crafted one could exhaust the stack.
constexpr int kMaxObjectDepth = 256;

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  // In the order of the exception's cause enum, since m_cause is the index.
  static const char* const kTexts[] = {
      "No error occurred.",
      "An unknown error occurred while accessing the archive.",
      "An attempt was made to write to an archive opened for loading.",
      "An unexpected end of file was found while reading the archive.",
      "An attempt was made to read from an archive opened for storing.",
      "The archive contains an invalid object index.",
      "The archive contains an unexpected object class.",
      "The archive contains an incompatible schema.",
  };
  const char* text = (m_cause >= 0 && m_cause < (int)std::size(kTexts)) ? kTexts[m_cause] : kTexts[1];
  CString msg = m_strFileName.IsEmpty() ? CString(text) : m_strFileName + ": " + text;
  return CopyMessage(msg, lpszError, nMaxError);
}

// Thrown by pointer, so a handler that does not rethrow it must call Delete.
void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName) { throw new CArchiveException(cause, lpszArchiveName); }

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pFile(pFile), m_nMode(nMode), m_nBufSize(nBufSize < 128 ? 128u : static_cast<UINT>(nBufSize)),
      m_bUserBuf(lpBuf != nullptr) {
  m_lpBufStart = lpBuf ? static_cast<BYTE*>(lpBuf) : new BYTE[m_nBufSize];
  m_lpBufCur = m_lpBufStart;
  // When loading, cursor and end start together, so the first read fills the buffer; when storing,
  // the whole buffer counts as room.
  m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
  if (pFile) m_strFileName = pFile->GetFilePath();
}

CArchive::~CArchive() {
  if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
    // Writing out the rest may throw, and that must not leave a destructor. Callers that need to
    // know of a failed write call Close themselves.
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
  delete m_pMaps;
  if (!m_bUserBuf) delete[] m_lpBufStart;
}

UINT CArchive::GetObjectSchema() {
  const UINT n = m_nObjectSchema;
  m_nObjectSchema = (UINT)-1;
  return n;
}

void CArchive::FlushBuffer() {
  if (!IsStoring() || !m_pFile) return;
  const UINT n = static_cast<UINT>(m_lpBufCur - m_lpBufStart);
  // Reset before the write, so that if Write throws, a later Close does not send the same bytes
  // again.
  m_lpBufCur = m_lpBufStart;
  if (n) m_pFile->Write(m_lpBufStart, n);
}

void CArchive::FillBuffer() {
  const size_t left = static_cast<size_t>(m_lpBufMax - m_lpBufCur);
  if (left) std::memmove(m_lpBufStart, m_lpBufCur, left);
  m_lpBufCur = m_lpBufStart;
  m_lpBufMax = m_lpBufStart + left;
  if (m_pFile) m_lpBufMax += m_pFile->Read(m_lpBufMax, m_nBufSize - static_cast<UINT>(left));
}

// A request can span refills: with 2 bytes buffered, a 4-byte value takes those, refills, and
// takes 2 more. Running out of data gives a short count, not an exception; callers such as Get
// turn it into endOfFile.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  BYTE* out = static_cast<BYTE*>(lpBuf);
  UINT done = 0;
  while (done < nMax) {
    if (m_lpBufCur == m_lpBufMax) {
      const UINT want = nMax - done;
      if (want >= m_nBufSize && m_pFile) {  // large reads go straight to the file
        const UINT n = m_pFile->Read(out + done, want);
        done += n;
        break;
      }
      FillBuffer();
      if (m_lpBufCur == m_lpBufMax) break;
    }
    const UINT n = std::min<UINT>(nMax - done, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
    std::memcpy(out + done, m_lpBufCur, n);
    m_lpBufCur += n;
    done += n;
  }
  return done;
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  const BYTE* in = static_cast<const BYTE*>(lpBuf);
  while (nMax) {
    if (m_lpBufCur == m_lpBufMax) FlushBuffer();
    // Writing past the buffer keeps the byte order only while the buffer is empty. With 4000 of
    // 4096 bytes used, a write of 10000 first copies 96, flushes, then sends the other 9904
    // directly.
    if (m_lpBufCur == m_lpBufStart && nMax >= m_nBufSize && m_pFile) {
      m_pFile->Write(in, nMax);
      return;
    }
    const UINT n = std::min<UINT>(nMax, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
    std::memcpy(m_lpBufCur, in, n);
    m_lpBufCur += n;
    in += n;
    nMax -= n;
  }
}

void CArchive::Flush() {
  if (IsStoring()) {
    FlushBuffer();
    if (m_pFile) m_pFile->Flush();
  } else if (m_pFile && m_lpBufMax != m_lpBufCur) {
    // Give back what was read ahead, so the file stands where the archive stands.
    m_pFile->Seek(-(LONGLONG)(m_lpBufMax - m_lpBufCur), CFile::current);
    // The buffer is emptied to match. After 4096 bytes read and 100 used, the file moves back
    // 3996; keeping those buffered would deliver them twice.
    m_lpBufCur = m_lpBufMax = m_lpBufStart;
  }
}

void CArchive::Close() {
  // The flush comes first because FlushBuffer does nothing without a file. The CFile itself is let
  // go, not closed.
  if (m_pFile && IsStoring()) FlushBuffer();
  m_pFile = nullptr;
}

// With no file left, the destructor skips its flush and the buffered bytes are dropped.
void CArchive::Abort() { m_pFile = nullptr; }

void CArchive::QRequireElements(ULONGLONG nCount, ULONGLONG nBytesEach) {
  constexpr ULONGLONG kMaxCount = static_cast<ULONGLONG>(std::numeric_limits<INT_PTR>::max());
  // The limit is found by division because the product could wrap: 2^62 elements of 8 bytes would
  // multiply to 0 and pass the check below.
  if (nCount > kMaxCount || (nBytesEach && nCount > std::numeric_limits<ULONGLONG>::max() / nBytesEach))
    AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
  QRequireAvailable(nCount * nBytesEach);
}

void CArchive::QRequireAvailable(ULONGLONG nBytes) {
  ULONGLONG avail = static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur);
  if (avail >= nBytes) return;
  if (m_pFile) {
    try {
      // The file already stands past the buffered bytes, so the two parts add up. In a 10000-byte
      // file with 4096 read and 96 used, 4000 + 5904 = 9904 remain.
      const ULONGLONG len = m_pFile->GetLength(), pos = m_pFile->GetPosition();
      if (len > pos) avail += len - pos;
    } catch (CException* e) {
      e->Delete();
      return;  // not a file that knows its length: the reads themselves will tell
    }
  }
  if (avail < nBytes) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::WriteString(LPCSTR lpsz) {
  if (lpsz) Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

BOOL CArchive::ReadString(CString& rString) {
  std::string line;
  BYTE ch;
  // Tells an empty line from the end of the data; a last line without a line feed still counts as
  // a line.
  bool any = false;
  while (Read(&ch, 1) == 1) {
    any = true;
    if (ch == '\n') break;
    line += static_cast<char>(ch);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  rString = CString(line);
  return any;
}

LPSTR CArchive::ReadString(LPSTR lpsz, UINT nMax) {
  if (!lpsz || nMax == 0) return nullptr;
  UINT n = 0;
  BYTE ch;
  bool any = false;
  // One byte is kept for the zero, and a longer line goes on in the next call: with nMax 6,
  // "abcdefgh" comes as "abcde" and then "fgh".
  while (n + 1 < nMax && Read(&ch, 1) == 1) {
    any = true;
    if (ch == '\n') break;
    lpsz[n++] = static_cast<char>(ch);
  }
  if (n && lpsz[n - 1] == '\r') --n;
  lpsz[n] = '\0';
  return any ? lpsz : nullptr;
}

DWORD_PTR CArchive::ReadCount() {
  WORD w;
  *this >> w;
  if (w != 0xFFFF) return w;
  DWORD d;
  *this >> d;
  if (d != 0xFFFFFFFF) return d;
  ULONGLONG q;
  *this >> q;
  return static_cast<DWORD_PTR>(q);
}

void CArchive::WriteCount(DWORD_PTR dwCount) {
  // A count of 0xFFFE takes 2 bytes. 0xFFFF is the escape value itself, so it needs the DWORD as
  // well, 6 bytes in all; from 0xFFFFFFFF on, a count takes 14. ReadCount climbs the same steps.
  if (dwCount < 0xFFFF) {
    *this << static_cast<WORD>(dwCount);
    return;
  }
  *this << static_cast<WORD>(0xFFFF);
  if (dwCount < 0xFFFFFFFF) {
    *this << static_cast<DWORD>(dwCount);
    return;
  }
  *this << static_cast<DWORD>(0xFFFFFFFF) << static_cast<ULONGLONG>(dwCount);
}

// Slot 0 belongs to null, so real entries start at 1. m_nMapCount is the next free number and,
// when loading, equals loaded.size(); whatever adds an entry must advance both.
QArchiveMaps& CArchive::Maps() {
  if (!m_pMaps) {
    m_pMaps = new QArchiveMaps;
    if (IsStoring())
      m_pMaps->stored[nullptr] = wNullTag;
    else
      m_pMaps->loaded.push_back({nullptr, false});
    m_nMapCount = 1;
  }
  return *m_pMaps;
}

// Storing and loading code must call this at the same point in the stream, or all later numbers
// disagree.
void CArchive::MapObject(const CObject* pOb) {
  QArchiveMaps& maps = Maps();
  if (!pOb) return;
  if (IsStoring()) {
    if (maps.stored.emplace(pOb, m_nMapCount).second) ++m_nMapCount;
  } else {
    maps.loaded.push_back({const_cast<CObject*>(pOb), false});
    ++m_nMapCount;
  }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  QArchiveMaps& maps = Maps();
  auto it = maps.stored.find(pClassRef);
  if (it != maps.stored.end()) {
    const DWORD nClassIndex = it->second;
    if (nClassIndex < wBigObjectTag) {
      *this << static_cast<WORD>(wClassTag | nClassIndex);
    } else {
      *this << wBigObjectTag << static_cast<DWORD>(dwBigClassTag | nClassIndex);
    }
    return;
  }
  *this << wNewClassTag;
  pClassRef->Store(*this);
  if (m_nMapCount >= nMaxMapCount) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
  maps.stored[pClassRef] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* pOb) {
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  QArchiveMaps& maps = Maps();
  if (!pOb) {
    *this << wNullTag;
    return;
  }
  auto it = maps.stored.find(pOb);
  if (it != maps.stored.end()) {
    const DWORD nObIndex = it->second;
    if (nObIndex < wBigObjectTag)
      *this << static_cast<WORD>(nObIndex);
    else
      *this << wBigObjectTag << nObIndex;
    return;
  }
  // The first object of a new class gives the class 1 and itself 2. A second object of that class
  // starts with 0x8001 and becomes 3; writing the first one again is just the WORD 2.
  WriteClass(pOb->GetRuntimeClass());
  if (m_nMapCount >= nMaxMapCount) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
  // Numbered before Serialize, so a member that points back to this object is written as a
  // reference instead of recursing without end.
  maps.stored[pOb] = m_nMapCount++;
  const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  QArchiveMaps& maps = Maps();
  WORD wTag;
  *this >> wTag;
  // Both widths are brought to one form: the WORD 0x8003 becomes 0x80000003, just as the DWORD
  // form carries it.
  DWORD obTag;
  if (wTag == wBigObjectTag)
    *this >> obTag;
  else
    obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

  if (!(obTag & dwBigClassTag)) {  // a reference to an object already read, or null
    if (!pObTag) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    *pObTag = obTag;
    return nullptr;
  }

  CRuntimeClass* pClassRef;
  UINT nSchema;
  if (wTag == wNewClassTag) {
    pClassRef = CRuntimeClass::Load(*this, &nSchema);
    if (!pClassRef) AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    // A class without VERSIONABLE_SCHEMA must match the file's number exactly. One with it accepts
    // another number, which is remembered because later references to the class carry no schema.
    if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
      if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
        AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
      maps.schemas[pClassRef] = nSchema;
    }
    if (m_nMapCount >= nMaxMapCount) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    maps.loaded.push_back({pClassRef, true});
    ++m_nMapCount;
  } else {
    const DWORD nClassIndex = obTag & ~dwBigClassTag;
    // Classes and objects share the numbering, so the entry's kind must be checked before its
    // pointer is cast to a class.
    if (nClassIndex == 0 || nClassIndex >= maps.loaded.size() || !maps.loaded[nClassIndex].isClass)
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    pClassRef = static_cast<CRuntimeClass*>(maps.loaded[nClassIndex].p);
    auto it = maps.schemas.find(pClassRef);
    nSchema = it != maps.schemas.end() ? it->second : (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA);
  }

  if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
    AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
  if (pSchema)
    *pSchema = nSchema;
  else
    m_nObjectSchema = nSchema;
  if (pObTag) *pObTag = obTag;
  return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  UINT nSchema = 0;
  DWORD obTag = 0;
  CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
  QArchiveMaps& maps = Maps();
  if (!pClassRef) {
    // Null needs no case of its own, as tag 0 finds the empty slot 0. A number not yet given out,
    // or one that names a class, is refused.
    if (obTag >= maps.loaded.size() || maps.loaded[obTag].isClass)
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    CObject* pOb = static_cast<CObject*>(maps.loaded[obTag].p);
    if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
      AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    return pOb;
  }
  CObject* pOb = pClassRef->CreateObject();
  if (!pOb) AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
  if (m_nMapCount >= nMaxMapCount) {
    delete pOb;
    AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
  }
  // Entered before Serialize, as WriteObject does, so members can refer back to an object still
  // being read. The slot is kept as an index because nested reads may grow the vector and move its
  // entries.
  const size_t slot = maps.loaded.size();
  maps.loaded.push_back({pOb, false});
  ++m_nMapCount;
  // Nested objects set their own schema; the outer object's value is put back afterwards so it can
  // still ask for it.
  const UINT nSchemaSave = m_nObjectSchema;
  m_nObjectSchema = nSchema;
  try {
    // Counted inside the try, so the handler's decrement also balances this throw.
    if (++maps.depth > kMaxObjectDepth) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    pOb->Serialize(*this);
  } catch (...) {
    // The load is abandoned: the half-read object goes with it.
    --maps.depth;
    maps.loaded[slot].p = nullptr;
    delete pOb;
    throw;
  }
  --maps.depth;
  m_nObjectSchema = nSchemaSave;
  return pOb;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
  if (IsStoring())
    WriteClass(pClassRef);
  else
    ReadClass(pClassRef);
}

CArchive& CArchive::operator<<(LPCSTR psz) { return ::operator<<(*this, CString(psz)); }

void CRuntimeClass::Store(CArchive& ar) const {
  const WORD nLen = static_cast<WORD>(std::strlen(m_lpszClassName));
  ar << static_cast<WORD>(m_wSchema) << nLen;
  ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
  WORD wSchema, nLen;
  ar >> wSchema >> nLen;
  if (pwSchemaNum) *pwSchemaNum = wSchema;
  char name[64];
  // Names of up to 63 characters fit with their zero. A longer or cut-off name gives null, which
  // ReadClass reports as badClass.
  if (nLen >= sizeof name || ar.Read(name, nLen) != nLen) return nullptr;
  name[nLen] = '\0';
  return FromName(name);
}

// ---- strings and plain structures ------------------------------------------------------

namespace {

// The bytes FF FE FF 03 read as 0xFF, the WORD 0xFFFE, then a fresh length byte: 3 UTF-16 units.
// The result counts units, not bytes, once unicode is set.
ULONGLONG ReadStringLength(CArchive& ar, bool& unicode) {
  // A UTF-16 mark (FF FE FF) may stand before the length; any number of them is read in a
  // loop, so that a file of marks alone cannot exhaust the stack.
  WORD w;
  for (;;) {
    BYTE b;
    ar >> b;
    if (b < 0xFF) return b;
    ar >> w;
    if (w != 0xFFFE) break;
    unicode = true;
  }
  if (w < 0xFFFF) return w;
  DWORD d;
  ar >> d;
  if (d < 0xFFFFFFFF) return d;
  ULONGLONG q;
  ar >> q;
  return q;
}

}  // namespace

CArchive& operator<<(CArchive& ar, const CString& s) {
  const size_t n = static_cast<size_t>(s.GetLength());
  // The prefix takes 1 byte for a length of 254, 3 for 255 and 7 for 65534, because the WORD
  // 0xFFFE is taken by the UTF-16 mark.
  if (n < 0xFF) {
    ar << static_cast<BYTE>(n);
  } else if (n < 0xFFFE) {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
  } else if (n < 0xFFFFFFFF) {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(n);
  } else {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(0xFFFFFFFF)
       << static_cast<ULONGLONG>(n);
  }
  ar.Write(s.GetString(), static_cast<UINT>(n));
  return ar;
}

CArchive& operator>>(CArchive& ar, CString& s) {
  bool unicode = false;
  const ULONGLONG n = ReadStringLength(ar, unicode);
  const ULONGLONG bytes = unicode ? n * 2 : n;
  if (bytes > 0x7FFFFFFF) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  // This passes silently for a file that cannot tell its length, so the loop below must still meet
  // the end by itself. A string of 150000 bytes is read as 65536, 65536 and 18928.
  ar.QRequireAvailable(bytes);
  std::string raw;
  // Read in pieces, so that a corrupt length runs into the end of the data before it
  // costs its whole size in memory.
  while (raw.size() < bytes) {
    const size_t piece = std::min<size_t>(bytes - raw.size(), 1 << 16);
    const size_t at = raw.size();
    raw.resize(at + piece);
    if (ar.Read(raw.data() + at, static_cast<UINT>(piece)) != piece)
      AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  }
  if (unicode) {
    std::u16string wide(raw.size() / 2, u'\0');
    std::memcpy(wide.data(), raw.data(), wide.size() * 2);
    s = CString(QUtf16ToGbk(wide));
  } else {
    s = CString(raw);
  }
  return ar;
}

// The order of the fields is the stored form, so each writer here and its reader below must change
// together.
CArchive& operator<<(CArchive& ar, SIZE s) { return ar << s.cx << s.cy; }
CArchive& operator<<(CArchive& ar, POINT p) { return ar << p.x << p.y; }
CArchive& operator<<(CArchive& ar, const RECT& r) { return ar << r.left << r.top << r.right << r.bottom; }
CArchive& operator>>(CArchive& ar, SIZE& s) { return ar >> s.cx >> s.cy; }
CArchive& operator>>(CArchive& ar, POINT& p) { return ar >> p.x >> p.y; }
CArchive& operator>>(CArchive& ar, RECT& r) { return ar >> r.left >> r.top >> r.right >> r.bottom; }
