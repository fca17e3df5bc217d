// CMap: a hash map whose enumeration order is the class library's: buckets in
// ascending order, the newest entry of a bucket first. The system's results depend on
// this order (which entry a scan meets first), so hashing follows the class library:
// integer and pointer keys as key >> 4, strings as h = h * 33 + c over their bytes read
// as signed chars; 17 buckets unless InitHashTable chooses otherwise.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/base/List.h"

// The result is a full hash, not a bucket: the map takes it modulo its table size. Integer keys 0
// to 15 all hash to 0, and key 0x123 gives 0x12 = 18, which lands in bucket 1 of 17.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  using K = std::decay_t<ARG_KEY>;
  if constexpr (std::is_pointer_v<K>) {
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
  } else {
    return static_cast<UINT>(static_cast<DWORD>(key)) >> 4;  // keys are 32-bit there
  }
}

// "ab" gives 97 * 33 + 98 = 3299, bucket 1 of 17. A byte such as 0x81 adds -127, wrapping in
// unsigned arithmetic. Null and the empty string both hash to 0.
inline UINT QHashString(LPCSTR key) {
  UINT h = 0;
  if (key)
    for (const signed char* p = reinterpret_cast<const signed char*>(key); *p; ++p)
      h = (h << 5) + h + static_cast<UINT>(static_cast<int>(*p));
  return h;
}
// Without the string specialisations a char pointer would be hashed by its address, and equal
// strings in different buffers would miss each other.
template <>
inline UINT HashKey<LPCSTR>(LPCSTR key) { return QHashString(key); }
template <>
inline UINT HashKey<LPSTR>(LPSTR key) { return QHashString(key); }
template <>
inline UINT HashKey<const CString&>(const CString& key) { return QHashString(key); }
template <>
inline UINT HashKey<CString>(CString key) { return QHashString(key); }

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 public:
  class CPair {
   public:
    const KEY key;
    VALUE value;

   protected:
    // value() value-initialises, so an entry created by operator[] starts as a null pointer or 0
    // for plain types.
    explicit CPair(ARG_KEY keyval) : key(keyval), value() {}
  };

 private:
  // The map creates its nodes as CAssoc, which is why PGetNextAssoc may cast a CPair back to one.
  // The full hash is kept so that a node's bucket can be found for any table size without hashing
  // the key again.
  class CAssoc : public CPair {
   public:
    CAssoc(ARG_KEY k, UINT h) : CPair(k), pNext(nullptr), nHashValue(h) {}
    CAssoc* pNext;
    UINT nHashValue;
  };
  static CAssoc* A(POSITION p) { return reinterpret_cast<CAssoc*>(p); }

 public:
  explicit CMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
  ~CMap() override {
    RemoveAll();
  }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  UINT GetHashTableSize() const { return m_nHashTableSize; }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    UINT nBucket, nHash;
    CAssoc* a = GetAssocAt(key, nBucket, nHash);
    if (!a) return FALSE;
    rValue = a->value;
    return TRUE;
  }
  const CPair* PLookup(ARG_KEY key) const {
    UINT nBucket, nHash;
    return GetAssocAt(key, nBucket, nHash);
  }
  CPair* PLookup(ARG_KEY key) {
    UINT nBucket, nHash;
    return GetAssocAt(key, nBucket, nHash);
  }

  // A missing key is inserted, so merely reading through this operator can grow the map; Lookup
  // and PLookup do not insert. The reference stays valid while the entry exists, since
  // InitHashTable relinks nodes rather than copying them.
  VALUE& operator[](ARG_KEY key) {
    UINT nBucket, nHash;
    CAssoc* a = GetAssocAt(key, nBucket, nHash);
    if (!a) {
      // The table is allocated with the same size GetAssocAt has just divided by, so nBucket still
      // holds.
      if (!m_pHashTable) InitHashTable(m_nHashTableSize);
      a = new CAssoc(key, nHash);
      a->pNext = m_pHashTable[nBucket];
      m_pHashTable[nBucket] = a;
      ++m_nCount;
    }
    return a->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

  BOOL RemoveKey(ARG_KEY key) {
    if (!m_pHashTable) return FALSE;
    const UINT nHash = HashKey<ARG_KEY>(key);
    // pp points at the link leading to the node, so a bucket's head and its inner nodes are
    // unlinked the same way.
    for (CAssoc** pp = &m_pHashTable[nHash % m_nHashTableSize]; *pp; pp = &(*pp)->pNext) {
      if ((*pp)->key == key) {
        CAssoc* a = *pp;
        *pp = a->pNext;
        delete a;
        --m_nCount;
        return TRUE;
      }
    }
    return FALSE;
  }
  // Values that are pointers are dropped without deleting what they point at. The bucket count is
  // kept for the next insertion, which allocates a new table.
  void RemoveAll() {
    if (m_pHashTable) {
      for (UINT i = 0; i < m_nHashTableSize; ++i) {
        for (CAssoc* a = m_pHashTable[i]; a;) {
          CAssoc* next = a->pNext;
          delete a;
          a = next;
        }
      }
      delete[] m_pHashTable;
      m_pHashTable = nullptr;
    }
    m_nCount = 0;
  }

  // Sets the number of buckets. Entries already present are kept (moved to their new
  // buckets in their enumeration order).
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) {
    if (hashSize == 0) hashSize = 17;
    CAssoc** old = m_pHashTable;
    const UINT oldSize = m_nHashTableSize;
    m_nHashTableSize = hashSize;
    m_pHashTable = nullptr;
    // With bAllocNow false and no table yet, only the size is recorded; existing entries need the
    // new table at once.
    if (bAllocNow || old) m_pHashTable = new CAssoc*[hashSize]();
    if (!old) return;
    CAssoc* order = nullptr;  // gathered in reverse enumeration order
    for (UINT i = 0; i < oldSize; ++i) {
      for (CAssoc* a = old[i]; a;) {
        CAssoc* next = a->pNext;
        a->pNext = order;
        order = a;
        a = next;
      }
    }
    // Reinserting at bucket heads reverses once more: each bucket keeps its old order.
    CAssoc* forward = nullptr;
    while (order) {
      CAssoc* next = order->pNext;
      order->pNext = forward;
      forward = order;
      order = next;
    }
    // Appending at the tails keeps the enumeration order within each new bucket; inserting at the
    // heads would reverse it.
    CAssoc** tails = new CAssoc*[hashSize]();
    for (CAssoc* a = forward; a;) {
      CAssoc* next = a->pNext;
      const UINT b = a->nHashValue % hashSize;
      a->pNext = nullptr;
      (tails[b] ? tails[b]->pNext : m_pHashTable[b]) = a;
      tails[b] = a;
      a = next;
    }
    delete[] tails;
    delete[] old;
  }

  // An empty map yields null, so a loop on the position does not start. Otherwise GetNextAssoc
  // turns the sentinel into the first entry.
  POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    CAssoc* a = A(rNextPosition);
    if (rNextPosition == BEFORE_START_POSITION) a = FirstFrom(0);
    if (!a) {
      rNextPosition = nullptr;
      return;
    }
    rKey = a->key;
    rValue = a->value;
    // The position handed out is already the following entry, so the caller may remove the entry
    // just returned, but not the following one. For hash 35 and 17 buckets the search continues
    // from bucket 2; past the last bucket it yields null.
    CAssoc* next = a->pNext ? a->pNext : FirstFrom(a->nHashValue % m_nHashTableSize + 1);
    rNextPosition = reinterpret_cast<POSITION>(next);
  }
  // Entries in enumeration order; reading them back inserts them in that order.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
      for (CAssoc* a = FirstFrom(0); a; a = static_cast<CAssoc*>(PGetNextAssoc(a))) {
        KEY key(a->key);
        SerializeElements<KEY>(ar, &key, 1);
        SerializeElements<VALUE>(ar, &a->value, 1);
      }
    } else {
      DWORD_PTR nNewCount = ar.ReadCount();
      ar.QRequireElements(nNewCount, 2);
      // Loading adds to what the map already holds, and a repeated key overwrites. As inserts go
      // to the bucket head, entries sharing a bucket enumerate in reverse of their stored order:
      // keys stored as 2, 1 come back as 1, 2.
      while (nNewCount--) {
        KEY newKey[1]{};
        VALUE newValue[1]{};
        SerializeElements<KEY>(ar, newKey, 1);
        SerializeElements<VALUE>(ar, newValue, 1);
        SetAt(newKey[0], newValue[0]);
      }
    }
  }

  const CPair* PGetFirstAssoc() const { return FirstFrom(0); }
  CPair* PGetFirstAssoc() { return FirstFrom(0); }
  const CPair* PGetNextAssoc(const CPair* p) const { return const_cast<CMap*>(this)->PGetNextAssoc(const_cast<CPair*>(p)); }
  CPair* PGetNextAssoc(CPair* p) {
    if (!p) return nullptr;
    CAssoc* a = static_cast<CAssoc*>(p);
    return a->pNext ? a->pNext : FirstFrom(a->nHashValue % m_nHashTableSize + 1);
  }

 protected:
  // nHash and nBucket are set even when there is no table, because operator[] needs them to
  // insert. The modulo relies on a non-zero table size, which InitHashTable keeps by turning 0
  // into 17.
  CAssoc* GetAssocAt(ARG_KEY key, UINT& nBucket, UINT& nHash) const {
    nHash = HashKey<ARG_KEY>(key);
    nBucket = nHash % m_nHashTableSize;
    if (!m_pHashTable) return nullptr;
    for (CAssoc* a = m_pHashTable[nBucket]; a; a = a->pNext)
      if (a->key == key) return a;
    return nullptr;
  }
  CAssoc* FirstFrom(UINT nBucket) const {
    if (!m_pHashTable) return nullptr;
    for (UINT i = nBucket; i < m_nHashTableSize; ++i)
      if (m_pHashTable[i]) return m_pHashTable[i];
    return nullptr;
  }

  CAssoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 17;
  INT_PTR m_nCount = 0;
};

// The named maps of the class library.
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
  DECLARE_DYNAMIC(CMapWordToPtr)
 public:
  using CMap::CMap;
};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
  DECLARE_SERIAL(CMapWordToOb)
 public:
  using CMap::CMap;
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)
 public:
  using CMap::CMap;
};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
  DECLARE_DYNAMIC(CMapPtrToWord)
 public:
  using CMap::CMap;
};
class CMapStringToPtr : public CMap<CString, LPCSTR, void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)
 public:
  using CMap::CMap;
};
class CMapStringToOb : public CMap<CString, LPCSTR, CObject*, CObject*> {
  DECLARE_SERIAL(CMapStringToOb)
 public:
  using CMap::CMap;
};
class CMapStringToString : public CMap<CString, LPCSTR, CString, LPCSTR> {
  DECLARE_SERIAL(CMapStringToString)
 public:
  using CMap::CMap;
  BOOL Lookup(LPCSTR key, CString& rValue) const { return CMap::Lookup(key, rValue); }
  BOOL LookupKey(LPCSTR key, LPCSTR& rKey) const {
    const CPair* p = PLookup(key);
    if (!p) return FALSE;
    // rKey points into the stored key, so it is good only until that entry is removed.
    rKey = p->key;
    return TRUE;
  }
};
