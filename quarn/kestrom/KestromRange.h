// The stock range of a component window: entries of the range dialog (a block, a market
// group or, with value -2, one security's code), exchanged with that dialog through the
// window ("Compile Data" 3 reads them, 1 sets them) and expanded by the page frame into
// securities ("Compile Data" 67).
#pragma once

#include <vector>

#include "core/base/ComponentRecords.h"
#include "platform/platform.h"

class StockRecord;

class CKestromRange {
 public:
  enum : int { SECURITY = -2, ALL_A_SHARES = 0x1141 };

  CKestromRange() = default;
  // A copy's view shows its own entries.
  CKestromRange(const CKestromRange& other) { Set(other.m_entries); }
  CKestromRange& operator=(const CKestromRange& other) {
    if (this != &other) Set(other.m_entries);
    return *this;
  }

  void Set(const CPtrArray& entries);
  void Set(const std::vector<StringIntPair>& entries);
  void SetCodes(const std::vector<CString>& codes);
  // The security the frame's page shows ("Compile Data" 71), else every A share.
  void StartAtPage(HWND hFrame);
  const std::vector<StringIntPair>& Entries() const { return m_entries; }
  // The entries as the range dialog reads them; valid until the next change.
  const CPtrArray* View() const { return &m_view; }
  // "范围：" and the entries' texts.
  CString Text() const;
  // The frame's securities of entries; none without a frame.
  static std::vector<StockRecord*> Expand(HWND hFrame, const std::vector<StringIntPair>& entries);

 private:
  std::vector<StringIntPair> m_entries;
  CPtrArray m_view;
};
