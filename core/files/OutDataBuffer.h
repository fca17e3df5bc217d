// The data buffer that crosses into the plug-in data libraries, and the one entry such a
// library exports. This header is the whole interface of a plug-in: it includes nothing of
// the program but the basic types.
//
// The 64-bit form. The buffer and the three arguments of GetOutData carried pointers in
// 32-bit values, so the packed 13-byte record of the 32-bit programs cannot serve here. A
// plug-in for this system is built against this layout instead:
//   COutDataBuffer, natural alignment, 32 bytes:
//     +0  int32_t  size of the data in bytes
//     +8  void*    data
//     +16 uint8_t  owns-data flag (1: the buffer allocated the data and frees it)
//     +24 void* (*)(intptr_t argument, int kind)   allocator, null for the plain heap
//   extern "C" int GetOutData(COutDataBuffer* input, void* context, intptr_t code)
// The context is a record owned by the caller; its layout belongs to the function code. Data
// that a plug-in places in an owned buffer must come from the buffer's allocator with kind 0
// (or, without one, from calloc): the buffer gives it back with free.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

class COutDataBuffer {
 public:
  typedef void* (*AllocProc)(intptr_t argument, int kind);

  explicit COutDataBuffer(BYTE bOwns = 1) : m_bOwns(bOwns) {}
  ~COutDataBuffer() { Free(); }
  COutDataBuffer(const COutDataBuffer&) = delete;
  COutDataBuffer& operator=(const COutDataBuffer&) = delete;

  BOOL IsValid() const { return m_pData != nullptr && m_nSize > 0; }
  // Frees owned data; a buffer that does not own its data is left as it is.
  void Free();
  // n above 0 and not the size: new zero-filled data of n bytes (owned data freed first);
  // n of 0 or below: owned data freed. A failed allocation leaves no data and size n.
  void Resize(int n);
  // The text and its terminating zero; FALSE when no data could be had.
  BOOL SetText(const char* text);

  int32_t m_nSize = 0;
  void* m_pData = nullptr;
  BYTE m_bOwns;
  AllocProc m_pfnAlloc = nullptr;
};
static_assert(sizeof(COutDataBuffer) == 32, "64-bit plug-in buffer layout");

typedef int (*GetOutDataProc)(COutDataBuffer* input, void* context, intptr_t code);
