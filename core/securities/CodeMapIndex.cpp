/*
 * Maps whole texts to array indexes; key and record calls reduce to the code text, so both ways of
 * asking reach the same entry.
 */
#include "core/securities/CodeMapIndex.h"

#include "core/securities/StockRecord.h"

void CCodeMapIndex::Init(int nSize) {
  m_map.clear();
  if (nSize > 0) m_map.reserve((size_t)nSize);
}

BOOL CCodeMapIndex::SetAt(LPCSTR pszKey, int nIndex) {
  if (!pszKey) return FALSE;
  // With duplicate keys the first index stays, because emplace does not overwrite.
  return m_map.emplace(pszKey, nIndex).second ? TRUE : FALSE;
}

BOOL CCodeMapIndex::SetAtRecord(const StockRecord* pRecord, int nIndex) {
  return pRecord ? SetAtKey(&pRecord->m_Key, nIndex) : FALSE;
}

BOOL CCodeMapIndex::SetAtKey(const StockKey* pKey, int nIndex) {
  return pKey ? SetAt(pKey->GetCode().GetString(), nIndex) : FALSE;
}

BOOL CCodeMapIndex::Remove(const CString& strKey) { return m_map.erase(strKey.str()) ? TRUE : FALSE; }

void CCodeMapIndex::Clear() { m_map.clear(); }

int CCodeMapIndex::Lookup(LPCSTR pszKey) const {
  // A std::string cannot be built from null, so null is answered as a miss.
  if (!pszKey) return -1;
  auto it = m_map.find(pszKey);
  return it == m_map.end() ? -1 : it->second;
}

int CCodeMapIndex::LookupKey(const StockKey* pKey) const { return pKey ? Lookup(pKey->GetCode().GetString()) : -1; }

int CCodeMapIndex::LookupRecord(const StockRecord* pRecord) const {
  return pRecord ? LookupKey(&pRecord->m_Key) : -1;
}
