// The indicators listed at the bottom of the daily-analysis page: an ordered map of formula
// holders shared by every technical-analysis page, the command entry through which pages
// change it, and the recently used indicators kept in the application profile. It also builds
// the shared block of pointers that the formula component receives.
#pragma once

#include "platform/platform.h"

class CExpValue;
class CPublicData;

// Formula holders by key, with the order in which they were stored. The holders belong to
// the pages that registered them.
class CIndicatorListMap {
 public:
  CIndicatorListMap() = default;
  ~CIndicatorListMap() { ClearAll(); }
  CIndicatorListMap(const CIndicatorListMap&) = delete;
  CIndicatorListMap& operator=(const CIndicatorListMap&) = delete;

  // A present key loses its holder from the order first; the holder is appended.
  void SetAtOrdered(const CString& strKey, CExpValue* pHolder);
  void RemoveFromOrder(CExpValue* pHolder);
  void RemoveName(const CString& strKey);
  // Puts a new holder in the old one's place, in the map and in the order; FALSE when the old
  // one is not listed under the key.
  BOOL ReplaceHolder(const CString& strKey, CExpValue* pOld, CExpValue* pNew);
  void ClearAll();
  BOOL Lookup(const CString& strKey, CExpValue*& pHolder) const;
  // The order array; null until the first holder is stored.
  CPtrArray* GetOrder() const { return m_pOrder; }

 private:
  CMap<CString, LPCSTR, CExpValue*, CExpValue*> m_Map;
  CPtrArray* m_pOrder = nullptr;
};

// The shared map, made on first use.
CIndicatorListMap* GetIndicatorListMap();
// '!' forgets the recent list, '&' moves the holder's formula to the end of it, '+' lists an
// indicator formula, '-' unlists it, 'd' empties the map. 0 only for '&' without a holder.
int IndicatorListCommand(CExpValue* pHolder, char cCommand, LPCSTR pszArgument);
// The formula name at a position of the order; empty when there is none.
void GetIndicatorListName(CString& strName, int nIndex);
// The names of the listed indicators in their order: the common ones the user marked, else
// the default list the pages show.
void GetListedIndicatorNames(CStringArray& names);
// The name after (or before) the named formula among the listed names, wrapping; for an
// unknown name the last (forward) or the first one.
void GetAdjacentIndicatorName(CString& strName, LPCSTR pszName, BOOL bForward);
// Fills the public data's shared block once (formula maps, this command entry, the data
// source, the default line colours, the picture list, then the non-null extras up to the
// first null); answers its element count.
int BuildSharedBlock(CPublicData* pData, void* const* ppExtras);
