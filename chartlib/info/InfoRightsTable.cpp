/*
 * Answers rights questions from maps keyed by name or window, and holds the small accessors of the
 * user record. SetRight owns the heap entries that Find looks up, and Clear deletes them, so a
 * pointer from Find must not be kept across a Clear.
 */
#include "chartlib/info/InfoRightsTable.h"
#include "chartlib/info/InfoUserRecord.h"

namespace {
// Built before the program starts, destroyed at exit.
CInfoRightsTable g_infoRights;
}  // namespace

CInfoRightsTable& GetInfoRightsTable() { return g_infoRights; }

CInfoRightsTable::CInfoRightsTable() = default;

CInfoRightsTable::~CInfoRightsTable() { Clear(); }

// A null name and an unlisted name both give null, so callers treat them alike.
const InfoRightEntry* CInfoRightsTable::Find(const CMapStringToPtr& map, LPCSTR name) {
  void* entry = nullptr;
  return name && map.Lookup(name, entry) ? static_cast<const InfoRightEntry*>(entry) : nullptr;
}

void CInfoRightsTable::SetRight(CMapStringToPtr& map, LPCSTR name, int right, LPCSTR text1, LPCSTR text2) {
  if (!name) return;
  void* found = nullptr;
  // A listed name keeps its entry and is overwritten in place; a second allocation would leak the
  // first.
  auto* entry = map.Lookup(name, found) ? static_cast<InfoRightEntry*>(found) : new InfoRightEntry;
  entry->m_nRight = right;
  entry->m_strText1 = text1 ? text1 : "";
  entry->m_strText2 = text2 ? text2 : "";
  map.SetAt(name, entry);
}

void CInfoRightsTable::FreeEntries(CMapStringToPtr& map) {
  POSITION pos = map.GetStartPosition();
  while (pos) {
    CString name;
    void* entry = nullptr;
    // GetNextAssoc moves pos on before the entry is deleted; RemoveAll then drops the pointers,
    // which it would not free itself.
    map.GetNextAssoc(pos, name, entry);
    delete static_cast<InfoRightEntry*>(entry);
  }
  map.RemoveAll();
}

int CInfoRightsTable::IsWindowUnclaimed(HWND hWnd) const {
  INT32 right = 0;
  if (!m_cRestricted || !m_WindowRights.Lookup(hWnd, right)) return 1;
  // A registered window with right 0 gives 1, with right 1 gives 0.
  return right == 0 ? 1 : 0;
}

// Unlike the item and window questions this one ignores the restricted byte, so a listed group's
// right counts even in an unrestricted table.
int CInfoRightsTable::IsGroupAllowed(LPCSTR name) const {
  const InfoRightEntry* entry = Find(m_GroupRights, name);
  return entry ? entry->m_nRight : 1;
}

int CInfoRightsTable::IsItemAllowed(LPCSTR group, LPCSTR item) const {
  if (!m_cRestricted || !Find(m_GroupRights, group)) return 1;
  const InfoRightEntry* entry = Find(m_ItemRights, item);
  // In a restricted table an unlisted item gives 0 under a listed group, but 1 under an unlisted
  // one.
  return entry ? entry->m_nRight : 0;
}

int CInfoRightsTable::IsItemHidden(LPCSTR name) const {
  const InfoRightEntry* entry = m_cRestricted ? Find(m_ItemRights, name) : nullptr;
  if (!entry) return 1;
  return entry->m_nRight == 0 ? 1 : 0;
}

void CInfoRightsTable::Clear() {
  FreeEntries(m_ItemRights);
  FreeEntries(m_GroupRights);
  m_NameMap.RemoveAll();
  m_WindowRights.RemoveAll();
}

void CInfoRightsTable::SetItemRight(LPCSTR name, int right, LPCSTR text1, LPCSTR text2) {
  SetRight(m_ItemRights, name, right, text1, text2);
}

void CInfoRightsTable::SetGroupRight(LPCSTR name, int right, LPCSTR text1, LPCSTR text2) {
  SetRight(m_GroupRights, name, right, text1, text2);
}

void CInfoRightsTable::SetWindowRight(HWND hWnd, int right) { m_WindowRights.SetAt(hWnd, right); }

// ---- The info user record ----

BOOL InfoUserRecord::HasColumnRight(INT32 nId) const {
  if (!m_cRightsSwitch) return FALSE;
  const auto it = m_ColumnRights.find(nId);
  return it != m_ColumnRights.end() && it->second != 0;
}

CString InfoUserRecord::GetTopGradeLine() const {
  const int nEnd = m_strGradeText.Find("\r\n");
  // "A\r\nB" gives "A"; a text that starts with the line end gives an empty string.
  return nEnd < 0 ? m_strGradeText : m_strGradeText.Left(nEnd);
}

InfoUserRecord& GetInfoUserRecord() {
  static InfoUserRecord record;
  return record;
}

INT32& InfoCurrentDepartment() {
  static INT32 n = 0;
  return n;
}

INT32& InfoCurrentGrade() {
  static INT32 n = 0;
  return n;
}
