/*
 * Works out what a typed text can mean: a page, a command, an indicator or a security. Pages,
 * indicators and securities store normalised keys, so that Find can compare plain bytes.
 * Securities lie in one vector where each group has a consecutive stretch and three sorted index
 * orders, which Find searches by bisection. Commands depend on which groups are present, so a
 * change to the groups must end in BuildCommands. A match holds a kind and a position in that
 * kind's list, and goes stale once that list changes.
 */
#include "quarn/kestrom/KeyWizardIndex.h"

#include <algorithm>
#include <cstring>

#include "core/securities/MarketInfo.h"

// Stored values and typed text both pass through here, and matching relies on that. nMax bounds
// the read, so a fixed field that fills its buffer without a terminator is fine. Null gives an
// empty key.
std::string KeyWizardKey(LPCSTR pszText, size_t nMax) {
  std::string s(pszText ? pszText : "", pszText ? strnlen(pszText, nMax) : 0);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  LowerGbkText(s);
  return s;
}

namespace {

// The short commands: the start page, the function keys of the chart pages (typed as two
// digits), the market reports (one digit), their rankings (60-69) and comprehensive rankings
// (80-89). A row with a market type is named after that market and is offered only when the
// market is in the list.
struct CommandRow {
  // Kept as text because leading zeros count: "1" and "01" are different commands.
  const char* shortcut;
  const char* name;  // the whole name, or what follows the market's
  // The group type that must be present, or 0 for a command that is offered regardless.
  WORD market;
};
constexpr char kRanking[] = "\xC5\xC5\xC3\xFB";                  // 排名
constexpr char kOverallRanking[] = "\xD7\xDB\xBA\xCF\xC5\xC5\xC3\xFB";  // 综合排名
constexpr CommandRow kCommandRows[] = {
    {"0", "\xD6\xF7\xB2\xCB\xB5\xA5", 0},                                      // 主菜单
    {"01", "\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8", 0},                              // 成交明细
    {"02", "\xB7\xD6\xBC\xDB\xB1\xED", 0},                                      // 分价表
    {"03", "\xC9\xCF\xD6\xA4\xC1\xEC\xCF\xC8", 0},                              // 上证领先
    {"04", "\xC9\xEE\xD6\xA4\xC1\xEC\xCF\xC8", 0},                              // 深证领先
    {"05", "\xC8\xD5\xCF\xDF/\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\xC7\xD0\xBB\xBB", 0},  // 日线/分时走势切换
    {"06", "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9", 0},                              // 自选板块
    {"07", "\xC8\xD5\xCF\xDF\xD6\xDC\xC6\xDA-\xB2\xD9\xD7\xF7", 0},              // 日线周期-操作
    {"08", "\xC8\xD5\xCF\xDF\xD6\xDC\xC6\xDA+\xB2\xD9\xD7\xF7", 0},              // 日线周期+操作
    {"09", "\xBB\xAD\xCF\xDF\xB9\xA4\xBE\xDF\xCC\xF5", 0},                      // 画线工具条
    {"10", "\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF", 0},                              // 个股资料
    {"1", "", 0x1101}, {"2", "", 0x1102}, {"3", "", 0x1201}, {"4", "", 0x1202},
    {"5", "", 0x1103}, {"6", "", 0x1203}, {"7", "", 0x1208}, {"9", "", 0x1206},
    {"60", kRanking, 0x1141}, {"61", kRanking, 0x1101}, {"62", kRanking, 0x1102}, {"63", kRanking, 0x1201},
    {"64", kRanking, 0x1202}, {"65", kRanking, 0x1103}, {"66", kRanking, 0x1203}, {"67", kRanking, 0x1104},
    {"68", kRanking, 0x1204}, {"69", kRanking, 0x1206},
    {"80", kOverallRanking, 0x1141}, {"81", kOverallRanking, 0x1101}, {"82", kOverallRanking, 0x1102},
    {"83", kOverallRanking, 0x1201}, {"84", kOverallRanking, 0x1202}, {"85", kOverallRanking, 0x1103},
    {"86", kOverallRanking, 0x1203}, {"87", kOverallRanking, 0x1208}, {"89", kOverallRanking, 0x1206},
};

// A value shorter than the prefix compares unequal, so it needs no length check.
bool StartsWith(const std::string& value, const std::string& prefix) { return value.compare(0, prefix.size(), prefix) == 0; }

// Writes at most nOut - 1 bytes and a terminator, so nOut must be at least 1. The input may lack a
// terminator within its nIn bytes.
void CopyField(char* pOut, size_t nOut, const char* pIn, size_t nIn) {
  const size_t n = strnlen(pIn, nIn);
  std::memcpy(pOut, pIn, std::min(n, nOut - 1));
  pOut[std::min(n, nOut - 1)] = 0;
}

}  // namespace

// The groups hold positions in m_securities, so the two are emptied together. The rebuild then
// leaves only the commands without a market.
void CKeyWizardIndex::ClearSecurities() {
  m_securities.clear();
  m_groups.clear();
  BuildCommands();
}

// Goes by the table's order, not the groups'. Row "61" becomes the name of the 0x1101 group
// followed by 排名, and is left out while no such group has a name.
void CKeyWizardIndex::BuildCommands() {
  m_commands.clear();
  for (const CommandRow& row : kCommandRows) {
    if (!row.market) {
      m_commands.push_back(Command{row.shortcut, row.name});
      continue;
    }
    for (const Group& g : m_groups)
      if (g.wType == row.market && !g.name.IsEmpty()) {
        m_commands.push_back(Command{row.shortcut, g.name + row.name});
        // The first named group of the type is enough; going on would offer the shortcut twice.
        break;
      }
  }
}

// Replaces the whole list; entries without a name are dropped.
void CKeyWizardIndex::SetIndicators(const std::vector<std::pair<CString, CString>>& indicators) {
  m_indicators.clear();
  for (const auto& [name, description] : indicators)
    if (!name.IsEmpty()) m_indicators.push_back(Indicator{name, description, KeyWizardKey(name, name.GetLength())});
}

// Replaces all securities and groups, while pages and indicators stay. Entries without a market,
// with no records or with a negative start are skipped.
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
    // The count is clamped to the array's size before it bounds the loop.
    const int nSubTypes = std::clamp<int>(e.pMarket->m_nSubTypeCount, 0, MARKET_MAX_SUBTYPES);
    for (int k = 0; k < nSubTypes; ++k) {
      const MarketSubType& sub = e.pMarket->m_SubTypes[k];
      // The group takes its name from the market's subtype of the same type. Without one the name
      // stays empty: the securities can still be found, but no market command is offered.
      if (sub.m_wType == e.wType) {
        strName = CString(sub.m_szName, static_cast<int>(strnlen(sub.m_szName, sizeof sub.m_szName)));
        break;
      }
    }
    strName.Trim();
    AddGroup(strName, e.wType, records.data(), static_cast<int>(records.size()));
  }
}

// Appends one group and copies the needed fields of its records, so the records are not referred
// to afterwards. Null and blank records are left out, and g.count is therefore taken from what was
// stored, not from nCount.
void CKeyWizardIndex::AddGroup(LPCSTR pszName, WORD wType, const StockRecord* const* ppRecords, int nCount) {
  Group g;
  g.name = pszName;
  g.wType = wType;
  g.first = static_cast<int>(m_securities.size());
  // The position this group will get, valid because it is pushed only after its securities.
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
  // The orders hold positions rather than pointers, so they survive the vector growing with later
  // groups.
  for (int i = g.first; i < g.first + g.count; ++i) g.byCode.push_back(i);
  g.byPinyin = g.byName = g.byCode;
  auto sortBy = [this](std::vector<int>& order, std::string Security::*field) {
    // Stable, so securities with equal keys keep the order of the records.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return m_securities[a].*field < m_securities[b].*field; });
  };
  sortBy(g.byCode, &Security::codeKey);
  sortBy(g.byPinyin, &Security::pinyinKey);
  sortBy(g.byName, &Security::nameKey);
  m_groups.push_back(std::move(g));
  BuildCommands();
}

CString CKeyWizardIndex::GetGroupName(int nGroup) const {
  return nGroup >= 0 && nGroup < static_cast<int>(m_groups.size()) ? m_groups[nGroup].name : CString();
}

// A shortcut names one page: announcing it again, even in other letter case, updates the entry in
// place and keeps its position.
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
  // With a shortcut the name is ignored; the name decides only when the shortcut is empty.
  std::erase_if(m_pages, [&](const Page& p) { return p.shortcutKey == key || (key.empty() && p.name == strName); });
}

// The order must be sorted by the same field. Values with the prefix then stand together, starting
// at the first value not below it: for "60" among 000001, 600000, 600001 and 688001 the walk
// starts at 600000 and stops at 688001.
void CKeyWizardIndex::AddPrefixRange(const std::vector<int>& order, std::string Security::*field,
                                     const std::string& prefix, std::vector<Match>& matches, std::vector<char>& seen,
                                     int nMax) const {
  auto it = std::lower_bound(order.begin(), order.end(), prefix,
                             [&](int i, const std::string& p) { return m_securities[i].*field < p; });
  for (; it != order.end() && static_cast<int>(matches.size()) < nMax; ++it) {
    const std::string& value = m_securities[*it].*field;
    if (value.compare(0, prefix.size(), prefix) != 0) break;
    char& mark = seen[*it];
    // A security can match by code, pinyin and name; the shared marks list it once.
    if (mark) continue;
    mark = 1;
    matches.push_back(Match{MATCH_SECURITY, *it});
  }
}

// The order of the passes is the order of the matches: exact names, securities by code, then by
// pinyin and name, and last the remaining prefix matches. nMax covers them all, so late passes get
// only the room left. Typing "1" puts command "1" first if its market is present, and "10" after
// the securities.
void CKeyWizardIndex::Find(LPCSTR pszText, std::vector<Match>& matches, int nMax) const {
  matches.clear();
  const std::string text = KeyWizardKey(pszText, 64);
  if (text.empty() || nMax <= 0) return;
  auto add = [&](MatchKind kind, size_t i) {
    // Once the list is full, further matches are dropped silently.
    if (static_cast<int>(matches.size()) >= nMax) return;
    matches.push_back(Match{kind, static_cast<int>(i)});
  };
  auto commandKey = [&](size_t i) { return KeyWizardKey(m_commands[i].shortcut, 16); };

  // What the text names exactly comes first: typing a shortcut and Enter runs it.
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i].shortcutKey == text) add(MATCH_PAGE, i);
  for (size_t i = 0; i < m_commands.size(); ++i)
    if (commandKey(i) == text) add(MATCH_COMMAND, i);
  for (size_t i = 0; i < m_indicators.size(); ++i)
    if (m_indicators[i].nameKey == text) add(MATCH_INDICATOR, i);
  std::vector<char> seen(m_securities.size(), 0);
  for (const Group& g : m_groups) AddPrefixRange(g.byCode, &Security::codeKey, text, matches, seen, nMax);
  // A separate loop, so code matches of all groups come before any match by pinyin or name.
  for (const Group& g : m_groups) {
    AddPrefixRange(g.byPinyin, &Security::pinyinKey, text, matches, seen, nMax);
    AddPrefixRange(g.byName, &Security::nameKey, text, matches, seen, nMax);
  }
  for (size_t i = 0; i < m_indicators.size(); ++i)
    if (m_indicators[i].nameKey != text && StartsWith(m_indicators[i].nameKey, text)) add(MATCH_INDICATOR, i);
  for (size_t i = 0; i < m_pages.size(); ++i) {
    const Page& p = m_pages[i];
    // Exact shortcuts were added above and are excluded here, or they would appear twice. Page
    // names count as well as shortcuts.
    if (p.shortcutKey != text && (StartsWith(p.shortcutKey, text) || StartsWith(p.nameKey, text))) add(MATCH_PAGE, i);
  }
  for (size_t i = 0; i < m_commands.size(); ++i)
    if (commandKey(i) != text && StartsWith(commandKey(i), text)) add(MATCH_COMMAND, i);
}
