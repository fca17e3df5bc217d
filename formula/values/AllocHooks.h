// The two process-wide allocation hooks through which every series, value extension and
// owned text that crosses module boundaries is made and released, so that one heap
// serves them all whoever touches them.
//
// The hooks start empty; the main frame installs them when it is created. Every caller
// tests the hook first: without it nothing is allocated and a release only clears the
// caller's field. `InstallDefaultAllocHooks` installs the program's own pair (tests and
// tools that run the formula engine without a main frame call it first).
#pragma once

#include "platform/platform.h"

typedef void* (*AllocByKindHook)(INT_PTR arg, int kind);
typedef void (*FreeByKindHook)(void* object, int kind);

// Kinds: 0 zero-filled block of arg bytes; 1 a 256-byte block appended to the CPtrArray
// given as arg; 2 a ResultListRecord appended to the CPtrArray given as arg (a null entry
// when it cannot be made); 3 SeriesValueExtra deep-copied from arg (reset when arg is
// null); 4 array of arg SeriesValue elements behind a 32-bit count; 5 empty CString; 6
// CString copied from the CString given as arg (empty for null). Kinds 1 and 2 are the
// result blocks of plug-in data libraries. A null object is ignored by every release.
extern AllocByKindHook AllocByKind;
extern FreeByKindHook FreeByKind;

#define ALLOC_RESULT_BLOCK_SIZE 256

// Kind 2: a list of result blocks; releasing it releases the blocks in its list too.
struct ResultListRecord {
  DWORD m_dwWord;  // the library's own value, not initialised
  CPtrArray m_list;  // kind-1 blocks
  DWORD m_dwTail = 0;
};

void* DefaultAllocByKind(INT_PTR arg, int kind);
void DefaultFreeByKind(void* object, int kind);
void InstallDefaultAllocHooks();

// Shorthands used across the engine: they honour an empty hook.
inline void* HookAlloc(INT_PTR arg, int kind) { return AllocByKind ? AllocByKind(arg, kind) : nullptr; }
inline void HookFree(void* object, int kind) {
  if (object && FreeByKind) FreeByKind(object, kind);
}

struct SeriesValue;
// Kind-4 blocks for the engine's own series: count elements without extensions whose
// values are all fill, or (ForWriting) whose values the caller writes before reading
// them. Through the default hooks a block is made in one pass over it, or none.
SeriesValue* AllocSeriesFilled(int count, double fill);
SeriesValue* AllocSeriesForWriting(int count);
// Releases a kind-4 block whose elements are known to have no extensions: through the
// default hooks without looking at them.
void FreeSeriesWithoutExtras(SeriesValue* values);
