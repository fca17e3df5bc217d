#include "charts/intraday/TrendFieldBufferMap.h"

#include <cstring>

void TrendFieldBuffer::Resize(int nCount) {
  if (nCount <= 0) {
    delete[] values;
    values = nullptr;
    count = 0;
    return;
  }
  if (nCount == count && values) return;
  delete[] values;
  values = new INT32[nCount]();
  count = nCount;
}

TrendFieldBuffer* CTrendFieldBufferMap::AddField(SHORT nField) {
  TrendFieldBuffer*& pEntry = m_Fields[nField];
  if (!pEntry) pEntry = new TrendFieldBuffer;
  return pEntry;
}

BOOL CTrendFieldBufferMap::RemoveField(SHORT nField) {
  auto it = m_Fields.find(nField);
  if (it == m_Fields.end()) return FALSE;
  if (it->second) it->second->Resize(0);
  delete it->second;
  m_Fields.erase(it);
  return TRUE;
}

TrendFieldBuffer* CTrendFieldBufferMap::Find(SHORT nField) const {
  auto it = m_Fields.find(nField);
  return it == m_Fields.end() ? nullptr : it->second;
}

SHORT CTrendFieldBufferMap::CollectFieldNumbers(SHORT* pOut, int nCapacity) const {
  SHORT n = 0;
  for (const auto& [nField, pEntry] : m_Fields) {
    if (n >= nCapacity) break;
    if (!pEntry || nField == 0 || nField == 1) continue;
    pOut[n++] = nField;
  }
  return n;
}

int CTrendFieldBufferMap::GetFixedFields(SHORT* pOut, int nCount) const {
  std::memcpy(pOut, m_nFixed, sizeof m_nFixed);
  return nCount;
}

void CTrendFieldBufferMap::SetFixedFields(SHORT a, SHORT b, SHORT c, SHORT d) {
  m_nFixed[0] = a;
  m_nFixed[1] = b;
  m_nFixed[2] = c;
  m_nFixed[3] = d;
}

int CTrendFieldBufferMap::ResizeAll(int nCount) {
  for (auto& entry : m_Fields)
    if (entry.second) entry.second->Resize(nCount);
  return 1;
}

void CTrendFieldBufferMap::ClearAll() {
  for (auto& entry : m_Fields)
    if (entry.second && entry.second->values && entry.second->count > 0)
      std::memset(entry.second->values, 0, sizeof(INT32) * (size_t)entry.second->count);
}

void CTrendFieldBufferMap::RemoveAllFields() {
  for (auto& entry : m_Fields) {
    if (entry.second) entry.second->Resize(0);
    delete entry.second;
  }
  m_Fields.clear();
}
