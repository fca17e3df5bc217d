#include "blocks/StockRange.h"

#include <cstring>

#include "blocks/BlockMessages.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/batch/CalcWorker.h"
#include "core/base/ComponentRecords.h"
#include "core/securities/PageParams.h"

namespace {

constexpr WORD kBlockByName = 0x200;

// The provider that expands blocks and sub-types: the active page frame's, else the plain
// expansion of the security list and the block files.
CDataProvider* RangeProvider() {
  if (CDataProvider* pProvider = GetDataProvider(nullptr)) return pProvider;
  static CDataProvider plain;
  return &plain;
}

}  // namespace

BOOL CRangeSeen::Add(StockRecord* pStock) {
  if (!pStock || !m_keys.insert(StockKeyBits(pStock->m_Key)).second) return FALSE;
  char code[7];
  pStock->m_Key.GetCodeText(code);
  m_buckets[QHashString(code) % kBuckets].push_back(pStock);
  return TRUE;
}

void CRangeSeen::Collect(std::vector<StockRecord*>& out) const {
  out.reserve(out.size() + m_keys.size());
  for (const std::vector<StockRecord*>& bucket : m_buckets) out.insert(out.end(), bucket.rbegin(), bucket.rend());
}

void ExpandRangeEntry(const StringIntPair* pEntry, CRangeSeen& seen, const PageParams* pParams) {
  if (!pEntry) return;
  PageParams selector{};
  if (pParams) selector = *pParams;
  else selector.Clear();
  CPtrArray stocks;
  if (pEntry->value == kRangeSecurity) {
    // Only the security of that code: an unknown code must not stand for another security.
    StockRecord* pStock = FindStock(pEntry->text, 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
    if (!pStock) {
      WriteQuelboError("StockRange", __LINE__, "range entry names an unknown security code: " + pEntry->text);
      return;
    }
    stocks.Add(pStock);
  } else {
    if (pEntry->value == kRangeBlock) {
      if (pEntry->text.IsEmpty()) return;
      selector.SetName(pEntry->text);
      selector.selector = kBlockByName;
    } else {
      selector.stock.m_wMarketType = WORD(pEntry->value);
    }
    int nCount = 0;
    RangeProvider()->GetStockSet(&selector, &nCount, &stocks, nullptr);
  }
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) seen.Add(static_cast<StockRecord*>(stocks[i]));
}

void BuildStockRangeList(const CPtrArray* pRange, const PageParams* pParams) {
  if (!pRange) return;
  CRangeSeen seen;
  for (INT_PTR i = 0; i < pRange->GetSize(); ++i)
    ExpandRangeEntry(static_cast<const StringIntPair*>(pRange->GetAt(i)), seen, pParams);
  // Built aside: a job copying the list meanwhile sees the old range or the new one whole.
  std::vector<StockRecord*> list;
  seen.Collect(list);
  SwapStockRangeList(list);
}

int ReadCommonBlocks(CStringArray& names) {
  names.RemoveAll();
  // The user's section decides once it exists, even empty: an emptied list stays empty.
  CStringArray sections;
  CPublicData::ReadSectionKeys(nullptr, sections, UserCataloguePath(), "");
  BOOL bSaved = FALSE;
  for (INT_PTR i = 0; i < sections.GetSize() && !bSaved; ++i) bSaved = sections[i].CompareNoCase(BLOCK_TEXT_COMMON) == 0;
  CPublicData::ReadSectionKeys(BLOCK_TEXT_COMMON, names, bSaved ? UserCataloguePath() : SystemCataloguePath(), "");
  return int(names.GetSize());
}

BOOL IsCommonBlockName(CString strName) {
  strName.Trim();
  CStringArray names;
  ReadCommonBlocks(names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    CString strKey = names[i];
    if (strKey.Trim().CompareNoCase(strName) == 0) return TRUE;
  }
  return FALSE;
}

BOOL WriteCommonBlocks(const CStringArray& names) {
  const CString strFile = UserCataloguePath();
  // The whole section in one write, each block a key with an empty value; no block leaves
  // the section empty rather than gone, so that the system's list does not come back.
  std::string entries;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    entries += names[i].GetString();
    entries += '=';
    entries += '\0';
  }
  entries += '\0';
  return WritePrivateProfileSection(BLOCK_TEXT_COMMON, entries.data(), strFile);
}
