// What the logged-in user may see of the info service: the groups and items of the info tree,
// the windows registered with a right, and the user's grade. The login answers of the quote
// connection empty and refill the one table; the info tree and the info views ask it before
// they show a group, an item or a window. While the table is not restricted the item and
// window questions have fixed answers.
#pragma once

#include "platform/platform.h"

// A right of a group or an item: 0 hides it.
struct InfoRightEntry {
  INT32 m_nRight = 0;
  CString m_strText1;
  CString m_strText2;
};

class CInfoRightsTable {
 public:
  CInfoRightsTable();
  ~CInfoRightsTable();
  CInfoRightsTable(const CInfoRightsTable&) = delete;
  CInfoRightsTable& operator=(const CInfoRightsTable&) = delete;

  int IsRestricted() const { return m_cRestricted; }
  // 1 unless the table is restricted and the window registered; then 1 only for a right of 0.
  int IsWindowUnclaimed(HWND hWnd) const;
  BOOL IsGrade(int grade) const { return grade == m_nGrade; }
  // The group's right; 1 for a group not listed.
  int IsGroupAllowed(LPCSTR name) const;
  // For a listed group of a restricted table the item's right (0 when the item is not
  // listed); 1 in every other case.
  int IsItemAllowed(LPCSTR group, LPCSTR item) const;
  // 1 when the table is not restricted or the name not listed; else 1 for a right of 0.
  int IsItemHidden(LPCSTR name) const;
  // Empties the three maps and the name map; the grade, the restricted byte and the settings
  // stay.
  void Clear();

  // ---- Filled by the login answers ----
  void SetRestricted(signed char restricted) { m_cRestricted = restricted; }
  void SetGrade(int grade) { m_nGrade = grade; }
  void SetItemRight(LPCSTR name, int right, LPCSTR text1 = "", LPCSTR text2 = "");
  void SetGroupRight(LPCSTR name, int right, LPCSTR text1 = "", LPCSTR text2 = "");
  void SetWindowRight(HWND hWnd, int right);
  void SetNameText(LPCSTR name, LPCSTR text) { m_NameMap.SetAt(name, text); }
  BOOL LookupNameText(LPCSTR name, CString& text) const { return m_NameMap.Lookup(name, text); }

  BYTE m_Header[78] = {};
  signed char m_cRestricted = 0;

 private:
  static const InfoRightEntry* Find(const CMapStringToPtr& map, LPCSTR name);
  static void SetRight(CMapStringToPtr& map, LPCSTR name, int right, LPCSTR text1, LPCSTR text2);
  static void FreeEntries(CMapStringToPtr& map);

  CMapStringToPtr m_ItemRights;  // name -> InfoRightEntry*, owned
  CMap<HWND, HWND, INT32, INT32> m_WindowRights;
  CMapStringToPtr m_GroupRights;  // name -> InfoRightEntry*, owned

 public:
  INT32 m_nReserved[3] = {};
  INT32 m_nGrade = 0;
  // Settings of the login answers.
  CString m_strSettingTexts[2];
  INT32 m_nSettings[5] = {1, 1, -1, -1, 1};

 private:
  CMapStringToString m_NameMap;

 public:
  CString m_strLastText;
};

// The process-wide table.
CInfoRightsTable& GetInfoRightsTable();
