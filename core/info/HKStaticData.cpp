/*
 * Serves records of hkstatic.dat by security code. Load checks the header, reads the index into
 * m_pIndex and maps each code to its entry, leaving the file open; Find then seeks to one record
 * and reads it into a buffer shared by all calls. Find also stores the record's hand size in
 * m_lotSizes, which GetLotSize relies on. The free functions work on one object that
 * GetHKStaticData creates and loads.
 */
#include "core/info/HKStaticData.h"

#include <cstring>
#include <new>

#include "core/base/Paths.h"
#include "core/securities/StockKey.h"

namespace {
const char kHKSource[] = "StockManager";
HKStaticData* g_pData = nullptr;

CString CodeOf(const StockKey* pKey) { return pKey ? pKey->GetCode() : CString(); }
CString CodeOf(const BYTE* key) {
  StockKey k;
  std::memcpy(&k, key, sizeof k);
  return k.GetCode();
}
}  // namespace

HKStaticData::HKStaticData() = default;
HKStaticData::~HKStaticData() = default;

BOOL HKStaticData::Fail(int nLine, LPCSTR pszText) {
  WriteCoreError(kHKSource, nLine, pszText);
  return FALSE;
}

int HKStaticData::Load(LPCSTR pszFile) {
  if (m_bLoaded) return GetIndexedCount();
  const CString path = pszFile ? CString(pszFile) : GetPathOfType(PATH_SETTING) + "hkstatic.dat";
  if (m_pFile) m_pFile->Close();
  if (!m_pFile) m_pFile.reset(new (std::nothrow) CFile);
  if (!m_pFile || !m_pFile->Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
    Fail(3202, "\xB4\xF2\xBF\xAA\xB8\xDB\xB9\xC9\xBE\xB2\xCC\xAC\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC");  // 打开港股静态文件失败
    return -1;
  }
  try {
    const ULONGLONG length = m_pFile->GetLength();
    HKStaticFileHeader header{};
    // A full header read also proves that length is at least 16, so the subtraction in the check
    // below cannot wrap.
    if (m_pFile->Read(&header, sizeof header) != sizeof header) {
      Fail(3209, "\xB6\xC1\xB8\xDB\xB9\xC9\xBE\xB2\xCC\xAC\xCE\xC4\xBC\xFE\xCD\xB7\xCA\xA7\xB0\xDC");  // 读港股静态文件头失败
      return -1;
    }
    // A count that the file cannot hold is as foreign as a wrong magic: nothing is allocated
    // for it.
    if (header.m_lMagic != HK_STATIC_MAGIC || header.m_nCount < 0 ||
        (ULONGLONG)header.m_nCount * sizeof(HKStaticIndexEntry) > length - sizeof header) {
      Fail(3214, "\xB7\xC7\xB7\xA8\xB5\xC4\xB8\xDB\xB9\xC9\xBE\xB2\xCC\xAC\xCE\xC4\xBC\xFE");  // 非法的港股静态文件
      return -1;
    }
    const int count = header.m_nCount;
    std::unique_ptr<HKStaticIndexEntry[]> index(new (std::nothrow) HKStaticIndexEntry[count ? count : 1]);
    if (!index) {
      Fail(3223, "\xC4\xDA\xB4\xE6\xB7\xD6\xC5\xE4\xB3\xF6\xB4\xED");  // 内存分配出错
      return -1;
    }
    const UINT bytes = (UINT)(count * sizeof(HKStaticIndexEntry));
    if (count && m_pFile->Read(index.get(), bytes) != bytes) {
      Fail(3229, "\xB6\xC1\xB8\xDB\xB9\xC9\xBE\xB2\xCC\xAC\xCE\xC4\xBC\xFE\xBC\xC7\xC2\xBC\xCB\xF7\xD2\xFD\xCA\xA7\xB0\xDC");  // 读港股静态文件记录索引失败
      return -1;
    }
    // The map's values point into the old index array, so they go before the array is replaced.
    m_codes.RemoveAll();
    m_pIndex = std::move(index);
    for (int i = 0; i < count; ++i) {
      const HKStaticIndexEntry& e = m_pIndex[i];
      // An entry that points outside the file is left out; the code then has no record.
      if (e.m_lOffset < 0 || e.m_lSize <= 0 || (ULONGLONG)e.m_lOffset + (ULONGLONG)e.m_lSize > length) continue;
      // In a file of 1000 bytes, offset 900 with size 100 is kept and size 101 is not. When a code
      // occurs twice, the later entry wins.
      m_codes.SetAt(CodeOf(e.m_key), &m_pIndex[i]);
    }
  } catch (CException* e) {
    e->Delete();
    Fail(3240, "\xB6\xC1\xB8\xDB\xB9\xC9\xBE\xB2\xCC\xAC\xCE\xC4\xBC\xFE\xB2\xFA\xC9\xFA\xD2\xEC\xB3\xA3");  // 读港股静态文件产生异常
    return -1;
  }
  m_bLoaded = TRUE;
  return 1;
}

const BYTE* HKStaticData::Find(const StockKey* pKey, int* pSize) {
  if (pSize) *pSize = 0;
  void* found = nullptr;
  if (!pKey || !m_pFile || !m_bLoaded || !m_codes.Lookup(CodeOf(pKey), found)) return nullptr;
  const auto* entry = static_cast<const HKStaticIndexEntry*>(found);
  const int size = entry->m_lSize;
  try {
    m_pFile->Seek(entry->m_lOffset, CFile::begin);
    // The buffer is reused when the size is the same, so a pointer from an earlier Find then shows
    // the newer record; with another size it dangles.
    if (m_pRecord && m_nRecordSize != size) {
      m_pRecord.reset();
      m_nRecordSize = 0;
    }
    if (!m_pRecord) {
      m_pRecord.reset(new (std::nothrow) BYTE[size]);
      if (!m_pRecord) return nullptr;
      m_nRecordSize = size;
    }
    if (m_pFile->Read(m_pRecord.get(), (UINT)size) != (UINT)size) return nullptr;
  } catch (CException* e) {
    e->Delete();
    return nullptr;
  }
  // The value takes bytes 124 to 127, so a record under 128 bytes has none. Storing it replaces a
  // value set earlier through SetLotSize.
  if (size >= HK_LOT_SIZE_OFFSET + 4) {
    INT32 lot = 0;
    std::memcpy(&lot, m_pRecord.get() + HK_LOT_SIZE_OFFSET, 4);
    SetLotSize(pKey, lot);
  }
  if (pSize) *pSize = size;
  return m_pRecord.get();
}

int HKStaticData::GetLotSize(const StockKey* pKey) {
  if (!pKey) return 1;
  void* cached = nullptr;
  if (m_lotSizes.Lookup(CodeOf(pKey), cached)) return (int)(INT_PTR)cached;
  // Find is called for its side effect of filling the cache, hence the second lookup. A code
  // without a usable record is not cached and is tried again at the next call.
  if (!Find(pKey)) return 1;
  return m_lotSizes.Lookup(CodeOf(pKey), cached) ? (int)(INT_PTR)cached : 1;
}

void HKStaticData::SetLotSize(const StockKey* pKey, int nValue) {
  if (pKey) m_lotSizes.SetAt(CodeOf(pKey), (void*)(INT_PTR)nValue);
}

// The object is kept even when its load fails; later calls return it without another attempt, and
// Find gives null meanwhile.
HKStaticData* GetHKStaticData() {
  if (!g_pData) {
    g_pData = new (std::nothrow) HKStaticData;
    if (g_pData) g_pData->Load(nullptr);
  }
  return g_pData;
}

// Load returns early once an index is loaded, so pszFile is opened only if the default file could
// not be loaded.
int LoadHKStaticFile(LPCSTR pszFile) {
  HKStaticData* data = GetHKStaticData();
  return data ? data->Load(pszFile) : -1;
}

const BYTE* FindHKStaticData(const StockKey* pKey) {
  HKStaticData* data = GetHKStaticData();
  return data ? data->Find(pKey) : nullptr;
}

int GetHKLotSize(const StockKey* pKey) {
  HKStaticData* data = pKey ? GetHKStaticData() : nullptr;
  return data ? data->GetLotSize(pKey) : 1;
}

// The value holds until a Find of the same code reads one from the record.
BOOL SetHKStockData(const StockKey* pKey, int nValue) {
  HKStaticData* data = GetHKStaticData();
  if (!data) return FALSE;
  data->SetLotSize(pKey, nValue);
  return TRUE;
}
