#include "core/CodeMapIndex.h"

#include "core/StockRecord.h"

namespace {
// The code of a key as text: its 6 bytes cut at the first zero. A buffer per call: the
// index is read from several threads.
std::string CodeOf(const StockKey& key) {
  char code[7];
  key.GetCodeText(code);
  return code;
}
}  // namespace

void CCodeMapIndex::Init(int nSize) {
  m_map.clear();
  if (nSize > 0) m_map.reserve((size_t)nSize);
}

BOOL CCodeMapIndex::SetAt(LPCSTR pszKey, int nIndex) {
  if (!pszKey) return FALSE;
  return m_map.emplace(pszKey, nIndex).second ? TRUE : FALSE;
}

BOOL CCodeMapIndex::SetAtRecord(const StockRecord* pRecord, int nIndex) {
  return pRecord ? SetAtKey(&pRecord->m_Key, nIndex) : FALSE;
}

BOOL CCodeMapIndex::SetAtKey(const StockKey* pKey, int nIndex) {
  return pKey ? SetAt(CodeOf(*pKey).c_str(), nIndex) : FALSE;
}

BOOL CCodeMapIndex::Remove(const CString& strKey) { return m_map.erase(strKey.str()) ? TRUE : FALSE; }

void CCodeMapIndex::Clear() { m_map.clear(); }

int CCodeMapIndex::Lookup(LPCSTR pszKey) const {
  if (!pszKey) return -1;
  auto it = m_map.find(pszKey);
  return it == m_map.end() ? -1 : it->second;
}

int CCodeMapIndex::LookupKey(const StockKey* pKey) const { return pKey ? Lookup(CodeOf(*pKey).c_str()) : -1; }

int CCodeMapIndex::LookupRecord(const StockRecord* pRecord) const {
  return pRecord ? LookupKey(&pRecord->m_Key) : -1;
}
