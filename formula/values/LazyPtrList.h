// A holder of a pointer list that is created on the first insertion.
#pragma once

#include <memory>

#include "platform/platform.h"

class LazyPtrList {
 public:
  CPtrArray* GetList() {
    if (!m_list) m_list = std::make_unique<CPtrArray>();
    return m_list.get();
  }
  void Add(void* item) {
    if (item) GetList()->Add(item);
  }
  void InsertAt(int i, void* item) {
    if (item) GetList()->InsertAt(i, item);
  }
  void* GetAt(int i) const { return m_list && i >= 0 && i < m_list->GetSize() ? m_list->GetAt(i) : nullptr; }
  int GetCount() const { return m_list ? int(m_list->GetSize()) : 0; }

 private:
  std::unique_ptr<CPtrArray> m_list;
};
