// An array of list elements that owns them: removing all elements or destroying the array
// frees each element once.
#pragma once

#include "platform/platform.h"

// An element with a pointer array of its own (the pointers are not owned).
struct OwnedListElement {
  CPtrArray m_Items;
};

class COwnedListArray : public CArray<OwnedListElement*, OwnedListElement*> {
 public:
  COwnedListArray() = default;
  ~COwnedListArray() override;
  COwnedListArray(const COwnedListArray&) = delete;
  COwnedListArray& operator=(const COwnedListArray&) = delete;

  // Destroys every element and frees the buffer; size and capacity become 0.
  void RemoveAll();
  // The count, then each element's number of items. The items are addresses, which do not
  // outlive the process: loading replaces the elements with as many new, empty ones.
  void Serialize(CArchive& ar) override;
};
