// Stock ranges: the market sub-types, blocks and single securities a batch job runs over,
// expanded into the process-wide list of distinct securities that the jobs read.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/platform.h"

class StockRecord;
struct StringIntPair;
struct PageParams;

// Kinds of a range entry other than a market sub-type's market type.
constexpr int kRangeBlock = -1;     // the text is a block name
constexpr int kRangeSecurity = -2;  // the text is a security code

// The securities seen while a range is expanded: distinct by their whole key. The walking
// order follows the code text's bucket of a 17-bucket string hash table, buckets from 0 up
// and the newest code first within a bucket, so that the jobs see the order they always saw.
class CRangeSeen {
 public:
  static constexpr UINT kBuckets = 17;
  // FALSE when the security was already there (or is null).
  BOOL Add(StockRecord* pStock);
  int GetCount() const { return int(m_keys.size()); }
  // The securities in walking order.
  void Collect(std::vector<StockRecord*>& out) const;

 private:
  std::unordered_set<uint64_t> m_keys;
  std::vector<StockRecord*> m_buckets[kBuckets];
};

// Adds the securities of one entry: a block's members, a sub-type's securities, or the one
// security of a code (an unknown code adds nothing and writes an error line).
void ExpandRangeEntry(const StringIntPair* pEntry, CRangeSeen& seen, const PageParams* pParams);
// Expands a range (a pointer array of StringIntPair) aside and swaps it into the jobs'
// list; a null range leaves the list as it is.
void BuildStockRangeList(const CPtrArray* pRange, const PageParams* pParams);

// The common blocks: the user catalogue's section "常用板块" when it has one, even an empty
// one (that is where they are saved), else the system catalogue's.
#define BLOCK_TEXT_COMMON "\xB3\xA3\xD3\xC3\xB0\xE5\xBF\xE9"  // 常用板块
int ReadCommonBlocks(CStringArray& names);
BOOL IsCommonBlockName(CString strName);
// Writes the common blocks anew, in order; FALSE when the catalogue could not be written.
BOOL WriteCommonBlocks(const CStringArray& names);
