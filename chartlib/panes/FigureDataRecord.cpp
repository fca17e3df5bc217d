#include "platform/platform.h"
#include "chartlib/panes/FigureDataRecord.h"

#include <algorithm>
#include <cstring>

#include "chartlib/panes/KPMinuteFigure.h"
#include "core/tables/KLineRecord.h"
#include "datastore/files/RecordSort.h"
#include "platform/base/GlobalMemory.h"

namespace {

// The records a block of the page's bars holds: live bars arrive one at a time, and a block
// with room for them takes each without copying the history.
int RoomFor(int nCount) { return nCount + nCount / 2 + 64; }

// A movable block holding a copy of the records, with room for nRoom; null for none or on
// failure.
HGLOBAL CopyKLinesToGlobalMemory(const KLineRecord* pRecords, int nCount, int nRoom) {
  if (!pRecords || nCount <= 0) return nullptr;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)std::max(nCount, nRoom) * sizeof(KLineRecord));
  void* p = h ? ::GlobalLock(h) : nullptr;
  if (!p) {
    if (h) ::GlobalFree(h);
    return nullptr;
  }
  std::memcpy(p, pRecords, (SIZE_T)nCount * sizeof(KLineRecord));
  ::GlobalUnlock(h);
  return h;
}

HGLOBAL CopyKLinesToGlobalMemory(const KLineRecord* pRecords, int nCount) {
  return CopyKLinesToGlobalMemory(pRecords, nCount, nCount);
}

// How many records the block has room for.
int RoomOf(HGLOBAL h) { return h ? (int)(::GlobalSize(h) / sizeof(KLineRecord)) : 0; }

// Puts a record after the nCount held, in place while the block has room, else in a larger
// block; on failure the block is as it was.
BOOL AppendToBlock(HGLOBAL& h, INT32& nCount, const KLineRecord& record) {
  if (h && RoomOf(h) > nCount) {
    auto* p = static_cast<KLineRecord*>(::GlobalLock(h));
    if (!p) return FALSE;
    p[nCount] = record;
    ::GlobalUnlock(h);
    ++nCount;
    return TRUE;
  }
  HGLOBAL hNew = ::GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)RoomFor(nCount + 1) * sizeof(KLineRecord));
  auto* pNew = hNew ? static_cast<KLineRecord*>(::GlobalLock(hNew)) : nullptr;
  if (!pNew) {
    if (hNew) ::GlobalFree(hNew);
    return FALSE;
  }
  if (h && nCount > 0) {
    const auto* pOld = static_cast<const KLineRecord*>(::GlobalLock(h));
    if (!pOld) {
      ::GlobalUnlock(hNew);
      ::GlobalFree(hNew);
      return FALSE;
    }
    std::memcpy(pNew, pOld, (size_t)nCount * sizeof(KLineRecord));
    ::GlobalUnlock(h);
  }
  pNew[nCount] = record;
  ::GlobalUnlock(hNew);
  if (h) ::GlobalFree(h);
  h = hNew;
  ++nCount;
  return TRUE;
}

void Free(HGLOBAL& h) {
  if (h) ::GlobalFree(h);
  h = nullptr;
}

}  // namespace

void FigureDataRecord::Init(CKPBase* pOwnerPage, SHORT nId, const StockKey& key) {
  ReleaseBuffers();
  m_cRequested = 0;
  m_pOwnerFigure = nullptr;
  m_nValid = 1;
  m_pOwnerPage = pOwnerPage;
  m_nId = nId;
  m_Key = key;
}

void FigureDataRecord::ReleaseBuffers() {
  Free(m_hData);
  Free(m_hSaved);
  Free(m_hRaw);
  m_nCount = m_nSavedCount = m_nRawCount = 0;
  m_Quote = FigureQuoteCache{};
  m_dwLiveBarStart = 0;
}

void FigureDataRecord::Reset() {
  ReleaseBuffers();
  m_cRequested = 0;
  if (m_pOwnerFigure) m_pOwnerFigure->SetDataRange(0, 0, FALSE);
}

KLineRecord* FigureDataRecord::LockKLines() const {
  return m_hData ? static_cast<KLineRecord*>(::GlobalLock(m_hData)) : nullptr;
}

void FigureDataRecord::UnlockKLines() const {
  if (m_hData) ::GlobalUnlock(m_hData);
}

BOOL FigureDataRecord::SetKLines(const KLineRecord* pRecords, int nCount) {
  // As many bars as are held or a few more (the page's bars taken anew): written over them,
  // without a fresh block to fault in.
  if (m_hData && pRecords && nCount > 0 && nCount >= m_nCount && nCount <= RoomOf(m_hData)) {
    if (KLineRecord* p = LockKLines()) {
      std::memmove(static_cast<void*>(p), pRecords, (size_t)nCount * sizeof(KLineRecord));
      UnlockKLines();
      m_nCount = nCount;
      return TRUE;
    }
  }
  Free(m_hData);
  m_nCount = 0;
  m_hData = CopyKLinesToGlobalMemory(pRecords, nCount, RoomFor(nCount));
  if (m_hData) m_nCount = nCount;
  return m_hData != nullptr || nCount == 0;
}

BOOL FigureDataRecord::SetRawKLines(const KLineRecord* pRecords, int nCount) {
  // A failed copy leaves the records as they were.
  HGLOBAL h = CopyKLinesToGlobalMemory(pRecords, nCount, RoomFor(nCount));
  if (!h && nCount > 0) return FALSE;
  Free(m_hRaw);
  m_hRaw = h;
  m_nRawCount = h ? nCount : 0;
  return TRUE;
}

KLineRecord* FigureDataRecord::LockRawKLines() const {
  return m_hRaw ? static_cast<KLineRecord*>(::GlobalLock(m_hRaw)) : nullptr;
}

void FigureDataRecord::UnlockRawKLines() const {
  if (m_hRaw) ::GlobalUnlock(m_hRaw);
}

BOOL FigureDataRecord::AppendRawKLine(const KLineRecord& record) { return AppendToBlock(m_hRaw, m_nRawCount, record); }

BOOL FigureDataRecord::SaveCopy() {
  Free(m_hSaved);
  m_nSavedCount = 0;
  const KLineRecord* p = LockKLines();
  m_hSaved = CopyKLinesToGlobalMemory(p, m_nCount);
  UnlockKLines();
  if (m_hSaved) m_nSavedCount = m_nCount;
  return m_hSaved != nullptr;
}

BOOL FigureDataRecord::RestoreCopy() {
  if (!m_hSaved) return FALSE;
  const auto* p = static_cast<const KLineRecord*>(::GlobalLock(m_hSaved));
  const BOOL bDone = SetKLines(p, m_nSavedCount);
  ::GlobalUnlock(m_hSaved);
  return bDone;
}

BOOL FigureDataRecord::AppendKLine(const KLineRecord& record) {
  KLineRecord* p = LockKLines();
  if (p && m_nCount > 0 && p[m_nCount - 1].m_dwTime == record.m_dwTime) {
    p[m_nCount - 1] = record;
    UnlockKLines();
    return TRUE;
  }
  UnlockKLines();
  return AppendToBlock(m_hData, m_nCount, record);
}

BOOL FigureDataRecord::AlignTo(const FigureDataRecord& main) {
  if (m_nCount <= 0 || main.m_nCount <= 0) return FALSE;
  const SIZE_T nBytes = (SIZE_T)main.m_nCount * sizeof(KLineRecord);
  HGLOBAL hNew = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes);
  auto* pNew = hNew ? static_cast<KLineRecord*>(::GlobalLock(hNew)) : nullptr;
  if (!pNew) {
    if (hNew) ::GlobalFree(hNew);
    return FALSE;
  }
  const KLineRecord* pMain = main.LockKLines();
  KLineRecord* pOwn = LockKLines();
  // Filler records of an earlier alignment break the date order that the search needs; the
  // block is replaced below, so they are squeezed out in place first.
  int nOwn = 0;
  for (int i = 0; i < m_nCount; ++i)
    if (pOwn[i].m_dwTime != (DWORD)MISSING_INT) pOwn[nOwn++] = pOwn[i];
  RecordSortSpec spec;
  spec.data = pOwn;
  spec.recordSize = sizeof(KLineRecord);
  spec.keyOffset = offsetof(KLineRecord, m_dwTime);
  // Packed minute times from 2012 on are above 0x7FFFFFFF: the times compare unsigned.
  spec.keyType = kKeyUInt32;
  spec.first = 0;
  spec.last = nOwn - 1;
  for (int i = 0; i < main.m_nCount; ++i) {
    const DWORD nDate = pMain[i].m_dwTime;
    const int nAt = nOwn > 0 ? BinarySearchRecords(&spec, &nDate, TRUE) : -1;
    if (nAt >= 0)
      pNew[i] = pOwn[nAt];
    else
      pNew[i].m_dwTime = (DWORD)MISSING_INT;
  }
  UnlockKLines();
  main.UnlockKLines();
  ::GlobalUnlock(hNew);
  Free(m_hData);
  m_hData = hNew;
  m_nCount = main.m_nCount;
  return TRUE;
}

void FigureDataRecord::InvertPrices(INT64 nScale) {
  KLineRecord* p = LockKLines();
  if (!p) return;
  const INT64 nSquare = nScale * nScale;
  for (int i = 0; i < m_nCount; ++i)
    for (INT32* pPrice : {&p[i].m_lOpen, &p[i].m_lHigh, &p[i].m_lLow, &p[i].m_lClose})
      if (*pPrice != 0 && *pPrice != MISSING_INT) *pPrice = (INT32)(nSquare / *pPrice);
  UnlockKLines();
}

BOOL FigureDataRecord::IsRising(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_nCount) return FALSE;
  const KLineRecord* p = LockKLines();
  const KLineRecord& r = p[nIndex];
  BOOL bRising;
  if (r.m_lClose != r.m_lOpen)
    bRising = r.m_lClose > r.m_lOpen;
  else
    bRising = r.m_lClose >= (nIndex > 0 ? p[nIndex - 1].m_lClose : r.m_lOpen);
  UnlockKLines();
  return bRising;
}

void FigureDataRecord::CopyBuffersFrom(FigureDataRecord& other) {
  if (&other == this) return;
  ReleaseBuffers();
  m_hData = other.m_hData;
  m_nCount = other.m_nCount;
  m_hSaved = other.m_hSaved;
  m_nSavedCount = other.m_nSavedCount;
  other.m_hData = other.m_hSaved = nullptr;
  other.m_nCount = other.m_nSavedCount = 0;
}

int GetVisibleLimit(int nTotal, int nFirst, int nShown) { return std::min(nTotal, nFirst + nShown); }
