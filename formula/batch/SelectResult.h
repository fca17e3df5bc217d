// The stock-selection condition records: one condition on a formula line
// (SelectParamItem), a group of conditions (SelectCondGroup) and the whole selection
// (CSelectResult), each owning what it lists.
#pragma once

#include <memory>
#include <vector>

#include "platform/platform.h"

class CArchive;

class SelectParamItem {
 public:
  static constexpr int UnsetType = int(0x80000000);

  CString name;                // formula name
  int formulaType = UnsetType; // 1 = technical indicator
  WORD period = 64;            // K-line period of the condition
  CString text;
  BYTE op = 255;               // 255 = none
  CString left;
  CString right;

  virtual ~SelectParamItem() = default;
  // The display text of the item (see SelectParamItem.cpp).
  virtual CString Describe(LPCSTR prefix);
  virtual int Query() { return 0; }
  void CopyFrom(const SelectParamItem* source);
  // name, formula type (i32), period (i16), text, op (u8), left, right.
  void Serialize(CArchive& ar);
};

class SelectCondGroup {
 public:
  CString name;
  short rangeStart = 0;  // both 0: the job's dates
  short rangeEnd = 0;
  short extra = 0;
  int value = 0;
  BYTE allMustHold = 0;  // 1: all conditions must hold; 0: any one
  std::vector<std::unique_ptr<SelectParamItem>> items;

  void ClearItems() { items.clear(); }
  void CopyFrom(const SelectCondGroup* source);
  // name, the three i16, the i32, allMustHold (u8), the item count (i32), the items.
  void Serialize(CArchive& ar);
};

class CSelectResult {
 public:
  CString title;
  std::vector<std::unique_ptr<SelectCondGroup>> groups;

  void ClearGroups() { groups.clear(); }
  void CopyFrom(const CSelectResult* source);
  // title, the group count (i32), the groups. A load that fails keeps the groups read.
  void Serialize(CArchive& ar);
};
