/*
 * Holds a window's stock range as entries plus an array of pointers to them, and has the page
 * frame turn entries into securities. The other setters and StartAtPage end in the vector form of
 * Set, which keeps both in step.
 */
#include "quarn/kestrom/KestromRange.h"

#include "core/securities/StockRecord.h"
#include "quarn/kestrom/KestromPopup.h"

namespace {
constexpr WPARAM kBuildRange = 67, kCurrentStock = 71;
}  // namespace

// The view points into m_entries, so it is rebuilt whenever the entries are replaced.
void CKestromRange::Set(const std::vector<StringIntPair>& entries) {
  m_entries = entries;
  m_view.RemoveAll();
  for (StringIntPair& e : m_entries) m_view.Add(&e);
}

// Copies first, since the pointers may come from this object's own view. Null pointers are
// skipped.
void CKestromRange::Set(const CPtrArray& entries) {
  std::vector<StringIntPair> copy;
  for (INT_PTR i = 0; i < entries.GetSize(); ++i)
    if (const auto* p = static_cast<const StringIntPair*>(entries[i])) copy.push_back(*p);
  Set(copy);
}

void CKestromRange::SetCodes(const std::vector<CString>& codes) {
  std::vector<StringIntPair> entries(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    entries[i].text = codes[i];
    entries[i].value = SECURITY;
  }
  Set(entries);
}

void CKestromRange::StartAtPage(HWND hFrame) {
  StringIntPair entry;
  const auto* pStock = reinterpret_cast<const StockRecord*>(SendKestromFrame(hFrame, kCurrentStock, 0));
  if (pStock && !pStock->IsBlank()) {
    char code[7] = {};
    pStock->m_Key.GetCodeText(code);
    entry.text = code;
    entry.value = SECURITY;
  } else {
    // The literal is split because the A would otherwise be read as another hex digit of \xD0.
    entry.text = "\xCB\xF9\xD3\xD0" "A\xB9\xC9";  // 所有A股
    entry.value = ALL_A_SHARES;
  }
  Set(std::vector<StringIntPair>{entry});
}

CString CKestromRange::Text() const {
  CString text = "\xB7\xB6\xCE\xA7\xA3\xBA";  // 范围：
  for (size_t i = 0; i < m_entries.size(); ++i) text += (i ? "," : "") + m_entries[i].text;
  return text;
}

// The view needs pointers to changeable entries, hence the copy; it lives only for the call.
std::vector<StockRecord*> CKestromRange::Expand(HWND hFrame, const std::vector<StringIntPair>& entries) {
  std::vector<StringIntPair> copy = entries;
  CPtrArray view;
  for (StringIntPair& e : copy) view.Add(&e);
  std::vector<StockRecord*> stocks;
  if (const auto* pList =
          reinterpret_cast<const std::vector<StockRecord*>*>(SendKestromFrame(hFrame, kBuildRange, reinterpret_cast<LPARAM>(&view))))
    for (StockRecord* pStock : *pList)
      if (pStock) stocks.push_back(pStock);
  return stocks;
}
