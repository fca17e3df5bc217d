/*
 * Deep copies of the selection records: each level copies its own fields and builds new children
 * through the CopyFrom below, so source and copy share no items.
 */
#include "formula/batch/SelectResult.h"

void SelectParamItem::CopyFrom(const SelectParamItem* source) {
  if (!source || source == this) return;
  name = source->name;
  formulaType = source->formulaType;
  period = source->period;
  text = source->text;
  op = source->op;
  left = source->left;
  right = source->right;
}

void SelectCondGroup::CopyFrom(const SelectCondGroup* source) {
  // Must come before the clearing, which would destroy the source's own items. A null source, by
  // contrast, empties the list but keeps the other fields.
  if (source == this) return;
  ClearItems();
  if (!source) return;
  name = source->name;
  rangeStart = source->rangeStart;
  rangeEnd = source->rangeEnd;
  extra = source->extra;
  value = source->value;
  allMustHold = source->allMustHold;
  for (const auto& item : source->items) {
    auto copy = std::make_unique<SelectParamItem>();
    copy->CopyFrom(item.get());
    items.push_back(std::move(copy));
  }
}

void CSelectResult::CopyFrom(const CSelectResult* source) {
  if (source == this) return;
  ClearGroups();
  if (!source) return;
  title = source->title;
  for (const auto& group : source->groups) {
    auto copy = std::make_unique<SelectCondGroup>();
    copy->CopyFrom(group.get());
    groups.push_back(std::move(copy));
  }
}
