/*
 * Keeps a set of INT32 value buffers keyed by field number, each pointing at a line style in one
 * table shared by the whole process. The map's constructor fills that table, so it is ready before
 * AddField takes a pointer into it. A new entry has no points until ResizeAll or its own Resize
 * gives it storage; ClearAll then zeroes the values without freeing them. The map owns its
 * entries, and both removal paths free the values before the entry.
 */
#include "charts/intraday/TrendFieldBufferMap.h"

#include <cstdarg>
#include <cstring>

#include "formula/values/ColorItem.h"

namespace {

// One static array, so a pointer to an element stays good for the rest of the process.
ColorItem* StyleTable() {
  static ColorItem s_Styles[TREND_FIELD_COUNT];
  return s_Styles;
}

}  // namespace

void InitTrendLineColors() {
  static bool s_bDone = false;
  if (s_bDone) return;
  s_bDone = true;
  // The row position is the field number: row 0 is the price, row 26 the IOPV line. Names are GBK
  // bytes, and a digit after a hex escape stands in its own literal because the escape would
  // otherwise swallow it. Colours are COLORREF, blue in the high byte, so 0xFF0000 is blue.
  static const struct {
    const char* name;
    COLORREF colour;
  } kStyles[TREND_FIELD_COUNT] = {
      {"\xB3\xC9\xBD\xBB\xBC\xDB", 0xFFFFFF},          // 成交价
      {"\xB3\xC9\xBD\xBB\xC1\xBF", 0xFFFF00},          // 成交量
      {"ETF\xC2\xF2" "1", 0xFF00FF},                     // ETF买1
      {"ETF\xC2\xF2" "2", 0x00EAEA},
      {"ETF\xC2\xF2" "3", 0xAE00AE},
      {"ETF\xC2\xF2" "4", 0xFFFF00},
      {"ETF\xC2\xF2" "5", 0xFF0000},
      {"ETF\xC2\xF4" "1", 0x808080},                     // ETF卖1
      {"ETF\xC2\xF4" "2", 0x008080},
      {"ETF\xC2\xF4" "3", 0x000080},
      {"ETF\xC2\xF4" "4", 0x808000},
      {"ETF\xC2\xF4" "5", 0x800000},
      {"\xB9\xC9\xB7\xDD\xC2\xF2" "1", 0xFF0000},      // 股份买1
      {"\xB9\xC9\xB7\xDD\xC2\xF2" "2", 0xC07B7B},
      {"\xB9\xC9\xB7\xDD\xC2\xF2" "3", 0x666666},
      {"\xB9\xC9\xB7\xDD\xC2\xF2" "4", 0x0000FF},
      {"\xB9\xC9\xB7\xDD\xC2\xF2" "5", 0x5BADFF},
      {"\xB9\xC9\xB7\xDD\xC2\xF4" "1", 0x71B33C},      // 股份卖1
      {"\xB9\xC9\xB7\xDD\xC2\xF4" "2", 0x00FFFF},
      {"\xB9\xC9\xB7\xDD\xC2\xF4" "3", 0x00FF00},
      {"\xB9\xC9\xB7\xDD\xC2\xF4" "4", 0x8B8368},
      {"\xB9\xC9\xB7\xDD\xC2\xF4" "5", 0xFFFFFF},
      {"ETF\xC2\xF4\xD7\xD4\xB6\xAF", 0x008000},        // ETF卖自动
      {"ETF\xC2\xF2\xD7\xD4\xB6\xAF", 0x00FF00},        // ETF买自动
      {"\xB9\xC9\xB7\xDD\xC2\xF2\xD7\xD4\xB6\xAF", 0x32CD32},  // 股份买自动
      {"\xB9\xC9\xB7\xDD\xC2\xF4\xD7\xD4\xB6\xAF", 0x6C6C6C},  // 股份卖自动
      {"IOPV", 0xD0C800},
      {"\xB3\xC9\xB1\xBE\xCF\xDF" "1", 0x6A6A6A},      // 成本线1
      {"\xB3\xC9\xB1\xBE\xCF\xDF" "2", 0x6E6E6E},      // 成本线2
  };
  ColorItem* pTable = StyleTable();
  for (int i = 0; i < TREND_FIELD_COUNT; ++i) pTable[i] = ColorItem(0, kStyles[i].colour, kStyles[i].name, PS_SOLID, 1);
}

ColorItem* GetTrendLineStyle(int nField) {
  return nField >= 0 && nField < TREND_FIELD_COUNT ? &StyleTable()[nField] : nullptr;
}

// The list must end with -1, or va_arg reads past the arguments. Shorter integers arrive promoted
// to int, hence the int read and the cast back to SHORT.
void AddTrendFields(CTrendFieldBufferMap* pMap, int nField, ...) {
  if (!pMap) return;
  va_list args;
  va_start(args, nField);
  for (int n = nField; (SHORT)n != -1; n = va_arg(args, int)) {
    pMap->AddField((SHORT)n);
  }
  va_end(args);
}

void TrendFieldBuffer::Resize(int nCount) {
  if (nCount <= 0) {
    delete[] values;
    values = nullptr;
    count = 0;
    return;
  }
  // The old values survive here, so resizing to the same count does not clear them.
  if (nCount == count && values) return;
  delete[] values;
  values = new INT32[nCount]();
  count = nCount;
}

TrendFieldBuffer* CTrendFieldBufferMap::AddField(SHORT nField) {
  // The reference is to the map's own slot, so assigning it stores the new entry. Numbers outside
  // 0 to 28 are accepted too, with a null style.
  TrendFieldBuffer*& pEntry = m_Fields[nField];
  if (!pEntry) {
    pEntry = new TrendFieldBuffer;
    pEntry->style = GetTrendLineStyle(nField);
  }
  return pEntry;
}

BOOL CTrendFieldBufferMap::RemoveField(SHORT nField) {
  auto it = m_Fields.find(nField);
  if (it == m_Fields.end()) return FALSE;
  // TrendFieldBuffer has no destructor, so deleting the entry alone would leak its values.
  if (it->second) it->second->Resize(0);
  delete it->second;
  m_Fields.erase(it);
  return TRUE;
}

TrendFieldBuffer* CTrendFieldBufferMap::Find(SHORT nField) const {
  auto it = m_Fields.find(nField);
  return it == m_Fields.end() ? nullptr : it->second;
}

SHORT CTrendFieldBufferMap::CollectFieldNumbers(SHORT* pOut, int nCapacity) const {
  SHORT n = 0;
  // Keys come in ascending order: with keys 0, 1, 5 and 27 and a capacity of 1, only 5 is written.
  for (const auto& [nField, pEntry] : m_Fields) {
    if (n >= nCapacity) break;
    if (!pEntry || nField == 0 || nField == 1) continue;
    pOut[n++] = nField;
  }
  return n;
}

int CTrendFieldBufferMap::GetFixedFields(SHORT* pOut, int nCount) const {
  // Four SHORTs are copied whatever nCount is, so pOut needs room for four.
  std::memcpy(pOut, m_nFixed, sizeof m_nFixed);
  return nCount;
}

void CTrendFieldBufferMap::SetFixedFields(SHORT a, SHORT b, SHORT c, SHORT d) {
  m_nFixed[0] = a;
  m_nFixed[1] = b;
  m_nFixed[2] = c;
  m_nFixed[3] = d;
}

int CTrendFieldBufferMap::ResizeAll(int nCount) {
  for (auto& entry : m_Fields)
    if (entry.second) entry.second->Resize(nCount);
  return 1;
}

void CTrendFieldBufferMap::ClearAll() {
  for (auto& entry : m_Fields)
    if (entry.second && entry.second->values && entry.second->count > 0)
      std::memset(entry.second->values, 0, sizeof(INT32) * (size_t)entry.second->count);
}

void CTrendFieldBufferMap::RemoveAllFields() {
  for (auto& entry : m_Fields) {
    if (entry.second) entry.second->Resize(0);
    delete entry.second;
  }
  m_Fields.clear();
}
