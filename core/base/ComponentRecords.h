// The records handed to the outside formula component with a window request, and the
// small shared records of lists and market classes.
#pragma once

#include <cstring>

#include "core/securities/StockKey.h"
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

// A request of this window type whose text is a path has the component import the formula
// file there (1 when every formula of it is kept, null when the file is refused); the caller
// sets the option in value1: 0x8011 for a file the server sent. Without a text, the type is
// the selection command of the report grids.
enum : DWORD { KESTROM_IMPORT_FILE = 0x910 };
enum : int { KESTROM_IMPORT_RECEIVED = 0x8011 };

// Option flags of a KestromWindowInfo: the rectangle is valid and the window opens beside it.
enum : DWORD { KWI_PLACE_BESIDE = 0x0C };

#pragma pack(push, 1)
// The opening block of a keyboard wizard or an info view: where the calling window stands,
// who receives the choice and which security it shows. Callers zero what they do not fill.
struct KestromWindowInfo {
  RECT rect;            // the calling window in screen coordinates
  DWORD options;        // KWI_ flags
  HWND owner;           // the window that receives the choice
  StockKey stock;       // the caller's security, when it has one
  BYTE reserved[7];

  void Clear() { std::memset(this, 0, sizeof(*this)); }
};
#pragma pack(pop)
static_assert(sizeof(KestromWindowInfo) == 43);

class MarketInfo;

// One market group of the keyboard wizard's list (window type 0x500 without a text): the
// group's securities are `nCount` records of the market's array from `nFirst` on.
struct WizardGroupEntry {
  int nFirst;
  int nCount;
  MarketInfo* pMarket;
  WORD wType;
};
// The whole ordered list handed over with one request; the component copies what it keeps.
struct WizardGroupList {
  int nCount = 0;
  const WizardGroupEntry* pEntries = nullptr;
};

// A page announced to the keyboard wizard (window type 0x500 whose text points to the
// 32-bit operation: 0 adds, 1 removes): its shortcut and its name.
struct CKeyWizardEntry {
  CString text;   // the shortcut
  CString name;   // the page name
  int value = 0;
  void* pointer = nullptr;
};
enum : int { KEY_WIZARD_ADD = 0, KEY_WIZARD_REMOVE = 1 };
// The command of the wizard's record ("Compile Drag Data" 0x1000) when the choice was made
// with Ctrl held: the security is overlaid on the chart shown. The wizard reads Ctrl with
// the key that chose, since it may be up by the time the owner handles the record.
enum : int { KEY_WIZARD_OVERLAY = 0x465 };

// The control colours that the page frames hand to the formula component with
// SetControlColor: eight entries from the 64th byte on, each two colours (background and
// text) and a solid brush of the first.
struct ControlColorEntry {
  COLORREF crFirst = 0;
  COLORREF crSecond = 0;
  HBRUSH hBrush = nullptr;
};
struct ControlColorBlock {
  BYTE reserved[64] = {};
  ControlColorEntry entries[8];
};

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
