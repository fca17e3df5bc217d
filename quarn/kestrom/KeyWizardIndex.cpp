#include "quarn/kestrom/KeyWizardIndex.h"

#include <algorithm>
#include <cstring>

#include "core/securities/MarketInfo.h"

std::string KeyWizardKey(LPCSTR pszText, size_t nMax) {
  std::string s(pszText ? pszText : "", pszText ? strnlen(pszText, nMax) : 0);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  LowerGbkText(s);
  return s;
}

namespace {

void CopyField(char* pOut, size_t nOut, const char* pIn, size_t nIn) {
  const size_t n = strnlen(pIn, nIn);
  std::memcpy(pOut, pIn, std::min(n, nOut - 1));
  pOut[std::min(n, nOut - 1)] = 0;
}

}  // namespace

void CKeyWizardIndex::ClearSecurities() {
  m_securities.clear();
  m_groups.clear();
}

void CKeyWizardIndex::SetGroups(const WizardGroupEntry* pEntries, int nCount) {
  ClearSecurities();
  std::vector<const StockRecord*> records;
  for (int i = 0; pEntries && i < nCount; ++i) {
    const WizardGroupEntry& e = pEntries[i];
    if (!e.pMarket || e.nCount <= 0 || e.nFirst < 0) continue;
    records.clear();
    for (int k = 0; k < e.nCount; ++k)
      if (const StockRecord* pRecord = e.pMarket->GetStockAt(e.nFirst + k)) records.push_back(pRecord);
    CString strName;
    const int nSubTypes = std::clamp<int>(e.pMarket->m_nSubTypeCount, 0, MARKET_MAX_SUBTYPES);
    for (int k = 0; k < nSubTypes; ++k) {
      const MarketSubType& sub = e.pMarket->m_SubTypes[k];
      if (sub.m_wType == e.wType) {
        strName = CString(sub.m_szName, static_cast<int>(strnlen(sub.m_szName, sizeof sub.m_szName)));
        break;
      }
    }
    strName.Trim();
    AddGroup(strName, e.wType, records.data(), static_cast<int>(records.size()));
  }
}

void CKeyWizardIndex::AddGroup(LPCSTR pszName, WORD wType, const StockRecord* const* ppRecords, int nCount) {
  Group g;
  g.name = pszName;
  g.wType = wType;
  g.first = static_cast<int>(m_securities.size());
  const int nGroup = static_cast<int>(m_groups.size());
  for (int i = 0; ppRecords && i < nCount; ++i) {
    const StockRecord* r = ppRecords[i];
    if (!r || r->IsBlank()) continue;
    Security s{};
    s.key = r->m_Key;
    CopyField(s.code, sizeof s.code, r->m_Key.m_szCode, sizeof r->m_Key.m_szCode);
    CopyField(s.name, sizeof s.name, r->m_szName, sizeof r->m_szName);
    CopyField(s.pinyin, sizeof s.pinyin, r->m_szPinyin, sizeof r->m_szPinyin);
    s.codeKey = KeyWizardKey(s.code, sizeof s.code);
    s.nameKey = KeyWizardKey(s.name, sizeof s.name);
    s.pinyinKey = KeyWizardKey(s.pinyin, sizeof s.pinyin);
    s.group = nGroup;
    m_securities.push_back(std::move(s));
  }
  g.count = static_cast<int>(m_securities.size()) - g.first;
  for (int i = g.first; i < g.first + g.count; ++i) g.byCode.push_back(i);
  g.byPinyin = g.byName = g.byCode;
  auto sortBy = [this](std::vector<int>& order, std::string Security::*field) {
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return m_securities[a].*field < m_securities[b].*field; });
  };
  sortBy(g.byCode, &Security::codeKey);
  sortBy(g.byPinyin, &Security::pinyinKey);
  sortBy(g.byName, &Security::nameKey);
  m_groups.push_back(std::move(g));
}

CString CKeyWizardIndex::GetGroupName(int nGroup) const {
  return nGroup >= 0 && nGroup < static_cast<int>(m_groups.size()) ? m_groups[nGroup].name : CString();
}

void CKeyWizardIndex::AddPage(const CString& strShortcut, const CString& strName) {
  if (strShortcut.IsEmpty()) return;
  const std::string key = KeyWizardKey(strShortcut, strShortcut.GetLength());
  for (Page& p : m_pages) {
    if (p.shortcutKey == key) {
      p.shortcut = strShortcut;
      p.name = strName;
      p.nameKey = KeyWizardKey(strName, strName.GetLength());
      return;
    }
  }
  m_pages.push_back(Page{strShortcut, strName, key, KeyWizardKey(strName, strName.GetLength())});
}

void CKeyWizardIndex::RemovePage(const CString& strShortcut, const CString& strName) {
  const std::string key = KeyWizardKey(strShortcut, strShortcut.GetLength());
  std::erase_if(m_pages, [&](const Page& p) { return p.shortcutKey == key || (key.empty() && p.name == strName); });
}

void CKeyWizardIndex::AddPrefixRange(const std::vector<int>& order, std::string Security::*field,
                                     const std::string& prefix, std::vector<Match>& matches, std::vector<char>& seen,
                                     int nMax) const {
  auto it = std::lower_bound(order.begin(), order.end(), prefix,
                             [&](int i, const std::string& p) { return m_securities[i].*field < p; });
  for (; it != order.end() && static_cast<int>(matches.size()) < nMax; ++it) {
    const std::string& value = m_securities[*it].*field;
    if (value.compare(0, prefix.size(), prefix) != 0) break;
    char& mark = seen[*it];
    if (mark) continue;
    mark = 1;
    matches.push_back(Match{MATCH_SECURITY, *it});
  }
}

void CKeyWizardIndex::Find(LPCSTR pszText, std::vector<Match>& matches, int nMax) const {
  matches.clear();
  const std::string text = KeyWizardKey(pszText, 64);
  if (text.empty() || nMax <= 0) return;

  std::vector<char> pageTaken(m_pages.size(), 0);
  for (size_t i = 0; i < m_pages.size() && static_cast<int>(matches.size()) < nMax; ++i) {
    if (m_pages[i].shortcutKey == text) {
      pageTaken[i] = 1;
      matches.push_back(Match{MATCH_PAGE, static_cast<int>(i)});
    }
  }
  std::vector<char> seen(m_securities.size(), 0);
  for (const Group& g : m_groups) AddPrefixRange(g.byCode, &Security::codeKey, text, matches, seen, nMax);
  for (const Group& g : m_groups) {
    AddPrefixRange(g.byPinyin, &Security::pinyinKey, text, matches, seen, nMax);
    AddPrefixRange(g.byName, &Security::nameKey, text, matches, seen, nMax);
  }
  for (size_t i = 0; i < m_pages.size() && static_cast<int>(matches.size()) < nMax; ++i) {
    if (pageTaken[i]) continue;
    const Page& p = m_pages[i];
    if (p.shortcutKey.compare(0, text.size(), text) == 0 || p.nameKey.compare(0, text.size(), text) == 0)
      matches.push_back(Match{MATCH_PAGE, static_cast<int>(i)});
  }
}
