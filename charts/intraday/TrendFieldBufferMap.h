// The extra per-minute lines of the intraday page: one buffer per chosen field number (the
// ETF and component-stock bid and ask prices, the IOPV line), and the four fixed fields of
// the ETF field request.
#pragma once

#include <map>

#include "platform/base/base.h"

class ColorItem;

// The number of field numbers (0 price, 1 volume, 2..26 ETF and component lines, 27 and 28
// cost lines).
constexpr int TREND_FIELD_COUNT = 29;

// Fills the process-wide line styles of the field numbers, the first time only: colour
// changes made later stay.
void InitTrendLineColors();
// The line style of a field number; null outside the table.
ColorItem* GetTrendLineStyle(int nField);

struct TrendFieldBuffer {
  INT32* values = nullptr;  // one value per point; null while the entry has no points
  int count = 0;
  const ColorItem* style = nullptr;  // the field's line style (not owned)
  // A count of 0 or less frees the buffer; an unchanged count keeps it; otherwise a new
  // zero-filled buffer replaces the old one.
  void Resize(int nCount);
};

class CTrendFieldBufferMap {
 public:
  CTrendFieldBufferMap() { InitTrendLineColors(); }
  ~CTrendFieldBufferMap() { RemoveAllFields(); }
  CTrendFieldBufferMap(const CTrendFieldBufferMap&) = delete;
  CTrendFieldBufferMap& operator=(const CTrendFieldBufferMap&) = delete;

  // Calls f(number, buffer) for every entry, in the order of the numbers.
  template <class F>
  void ForEach(F f) const {
    for (const auto& [nField, pEntry] : m_Fields)
      if (pEntry) f(nField, *pEntry);
  }
  // Adds an entry for a number that is not yet a key; answers the entry.
  TrendFieldBuffer* AddField(SHORT nField);
  // Removes and deletes the entry; FALSE when the number was not a key.
  BOOL RemoveField(SHORT nField);
  TrendFieldBuffer* Find(SHORT nField) const;
  int GetCount() const { return (int)m_Fields.size(); }
  // The keys other than 0 and 1, at most `nCapacity` of them; answers how many it wrote.
  SHORT CollectFieldNumbers(SHORT* pOut, int nCapacity) const;
  // Copies the four fixed numbers; answers the count it was given.
  int GetFixedFields(SHORT* pOut, int nCount) const;
  void SetFixedFields(SHORT a, SHORT b, SHORT c, SHORT d);
  int ResizeAll(int nCount);
  void ClearAll();
  void RemoveAllFields();

 private:
  std::map<SHORT, TrendFieldBuffer*> m_Fields;
  SHORT m_nFixed[4] = {};
};

// Adds an entry for each number not yet a key, up to the number -1; numbers already present
// keep their entries and buffers.
void AddTrendFields(CTrendFieldBufferMap* pMap, int nField, ...);
