/*
 * Fills, clears and copies the fixed-size blocks that describe a page and a dragged item, and
 * turns their character fields into strings. A DragData carries either a text or a security key:
 * each setter resets both first, and GetText prefers the text.
 */
#include "core/securities/PageParams.h"

#include <algorithm>
#include <cstring>

#include "core/securities/DragData.h"

short PageFormatVersion = 0;

CString StockCodeText(const StockKey& key) {
  char code[7];
  key.GetCodeText(code);
  return CString(code);
}

void PageParams::Clear() {
  type = 0;
  selector = 0;
  std::memset(&stock, 0, sizeof(stock));
  // The whole name is cleared, not only its first byte: all 32 bytes are saved.
  std::memset(name, 0, sizeof(name));
  std::memset(tail, 0, sizeof(tail));
}

void PageParams::SetName(LPCSTR text) {
  // All 32 bytes may be used, so GetName must bound its read with strnlen.
  const size_t n = text ? std::min<size_t>(std::strlen(text), sizeof(name)) : 0;
  std::memset(name, 0, sizeof(name));
  std::memcpy(name, text ? text : "", n);
}

CString PageParams::GetName() const { return CString(name, int(strnlen(name, sizeof(name)))); }

CString GetRecordCodeText(const void* record) {
  if (!record) return CString();
  StockKey key;
  // The record must hold at least 16 bytes.
  std::memcpy(&key, static_cast<const BYTE*>(record) + 8, sizeof(key));
  return StockCodeText(key);
}

// Reset leaves command alone, so it is set here.
DragData::DragData() : command(-1) { Reset(); }

void DragData::Reset() {
  std::memset(text, 0, sizeof(text));
  std::memset(&stock, 0, sizeof(stock));
  page.Clear();
}

void DragData::CopyFrom(const DragData* source) {
  if (!source) {
    Reset();
    return;
  }
  // memcpy must not be given overlapping buffers.
  if (source == this) return;
  std::memcpy(text, source->text, sizeof(text));
  stock = source->stock;
  page = source->page;
}

void DragData::SetText(LPCSTR value) {
  Reset();
  // The last byte stays zero, so the text is terminated.
  if (value) std::memcpy(text, value, std::min<size_t>(std::strlen(value), sizeof(text) - 1));
}

void DragData::SetData(const StockKey* key) {
  Reset();
  if (key) stock = *key;
}

CString DragData::GetText() const {
  if (HasText()) return CString(text, int(strnlen(text, sizeof(text))));
  return StockCodeText(stock);
}

bool IsEmptySelectCondition(const DragData* record) {
  return record && !record->HasText() && record->stock.m_wMarketType == 0 && record->stock.m_szCode[0] == 0;
}
