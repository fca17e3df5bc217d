// CList: a doubly linked list walked with POSITION values, and the named lists.
#pragma once

#include <utility>

#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/sys/files/Archive.h"

// A place in a list or map; opaque to callers, NULL past the end.
struct QPositionTag;
// Really the address of a CNode; the tag type only keeps callers from looking inside.
typedef QPositionTag* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)

// Each element has its own heap node that never moves, so a POSITION stays valid until that very
// element is removed. An empty list has both end pointers null and a count of 0.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };
  static CNode* N(POSITION p) { return reinterpret_cast<CNode*>(p); }
  static POSITION P(CNode* n) { return reinterpret_cast<POSITION>(n); }

 public:
  // The block size is accepted and ignored, since nodes are allocated singly.
  explicit CList(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // The list must not be empty: m_pHead would be null. The same goes for the tail and for removing
  // either end.
  TYPE& GetHead() { return m_pHead->data; }
  const TYPE& GetHead() const { return m_pHead->data; }
  TYPE& GetTail() { return m_pTail->data; }
  const TYPE& GetTail() const { return m_pTail->data; }

  TYPE RemoveHead() {
    // The value is moved out first, because Free deletes the node that holds it.
    TYPE v = std::move(m_pHead->data);
    Free(m_pHead);
    return v;
  }
  TYPE RemoveTail() {
    TYPE v = std::move(m_pTail->data);
    Free(m_pTail);
    return v;
  }
  POSITION AddHead(ARG_TYPE newElement) { return P(Link(nullptr, m_pHead, newElement)); }
  POSITION AddTail(ARG_TYPE newElement) { return P(Link(m_pTail, nullptr, newElement)); }
  void AddHead(CList* pNewList) {
    // Walks the other list backwards to keep its order: adding [1, 2] in front of [3, 4] inserts
    // 2, then 1, giving [1, 2, 3, 4]. pNewList must be a different list, as the walk would
    // otherwise meet its own insertions.
    for (POSITION pos = pNewList->GetTailPosition(); pos;) AddHead(pNewList->GetPrev(pos));
  }
  void AddTail(CList* pNewList) {
    for (POSITION pos = pNewList->GetHeadPosition(); pos;) AddTail(pNewList->GetNext(pos));
  }
  void RemoveAll() {
    while (m_pHead) Free(m_pHead);
  }

  POSITION GetHeadPosition() const { return P(m_pHead); }
  POSITION GetTailPosition() const { return P(m_pTail); }
  // Moves rPosition on before returning the element, so a loop may remove that element afterwards
  // if it saved the old position. rPosition must not be NULL.
  TYPE& GetNext(POSITION& rPosition) {
    CNode* n = N(rPosition);
    rPosition = P(n->pNext);
    return n->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const { return const_cast<CList*>(this)->GetNext(rPosition); }
  TYPE& GetPrev(POSITION& rPosition) {
    CNode* n = N(rPosition);
    rPosition = P(n->pPrev);
    return n->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const { return const_cast<CList*>(this)->GetPrev(rPosition); }
  TYPE& GetAt(POSITION position) { return N(position)->data; }
  const TYPE& GetAt(POSITION position) const { return N(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { N(pos)->data = newElement; }
  void RemoveAt(POSITION position) { Free(N(position)); }

  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    // Without a position the element goes to the head; InsertAfter sends it to the tail instead.
    if (!position) return AddHead(newElement);
    return P(Link(N(position)->pPrev, N(position), newElement));
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    if (!position) return AddTail(newElement);
    return P(Link(N(position), N(position)->pNext, newElement));
  }

  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    // The search begins behind startAfter, so passing the last hit finds the next duplicate: in
    // [5, 7, 5] the second call for 5 reaches the third element.
    for (CNode* n = startAfter ? N(startAfter)->pNext : m_pHead; n; n = n->pNext)
      if (n->data == searchValue) return P(n);
    return nullptr;
  }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
      for (CNode* n = m_pHead; n; n = n->pNext) SerializeElements<TYPE>(ar, &n->data, 1);
    } else {
      DWORD_PTR nNewCount = ar.ReadCount();
      // The count read drives the loop below, so it passes this check before any node is
      // allocated.
      ar.QRequireElements(nNewCount, QMinArchivedSize<TYPE>());
      while (nNewCount--) {
        TYPE newData[1]{};
        SerializeElements<TYPE>(ar, newData, 1);
        // Loading appends: elements already in the list stay in front of those read.
        AddTail(newData[0]);
      }
    }
  }

  POSITION FindIndex(INT_PTR nIndex) const {
    // Valid indexes run from 0 to m_nCount - 1; the walk from the head takes nIndex steps.
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* n = m_pHead;
    while (nIndex--) n = n->pNext;
    return P(n);
  }

 private:
  // Null for prev makes the node the new head, and null for next the new tail; in an empty list it
  // becomes both. Otherwise prev and next must be neighbours.
  CNode* Link(CNode* prev, CNode* next, ARG_TYPE value) {
    // The value is copied before any link changes, so a copy that throws leaves the list intact.
    CNode* n = new CNode{next, prev, TYPE(value)};
    (prev ? prev->pNext : m_pHead) = n;
    (next ? next->pPrev : m_pTail) = n;
    ++m_nCount;
    return n;
  }
  // Closes the gap around n, moving the head or tail when n was at an end. The node must belong to
  // this list, or the count and ends go wrong.
  void Free(CNode* n) {
    (n->pPrev ? n->pPrev->pNext : m_pHead) = n->pNext;
    (n->pNext ? n->pNext->pPrev : m_pTail) = n->pPrev;
    delete n;
    --m_nCount;
  }

  CNode* m_pHead = nullptr;
  CNode* m_pTail = nullptr;
  INT_PTR m_nCount = 0;
};

// Removing an element frees its node only; what the pointer refers to remains the caller's to
// release. This holds for CObList too.
class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  using CList::CList;
};
class CObList : public CList<CObject*, CObject*> {
  DECLARE_SERIAL(CObList)
 public:
  using CList::CList;
};
class CStringList : public CList<CString, const CString&> {
  DECLARE_SERIAL(CStringList)
 public:
  using CList::CList;
  using CList::AddHead;
  using CList::AddTail;
  // The using declarations above keep the base overloads visible, which these two would otherwise
  // hide.
  POSITION AddHead(LPCSTR psz) { return CList::AddHead(CString(psz)); }
  POSITION AddTail(LPCSTR psz) { return CList::AddTail(CString(psz)); }
};
