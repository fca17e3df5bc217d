// CArray: a growable array of elements, and the named arrays built on it. Storage
// grows as the class library grows it: by the grow-by count if one is set, else by an
// eighth of the current size, at least 4 and at most 1024 elements.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/sys/files/Archive.h"

// The first m_nSize slots of m_pData hold constructed elements; the rest, up to m_nMaxSize, are
// raw memory. SetSize, Reallocate and RemoveAt keep this rule. Growing past the capacity moves the
// elements, so pointers and references into the array go stale. The accessors check no index.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;
  ~CArray() override { SetSize(0); }

  INT_PTR GetSize() const { return m_nSize; }
  INT_PTR GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  INT_PTR GetUpperBound() const { return m_nSize - 1; }
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
  void FreeExtra();
  void RemoveAll() { SetSize(0); }

  const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[nIndex]; }
  TYPE& GetAt(INT_PTR nIndex) { return m_pData[nIndex]; }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[nIndex] = newElement; }
  const TYPE& ElementAt(INT_PTR nIndex) const { return m_pData[nIndex]; }
  TYPE& ElementAt(INT_PTR nIndex) { return m_pData[nIndex]; }
  const TYPE* GetData() const { return m_pData; }
  TYPE* GetData() { return m_pData; }
  const TYPE& operator[](INT_PTR nIndex) const { return m_pData[nIndex]; }
  TYPE& operator[](INT_PTR nIndex) { return m_pData[nIndex]; }

  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
  INT_PTR Add(ARG_TYPE newElement) {
    const INT_PTR nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
  }
  INT_PTR Append(const CArray& src);
  void Copy(const CArray& src);

  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
  void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray);
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount(static_cast<DWORD_PTR>(m_nSize));
    } else {
      const DWORD_PTR nCount = ar.ReadCount();
      ar.QRequireElements(nCount, QMinArchivedSize<TYPE>());
      SetSize(static_cast<INT_PTR>(nCount), -1);
    }
    SerializeElements<TYPE>(ar, m_pData, m_nSize);
  }

  // Range-for over the elements.
  TYPE* begin() { return m_pData; }
  TYPE* end() { return m_pData + m_nSize; }
  const TYPE* begin() const { return m_pData; }
  const TYPE* end() const { return m_pData + m_nSize; }

 protected:
  TYPE* m_pData = nullptr;
  INT_PTR m_nSize = 0;
  INT_PTR m_nMaxSize = 0;
  INT_PTR m_nGrowBy = 0;

 private:
  // New elements start zero-filled, then constructed, as the class library makes them.
  static void Construct(TYPE* p, INT_PTR n) {
    for (INT_PTR i = 0; i < n; ++i) {
      // Default initialisation sets nothing in a plain type, so its zeros come from here.
      std::memset(static_cast<void*>(p + i), 0, sizeof(TYPE));
      ::new (static_cast<void*>(p + i)) TYPE;
    }
  }
  static void Destroy(TYPE* p, INT_PTR n) {
    for (INT_PTR i = 0; i < n; ++i) p[i].~TYPE();
  }
  static TYPE* Allocate(INT_PTR n) { return static_cast<TYPE*>(::operator new(sizeof(TYPE) * size_t(n))); }
  // Moves the live elements into new storage of nMax elements.
  void Reallocate(INT_PTR nMax) {
    // nMax must be at least m_nSize, which stays unchanged; the caller constructs any new
    // elements.
    TYPE* p = Allocate(nMax);
    for (INT_PTR i = 0; i < m_nSize; ++i) {
      ::new (static_cast<void*>(p + i)) TYPE(std::move(m_pData[i]));
      m_pData[i].~TYPE();
    }
    ::operator delete(m_pData);
    m_pData = p;
    m_nMaxSize = nMax;
  }
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy) {
  // A negative nGrowBy, the default, keeps the step set earlier.
  if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
  if (nNewSize < 0) nNewSize = 0;
  // Size 0 also gives up the storage, while shrinking to a smaller size above 0 keeps it.
  if (nNewSize == 0) {
    if (m_pData) {
      Destroy(m_pData, m_nSize);
      ::operator delete(m_pData);
      m_pData = nullptr;
    }
    m_nSize = m_nMaxSize = 0;
  } else if (m_pData == nullptr) {
    // With a grow-by of 16, a first size of 3 allocates 16 slots and constructs 3.
    const INT_PTR nAlloc = nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy;
    m_pData = Allocate(nAlloc);
    Construct(m_pData, nNewSize);
    m_nSize = nNewSize;
    m_nMaxSize = nAlloc;
  } else if (nNewSize <= m_nMaxSize) {
    if (nNewSize > m_nSize)
      Construct(m_pData + m_nSize, nNewSize - m_nSize);
    else
      Destroy(m_pData + nNewSize, m_nSize - nNewSize);
    m_nSize = nNewSize;
  } else {
    INT_PTR nGrow = m_nGrowBy;
    if (nGrow == 0) {
      nGrow = m_nSize / 8;
      nGrow = nGrow < 4 ? 4 : (nGrow > 1024 ? 1024 : nGrow);
    }
    // From a full array of 100 with no grow-by set, the step is 100 / 8 = 12: size 101 gives room
    // for 112, while size 200 exceeds that and gets exactly 200.
    Reallocate(nNewSize < m_nMaxSize + nGrow ? m_nMaxSize + nGrow : nNewSize);
    Construct(m_pData + m_nSize, nNewSize - m_nSize);
    m_nSize = nNewSize;
  }
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra() {
  if (m_nSize == m_nMaxSize) return;
  // RemoveAt can empty the array and keep its storage; this frees it instead of allocating a block
  // for no elements.
  if (m_nSize == 0) {
    SetSize(0);
    return;
  }
  Reallocate(m_nSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
  if (nIndex < 0) return;
  if (nIndex >= m_nSize) {
    TYPE copy(newElement);  // the element may live in this array's old storage
    // Slots skipped over are constructed too: index 5 in an array of 2 makes the size 6, with 2 to
    // 4 as fresh elements.
    SetSize(nIndex + 1, -1);
    m_pData[nIndex] = std::move(copy);
    return;
  }
  m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray& src) {
  const INT_PTR nOld = m_nSize;
  if (&src == this) {
    // The bound is the old size, or the loop would chase its own additions; each element is copied
    // first, as Add may move the storage.
    for (INT_PTR i = 0; i < nOld; ++i) Add(TYPE(m_pData[i]));
    return nOld;
  }
  SetSize(m_nSize + src.m_nSize);
  for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[nOld + i] = src.m_pData[i];
  return nOld;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src) {
  if (&src == this) return;
  SetSize(src.m_nSize);
  for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount) {
  if (nIndex < 0 || nCount <= 0) return;
  // newElement may refer into this array, whose elements SetSize and the shift below can move.
  TYPE copy(newElement);
  if (nIndex >= m_nSize) {
    // Index 4 with 3 copies in an array of 2 gives size 7; slots 2 and 3 stay fresh elements.
    SetSize(nIndex + nCount, -1);
  } else {
    const INT_PTR nOld = m_nSize;
    SetSize(m_nSize + nCount, -1);
    // Goes from the back so that no element is overwritten before it has moved: with size 5, index
    // 1 and count 2, slot 4 goes to 6 first and slot 1 to 3 last.
    for (INT_PTR i = nOld - 1; i >= nIndex; --i) m_pData[i + nCount] = std::move(m_pData[i]);
  }
  for (INT_PTR i = 0; i < nCount; ++i) m_pData[nIndex + i] = copy;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nStartIndex, const CArray* pNewArray) {
  if (!pNewArray || pNewArray->m_nSize == 0 || nStartIndex < 0) return;
  // The copy lets an array be inserted into itself. The InsertAt call below opens the gap by
  // filling it with the first element; the loop then puts the real ones in.
  CArray copy;
  copy.Copy(*pNewArray);
  InsertAt(nStartIndex, copy.m_pData[0], copy.m_nSize);
  for (INT_PTR i = 0; i < copy.m_nSize; ++i) m_pData[nStartIndex + i] = copy.m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount) {
  if (nIndex < 0 || nCount <= 0 || nIndex >= m_nSize) return;
  // Compared by subtraction, so that a huge nCount cannot overflow.
  if (nCount > m_nSize - nIndex) nCount = m_nSize - nIndex;
  for (INT_PTR i = nIndex; i + nCount < m_nSize; ++i) m_pData[i] = std::move(m_pData[i + nCount]);
  // The last nCount slots are left over after the shift; they are destroyed, but the capacity
  // stays.
  Destroy(m_pData + m_nSize - nCount, nCount);
  m_nSize -= nCount;
}

// The named arrays of the class library.
class CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_SERIAL(CByteArray)
};
class CWordArray : public CArray<WORD, WORD> {
  DECLARE_SERIAL(CWordArray)
};
class CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_SERIAL(CDWordArray)
};
class CUIntArray : public CArray<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)
};
class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
};
// Holds bare pointers: removing an element or destroying the array does not delete the object.
class CObArray : public CArray<CObject*, CObject*> {
  DECLARE_SERIAL(CObArray)
};
class CStringArray : public CArray<CString, const CString&> {
  DECLARE_SERIAL(CStringArray)
 public:
  INT_PTR Add(LPCSTR psz) { return CArray::Add(CString(psz)); }
  // An Add declared in this class hides the inherited one, so the CString form is declared again
  // beside the other.
  INT_PTR Add(const CString& s) { return CArray::Add(s); }
};
