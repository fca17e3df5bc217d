/*
 * Builds, finds and frees the linked mark chains of a chart page. A record refers to its chain by
 * a number, not a pointer; GetChainOf resolves that number or makes a new chain and stores its id.
 */
#include "core/tables/KLineMarkList.h"

#include "core/tables/KLineRecord.h"

KLineMarkChain* KLineMarkChain::GetSlot(int k) {
  // Starting at the next node skips the head, so k = 1 is the second node behind it.
  KLineMarkChain* node = m_pNext;
  for (int i = 0; node && i < k; ++i) node = node->m_pNext;
  return k < 0 ? nullptr : node;
}

KLineMarkChain* KLineMarkChain::Append(int count) {
  KLineMarkChain* last = this;
  for (int i = 0; i < count; ++i) {
    last->m_pNext = new KLineMarkChain;
    last = last->m_pNext;
  }
  return last;
}

KLineMarkChain* CKLineMarkList::NewChain() {
  auto* head = new KLineMarkChain;
  head->Append(3);
  m_chains.push_back(head);
  return head;
}

void CKLineMarkList::Clear() {
  for (KLineMarkChain* head : m_chains) {
    while (head) {
      KLineMarkChain* next = head->m_pNext;
      delete head;
      head = next;
    }
  }
  m_chains.clear();
}

KLineMarkChain* CKLineMarkList::FindChain(DWORD id) const {
  return id >= 1 && id <= m_chains.size() ? m_chains[id - 1] : nullptr;
}

// The extra field is trusted as an id only under one of the two flags. This method sets neither,
// so a caller must set one or the next call makes another chain.
KLineMarkChain* CKLineMarkList::GetChainOf(KLineRecord& record) {
  if ((record.m_wFlags & (KLINE_FLAG_EXTRA | KLINE_FLAG_MEMO)) != 0) {
    if (KLineMarkChain* chain = FindChain(record.m_dwExtra)) return chain;
  }
  KLineMarkChain* chain = NewChain();
  record.m_dwExtra = static_cast<DWORD>(m_chains.size());
  return chain;
}
