// Packet buffers of the local store: MemBlock switches from the heap to movable global
// memory for large sizes; ZeroFilledBuffer is the zero-filled heap buffer in which local
// answers are built.
#pragma once

#include "platform/base/WinTypes.h"

// Sizes up to this many bytes live on the heap; larger blocks are global memory.
#define MEMBLOCK_HEAP_LIMIT 20000

struct MemBlock {
  void* m_pData = nullptr;
  INT32 m_nSize = 0;  // the allocated size; it tells which kind of memory the block is
  HGLOBAL m_hGlobal = nullptr;

  // Allocates n bytes (a previous block is not freed). Null when memory is exhausted;
  // the size changes only on success.
  void* Alloc(int n);
  // Releases the block the way it was allocated and clears the fields.
  void Free();
  // Size 0 or less frees the block; the current size only zero-fills it; any other size
  // gives a new zero-filled block (empty when memory fails).
  void Allocate(int n);
  // The bytes go behind the block's data, which grows by their length.
  void Append(const void* pBytes, int n);
};

struct ZeroFilledBuffer {
  void* m_pData = nullptr;
  INT32 m_nSize = 0;

  ZeroFilledBuffer() = default;
  ZeroFilledBuffer(const ZeroFilledBuffer&) = delete;
  ZeroFilledBuffer& operator=(const ZeroFilledBuffer&) = delete;
  ~ZeroFilledBuffer() { Free(); }

  // Frees the previous block, then allocates n zeroed bytes; null for n <= 0 or failure.
  void* Allocate(int n);
  void Free();
};
