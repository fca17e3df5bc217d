// The records handed to the outside formula component with a window request, and the
// small shared records of lists and market classes.
#pragma once

#include <cstring>

#include "platform/platform.h"

// A request to the formula component: the text handed to it, the calling window's
// information and the 16-bit window-type code of the component.
struct KestromOpenInfo {
  CString* text = nullptr;
  void* window = nullptr;  // a KestromWindowInfo or the target object
  DWORD windowType = 0;
  int value1 = 0;
  int value2 = 0;

  void Clear() { *this = KestromOpenInfo(); }
  void Init(WORD type) {
    Clear();
    windowType = type;
  }
};

#pragma pack(push, 1)
struct KestromWindowInfo {
  RECT rect;            // the calling window in screen coordinates
  BYTE options[27];     // option words set by the caller

  void Clear() { std::memset(this, 0, sizeof(*this)); }
};
#pragma pack(pop)
static_assert(sizeof(KestromWindowInfo) == 43);

struct StringIntPair {
  CString text;
  int value = 0;
};

struct NamedList {
  CString name;
  CPtrArray items;
};

struct MarketClassItem {
  int first = 0;
  int second = 0;
  CString text;
  WORD marketType = 0;
  int last = 0;

  MarketClassItem() = default;
  MarketClassItem(int a, int b, WORD type, int d) : first(a), second(b), marketType(type), last(d) {}
};

// The block lists of a page frame: named lists, values, plain blocks and pointer
// arrays, each entry owned.
class BlockListGroup {
 public:
  CString name;
  CPtrArray lists;      // NamedList*
  CDWordArray values;
  CPtrArray blocks;     // blocks from malloc
  CPtrArray arrays;     // CPtrArray*

  ~BlockListGroup() { Clear(); }
  void Clear();
};
