/*
 * Frees the owned elements on removal and destruction, and archives only how many items each one
 * held.
 */
#include "chartlib/objects/OwnedListArray.h"

COwnedListArray::~COwnedListArray() { RemoveAll(); }

void COwnedListArray::RemoveAll() {
  for (OwnedListElement* element : *this) delete element;
  CArray::RemoveAll();
  FreeExtra();
}

void COwnedListArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(DWORD_PTR(GetSize()));
    for (OwnedListElement* element : *this) ar << DWORD(element ? element->m_Items.GetSize() : 0);
    return;
  }
  RemoveAll();
  const DWORD_PTR count = ar.ReadCount();
  ar.QRequireElements(count, sizeof(DWORD));
  for (DWORD_PTR i = 0; i < count; ++i) {
    DWORD items = 0;
    // The number is not used, but it must be read to move the archive past it.
    ar >> items;
    Add(new OwnedListElement);
  }
}
