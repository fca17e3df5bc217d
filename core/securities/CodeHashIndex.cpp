/*
 * Stores integers in a fixed number of slots, found by text through hashing and linear probing.
 * Init must come first, since with no slots every insert fails and every search returns null. Key
 * and record calls reduce to the code text and end in SetAt or Find, which have to probe in the
 * same order.
 */
#include "core/securities/CodeHashIndex.h"

#include "core/securities/StockRecord.h"

UINT CCodeHashIndex::HashText(LPCSTR pszKey) {
  UINT h = 0;
  // Each byte is added as a signed value, so bytes from 0x80 up subtract. "AB" gives 65 * 33 + 66
  // = 2211, which is home slot 1 of 10.
  for (const char* p = pszKey; p && *p; ++p) h = h * 33u + (UINT)(int)(signed char)*p;
  return h;
}

BOOL CCodeHashIndex::Init(int nCount) {
  Clear();
  if (nCount < 1) return FALSE;
  m_slots.assign((size_t)nCount, Slot{});
  return TRUE;
}

BOOL CCodeHashIndex::SetAtSlot(int nIndex, const int* pValue) {
  if (!pValue || *pValue == -1 || nIndex < 0 || nIndex >= GetSlotCount()) return FALSE;
  Slot& s = m_slots[(size_t)nIndex];
  if (s.bUsed) return FALSE;
  s.nValue = *pValue;
  s.bUsed = true;
  return TRUE;
}

BOOL CCodeHashIndex::SetAt(LPCSTR pszKey, const int* pValue) {
  if (!pszKey || !pValue || *pValue == -1 || m_slots.empty()) return FALSE;
  const size_t n = m_slots.size();
  size_t i = HashText(pszKey) % n;
  for (size_t step = 0; step < n; ++step, i = (i + 1) % n) {
    Slot& s = m_slots[i];
    if (!s.bUsed) {
      s.nValue = *pValue;
      s.bUsed = true;
      s.bKeyed = true;
      s.key = pszKey;
      return TRUE;
    }
    // Slots filled by SetAtSlot have no key: the probe steps over them, but they still use up
    // room.
    if (s.bKeyed && s.key == pszKey) return FALSE;  // present: kept, not replaced
  }
  return FALSE;
}

BOOL CCodeHashIndex::SetAtRecord(const StockRecord* pRecord, const int* pValue) {
  return pRecord ? SetAtKey(&pRecord->m_Key, pValue) : FALSE;
}

BOOL CCodeHashIndex::SetAtKey(const StockKey* pKey, const int* pValue) {
  return pKey ? SetAt(pKey->GetCode().GetString(), pValue) : FALSE;
}

void CCodeHashIndex::Clear() { m_slots.clear(); }

// The pointer leads into the slot array, so it is valid only until the next Init or Clear.
int* CCodeHashIndex::GetSlot(int nIndex) {
  if (nIndex < 0 || nIndex >= GetSlotCount()) return nullptr;
  Slot& s = m_slots[(size_t)nIndex];
  return s.bUsed ? &s.nValue : nullptr;
}

int* CCodeHashIndex::Find(LPCSTR pszKey) {
  if (!pszKey || m_slots.empty()) return nullptr;
  const size_t n = m_slots.size();
  size_t i = HashText(pszKey) % n;
  for (size_t step = 0; step < n; ++step, i = (i + 1) % n) {
    Slot& s = m_slots[i];
    if (!s.bUsed) return nullptr;  // nothing is ever removed, so the probe ends here
    if (s.bKeyed && s.key == pszKey) return &s.nValue;
  }
  return nullptr;
}

int* CCodeHashIndex::FindKey(const StockKey* pKey) { return pKey ? Find(pKey->GetCode().GetString()) : nullptr; }

int* CCodeHashIndex::FindRecord(const StockRecord* pRecord) {
  return pRecord ? FindKey(&pRecord->m_Key) : nullptr;
}
