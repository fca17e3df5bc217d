/*
 * Builds a folder and inserts items that it owns, storing null texts as empty.
 */
#include "controls/lists/BarFolder.h"

CBarFolder::CBarFolder(const char* name, DWORD exData) : m_strName(name ? name : ""), m_dwData(exData) {}

int CBarFolder::InsertItem(int index, const char* text, int image, DWORD exData) {
  auto item = std::make_unique<CBarItem>();
  item->iImageIndex = image;
  item->strText = text ? text : "";
  item->dwData = exData;
  // An index out of range appends: with 3 items, -1 or 7 becomes 3.
  if (index < 0 || index > GetItemCount()) index = GetItemCount();
  m_items.insert(m_items.begin() + index, std::move(item));
  return index;
}
