// The keyboard wizard's searchable list: the securities of the market groups the program
// handed over, in the program's group order, the pages announced with their shortcuts, the
// short commands the program's pages understand (digits) and the indicator formulas.
// A typed text finds securities by code prefix and by the pinyin initials or the name of the
// security, pages by shortcut or name, commands by shortcut and indicators by name. The list keeps copies, so a security list that
// the program rebuilds later leaves nothing dangling here.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/securities/StockKey.h"
#include "core/base/ComponentRecords.h"
#include "platform/platform.h"

class StockRecord;

class CKeyWizardIndex {
 public:
  struct Security {
    StockKey key;
    char code[7];     // zero-terminated, blanks of index codes kept
    char name[17];
    char pinyin[17];
    std::string codeKey, nameKey, pinyinKey;  // lower-cased, for matching
    int group;        // position of its group in the program's order
  };
  struct Page {
    CString shortcut;
    CString name;
    std::string shortcutKey, nameKey;
  };
  // A short command: digits that the page the wizard answers turns into a page or a key.
  struct Command {
    CString shortcut;
    CString name;
  };
  struct Indicator {
    CString name;
    CString description;
    std::string nameKey;
  };
  enum MatchKind { MATCH_SECURITY, MATCH_PAGE, MATCH_COMMAND, MATCH_INDICATOR };
  struct Match {
    MatchKind kind;
    int index;  // into the securities or the pages
  };

  CKeyWizardIndex() { BuildCommands(); }

  // Replaces the securities with those of the groups, in that order.
  void SetGroups(const WizardGroupEntry* pEntries, int nCount);
  // Appends one group of records (the program's groups, tests and benchmarks).
  void AddGroup(LPCSTR pszName, WORD wType, const StockRecord* const* ppRecords, int nCount);
  void ClearSecurities();

  // Announcements of pages: add (a shortcut already known is renamed) and remove.
  void AddPage(const CString& strShortcut, const CString& strName);
  void RemovePage(const CString& strShortcut, const CString& strName);

  // The indicators offered (name and description each), replacing those offered before.
  void SetIndicators(const std::vector<std::pair<CString, CString>>& indicators);

  // At most nMax matches for the typed text, in this order: pages, commands and indicators
  // whose shortcut or name is the text, securities whose code starts with it, securities
  // whose pinyin initials or name start with it, then the other indicators, pages and
  // commands that start with it. Securities in the program's group order, then by code. An
  // empty text finds nothing.
  void Find(LPCSTR pszText, std::vector<Match>& matches, int nMax) const;

  int GetSecurityCount() const { return static_cast<int>(m_securities.size()); }
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  const Security& GetSecurity(int i) const { return m_securities[i]; }
  const Page& GetPage(int i) const { return m_pages[i]; }
  const Command& GetCommand(int i) const { return m_commands[i]; }
  const Indicator& GetIndicator(int i) const { return m_indicators[i]; }
  // The name of a group (its market sub-type's name).
  CString GetGroupName(int nGroup) const;

 private:
  struct Group {
    CString name;
    WORD wType = 0;
    int first = 0, count = 0;                // range of m_securities
    std::vector<int> byCode, byPinyin, byName;  // indexes sorted by their keys
  };
  void AddPrefixRange(const std::vector<int>& order, std::string Security::*field,
                      const std::string& prefix, std::vector<Match>& matches, std::vector<char>& seen, int nMax) const;

  // The commands whose names the market groups give: after every change of the groups.
  void BuildCommands();

  std::vector<Security> m_securities;
  std::vector<Group> m_groups;
  std::vector<Page> m_pages;
  std::vector<Command> m_commands;
  std::vector<Indicator> m_indicators;
};

// A lower-cased copy of a GBK text (ASCII letters only; double-byte characters whole).
std::string KeyWizardKey(LPCSTR pszText, size_t nMax);
