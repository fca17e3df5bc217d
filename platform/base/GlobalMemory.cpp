/*
 * Emulates handle-based global memory over malloc. A single table, guarded by one mutex, maps each
 * handle to its block, and a second map leads from the address of a movable block back to its
 * handle. Movable blocks keep their handle when resized, while a fixed block's handle changes with
 * its address.
 */
#include "platform/base/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/sys/process/LastError.h"

namespace {

struct Block {
  void* data;
  SIZE_T size;
  UINT flags;
  // Counted for movable blocks only; while it is above zero the data must not move.
  UINT locks;
};

// Every live handle, and for movable blocks the handle of each address.
struct Table {
  std::mutex lock;
  std::unordered_map<HGLOBAL, Block> blocks;
  std::unordered_map<const void*, HGLOBAL> byAddress;
  // Advanced before use, so the first movable handle is 0x21 and the next 0x31; freed values are
  // not handed out again.
  uintptr_t nextMovable = 0x10;
};

Table& TheTable() {
  static Table* t = new Table;  // outlives every static user
  return *t;
}

// A size of 0 still takes one byte, so a null result means failure.
void* Allocate(SIZE_T n, bool zero) { return zero ? std::calloc(n ? n : 1, 1) : std::malloc(n ? n : 1); }

// The caller must hold t.lock and keep it for as long as it uses the returned pointer.
Block* Find(Table& t, HGLOBAL h) {
  auto it = t.blocks.find(h);
  if (it == t.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  void* p = Allocate(dwBytes, uFlags & GMEM_ZEROINIT);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  HGLOBAL h;
  if (uFlags & GMEM_MOVEABLE) {
    // Movable handles are odd values that can never be an address of the allocator.
    h = reinterpret_cast<HGLOBAL>((t.nextMovable += 0x10) | 0x1);
    t.byAddress[p] = h;
  } else {
    h = p;
  }
  t.blocks[h] = Block{p, dwBytes, uFlags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_SHARE), 0};
  return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  if (!b) return nullptr;
  // Changes the discardable flag alone; dwBytes is ignored.
  if (uFlags & GMEM_MODIFY) {
    b->flags = (b->flags & ~GMEM_DISCARDABLE) | (uFlags & GMEM_DISCARDABLE);
    return hMem;
  }
  const bool movable = b->flags & GMEM_MOVEABLE;
  if (!movable && !(uFlags & GMEM_MOVEABLE) && dwBytes > b->size) {
    // A fixed block may only move when the caller allows it.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (movable && b->locks) {  // a locked block must stay where it is
    if (dwBytes > b->size) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // Shrinking a locked block only records the smaller size; the storage stays as it was.
    b->size = dwBytes;
    return hMem;
  }
  void* p = std::realloc(b->data, dwBytes ? dwBytes : 1);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // realloc leaves the added bytes undefined; b->size is still the old size here.
  if ((uFlags & GMEM_ZEROINIT) && dwBytes > b->size) std::memset(static_cast<char*>(p) + b->size, 0, dwBytes - b->size);
  Block nb = *b;
  nb.data = p;
  nb.size = dwBytes;
  if (movable) {
    // Erase comes before insert because realloc may return the same address, and the reverse order
    // would then lose the entry.
    t.byAddress.erase(b->data);
    t.byAddress[p] = hMem;
    *b = nb;
    return hMem;
  }
  // The handle of a fixed block is its address, so the entry is filed again under p and callers
  // must go on with the returned handle. The copy in nb is needed because erasing destroys *b.
  t.blocks.erase(hMem);
  t.blocks[p] = nb;
  return p;
}

LPVOID GlobalLock(HGLOBAL hMem) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  if (!b) return nullptr;
  // The count stops at 255; fixed blocks are not counted.
  if ((b->flags & GMEM_MOVEABLE) && b->locks < GMEM_LOCKCOUNT) ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  if (!b) return FALSE;
  if (b->locks) --b->locks;
  if (b->locks) return TRUE;
  // FALSE also reports an unknown handle, so the last error tells the two apart.
  SetLastError(NO_ERROR);
  return FALSE;
}

// Frees the block even if it is still locked. A handle that is not found is returned unchanged.
HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  if (!b) return hMem;
  std::free(b->data);
  t.byAddress.erase(b->data);
  t.blocks.erase(hMem);
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL hMem) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  if (!b) return GMEM_INVALID_HANDLE;
  return (b->flags & (GMEM_DISCARDABLE | GMEM_SHARE)) | (b->locks & GMEM_LOCKCOUNT);
}

HGLOBAL GlobalHandle(LPCVOID pMem) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  // Only the start address of a block is found, not a pointer into its middle.
  auto it = t.byAddress.find(pMem);
  if (it != t.byAddress.end()) return it->second;
  if (t.blocks.count(const_cast<LPVOID>(pMem))) return const_cast<LPVOID>(pMem);
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}
