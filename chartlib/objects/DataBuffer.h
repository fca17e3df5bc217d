// A scratch buffer owned by a small object, freed with it (the chart pages keep arrays of
// figure pointers in it).
#pragma once

#include <cstddef>

#include "platform/base/Object.h"

class CDataBuffer : public CObject {
 public:
  CDataBuffer() = default;
  ~CDataBuffer() override { delete[] m_pData; }
  CDataBuffer(const CDataBuffer&) = delete;
  CDataBuffer& operator=(const CDataBuffer&) = delete;

  // A zeroed buffer of the size in place of the old one; null for size 0.
  void* Allocate(size_t nSize) {
    delete[] m_pData;
    m_pData = nSize ? new unsigned char[nSize]() : nullptr;
    m_nSize = m_pData ? nSize : 0;
    return m_pData;
  }
  void* GetData() const { return m_pData; }
  size_t GetSize() const { return m_nSize; }

 private:
  unsigned char* m_pData = nullptr;
  size_t m_nSize = 0;
};
