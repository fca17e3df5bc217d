// CTkDockRecord: where a tool bar remembers its place in its row of a frame-edge dock bar. The
// tool bar owns it (GetDockRecord); the row layout assigns and reads it, the saved layout keeps it.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct CTkDockRecord {
  uint32_t nOrder = 0;  // place in the row's remembered order, 1 = first; 0 = none remembered
  int32_t rcSaved[4] = {0, 0, 0, 0};  // saved placement (left, top, right, bottom), dock bar client
  int32_t nPrefHorz = 0;              // preferred length in a horizontal row, 0 = none
  int32_t nPrefVert = 0;              // the same in a vertical row
  uint32_t nFlags = 0;

  bool IsEmpty() const { return nOrder == 0; }
  bool IsSavedEmpty() const { return rcSaved[2] <= rcSaved[0] || rcSaved[3] <= rcSaved[1]; }
  int32_t& Pref(bool bHorz) { return bHorz ? nPrefHorz : nPrefVert; }
};
#pragma pack(pop)
static_assert(sizeof(CTkDockRecord) == 32, "eight 32-bit words");
