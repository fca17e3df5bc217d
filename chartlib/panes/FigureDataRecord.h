// The data of one security shown on the technical-analysis page: record 0 is the main
// security, the others are overlays. Each keeps its K-lines (and a saved copy, for undoing a
// transformation) in movable global memory.
#pragma once

#include "core/securities/StockKey.h"
#include "platform/platform.h"

class CKPBase;
class CKPMinuteFigure;
struct KLineRecord;

// The last quote's cumulative values of a record's security, for the volume and amount that
// a live update adds to the open bar, and its day's high and low, for the trades between two
// quotes that the open bar must take.
struct FigureQuoteCache {
  BOOL valid = FALSE;
  UINT32 volume = 0;  // cumulative volume of the day, in shares
  double amount = 0;  // cumulative amount of the day
  INT32 dayHigh = 0;  // 0 while unknown: no quote yet, or no trade of the day
  INT32 dayLow = 0;
  DWORD dayDate = 0;  // the market date of that high and low
  DWORD barTime = 0;  // the raw bar that quote landed in; 0 when none
};

class FigureDataRecord {
 public:
  FigureDataRecord() = default;
  ~FigureDataRecord() { ReleaseBuffers(); }
  FigureDataRecord(const FigureDataRecord&) = delete;
  FigureDataRecord& operator=(const FigureDataRecord&) = delete;

  void Init(CKPBase* pOwnerPage, SHORT nId, const StockKey& key);
  // Frees the K-lines and the saved copy.
  void ReleaseBuffers();
  // Releases, clears and empties the owner figure's shown range.
  void Reset();
  BOOL SetKLines(const KLineRecord* pRecords, int nCount);
  // The records as received and merged, before conversion to the page's period.
  BOOL SetRawKLines(const KLineRecord* pRecords, int nCount);
  KLineRecord* LockRawKLines() const;
  void UnlockRawKLines() const;
  int GetRawCount() const { return m_nRawCount; }
  // Puts a raw record after the last one; without a copy of the others while the block has
  // room. On failure the records are as they were.
  BOOL AppendRawKLine(const KLineRecord& record);
  // Keeps a copy of the K-lines; RestoreCopy puts it back.
  BOOL SaveCopy();
  BOOL RestoreCopy();
  // Appends a K-line, or replaces the last one when it has the same date.
  BOOL AppendKLine(const KLineRecord& record);
  // Re-lays the K-lines on the main record's dates: a date without a K-line gets a record
  // whose date is the missing value and whose other fields are 0. Nothing happens when
  // either side has no K-lines.
  BOOL AlignTo(const FigureDataRecord& main);
  // Open, high, low and close v become s·s / v (toward zero); zero and missing prices, as
  // in the records that alignment adds, stay as they are.
  void InvertPrices(INT64 nScale);
  // Whether bar i rose: close above open, or at it and not below the previous close.
  BOOL IsRising(int nIndex) const;
  // Takes over the other record's K-lines (its own are freed first).
  void CopyBuffersFrom(FigureDataRecord& other);

  // The K-lines, locked for reading or writing; UnlockKLines after use.
  KLineRecord* LockKLines() const;
  void UnlockKLines() const;
  int GetCount() const { return m_nCount; }
  int GetSavedCount() const { return m_nSavedCount; }
  SHORT GetId() const { return m_nId; }
  const StockKey& GetKey() const { return m_Key; }
  BOOL IsValid() const { return m_nValid == 1; }
  BOOL IsRequested() const { return m_cRequested != 0; }
  void SetRequested(BOOL b) { m_cRequested = b ? 1 : 0; }
  CKPBase* GetOwnerPage() const { return m_pOwnerPage; }
  CKPMinuteFigure* GetOwnerFigure() const { return m_pOwnerFigure; }
  void SetOwnerFigure(CKPMinuteFigure* pFigure) { m_pOwnerFigure = pFigure; }

  FigureQuoteCache m_Quote;
  // The packed start of the open live minute bar of the raw records; 0 until a quote sets it
  // (from the records), and again after every answer.
  DWORD m_dwLiveBarStart = 0;

 private:
  INT32 m_nValid = 0;
  BYTE m_cRequested = 0;
  [[maybe_unused]] BYTE m_cReserved[3] = {};
  SHORT m_nId = 0;
  StockKey m_Key{};
  [[maybe_unused]] BYTE m_cReserved2[32] = {};
  [[maybe_unused]] INT32 m_nReserved3 = 0;
  [[maybe_unused]] INT32 m_nReserved4 = 0;
  CKPBase* m_pOwnerPage = nullptr;
  CKPMinuteFigure* m_pOwnerFigure = nullptr;
  INT32 m_nCount = 0;
  HGLOBAL m_hData = nullptr;
  INT32 m_nSavedCount = 0;
  HGLOBAL m_hSaved = nullptr;
  [[maybe_unused]] SHORT m_nReserved5 = 0;
  INT32 m_nRawCount = 0;
  HGLOBAL m_hRaw = nullptr;
};

// The end of the shown bars: the smaller of the total count and first shown + shown count.
int GetVisibleLimit(int nTotal, int nFirst, int nShown);
