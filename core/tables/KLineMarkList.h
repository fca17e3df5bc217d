// The chains of marks that hang from K-line records of a chart page: a head node and
// three slot nodes; slot 1 holds the record's ex-rights entry (record flag 0x80), slot 2
// its memo entry (flag 0x100). A record that carries marks keeps, in its 32-bit extra
// field, the id of its chain in the page's mark list.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"

struct KLineRecord;

struct KLineMarkChain {
  void* m_pData = nullptr;           // not owned
  KLineMarkChain* m_pNext = nullptr;  // owned by the chain's list

  // The node k + 1 places after this one (k = 0: the first slot node), or null.
  KLineMarkChain* GetSlot(int k);
  // Hangs `count` new empty nodes behind this node (replacing its next pointer, whose
  // nodes the caller then owns); returns the last one (this node for a count below 1).
  KLineMarkChain* Append(int count);
};

class CKLineMarkList {
 public:
  CKLineMarkList() = default;
  ~CKLineMarkList() { Clear(); }
  CKLineMarkList(const CKLineMarkList&) = delete;
  CKLineMarkList& operator=(const CKLineMarkList&) = delete;

  // A new head with three empty slot nodes behind it, kept by the list.
  KLineMarkChain* NewChain();
  // Deletes every chain and empties the list; ids given out before are no longer valid.
  void Clear();
  int GetCount() const { return static_cast<int>(m_chains.size()); }

  // The chain whose id a record carries, or null.
  KLineMarkChain* FindChain(DWORD id) const;
  // The record's chain, made and its id stored in the record when it has none.
  KLineMarkChain* GetChainOf(KLineRecord& record);

 private:
  std::vector<KLineMarkChain*> m_chains;  // heads; a chain's id is its index + 1
};
