/*
 * Runs one two-list dialog under four templates: column groups, ranking menu items, star-field
 * axes and linked units. FillFieldList fills a list for a given mode and keeps the column id, or
 * the unit pointer for linked units, as item data. MoveField carries entries between the lists,
 * and OnOK hands the shown list to the template's save method. A marker at the end of an available
 * field's name tells that it is already shown, so the shown list has to be filled before the
 * available one. The fill methods also serve other dialogs, on controls passed in.
 */
#include "tools/settings/DlgDisplayFields.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chartlib/data/PageFrame.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "formula/evaluation/Expression.h"
#include "grid/ColumnCatalogue.h"
#include "grid/KPGridTable.h"
#include "chartlib/display/DisplayTemplates.h"
#include "tools/common/CommonDialogs.h"
#include "tools/common/DlgIndicatorPick.h"
#include "tools/common/DlgPublicInput.h"
#include "tools/settings/DlgColumnFormat.h"
#include "tools/settings/res/SettingsIds.h"

namespace {

#define TEXT_FIELDS_PROMPT "\xCC\xE1\xCA\xBE"  // 提示
#define TEXT_FIELDS_ERROR "\xB4\xED\xCE\xF3"   // 错误
// StripFieldMarker tests for the same character as a literal, so the two have to change together.
#define TEXT_FIELD_MARKER "*"
// 已超过可设置选项的最大数目，建议您删除一些不常用的选项
#define TEXT_AXIS_LIMIT                                                                            \
  "\xD2\xD1\xB3\xAC\xB9\xFD\xBF\xC9\xC9\xE8\xD6\xC3\xD1\xA1\xCF\xEE\xB5\xC4\xD7\xEE\xB4\xF3\xCA\xFD" \
  "\xC4\xBF\xA3\xAC\xBD\xA8\xD2\xE9\xC4\xFA\xC9\xBE\xB3\xFD\xD2\xBB\xD0\xA9\xB2\xBB\xB3\xA3\xD3\xC3" \
  "\xB5\xC4\xD1\xA1\xCF\xEE"
// 自定义排名项目超过最大数(%i项),超过的将自动删除
#define TEXT_RANKING_LIMIT                                                                         \
  "\xD7\xD4\xB6\xA8\xD2\xE5\xC5\xC5\xC3\xFB\xCF\xEE\xC4\xBF\xB3\xAC\xB9\xFD\xD7\xEE\xB4\xF3\xCA\xFD" \
  "(%i\xCF\xEE),\xB3\xAC\xB9\xFD\xB5\xC4\xBD\xAB\xD7\xD4\xB6\xAF\xC9\xBE\xB3\xFD"
#define TEXT_SYSTEM_GROUP_EMPTY \
  "\xCF\xB5\xCD\xB3\xD7\xD6\xB6\xCE\xB7\xD6\xD7\xE9\xB2\xBB\xD4\xCA\xD0\xED\xCE\xAA\xBF\xD5\xA3\xA1"  // 系统字段分组不允许为空！
#define TEXT_GROUP_SAVE_AS "\xD7\xD6\xB6\xCE\xB7\xD6\xD7\xE9\xC1\xED\xB4\xE6\xCE\xAA..."            // 字段分组另存为...
#define TEXT_GROUP_NAME "\xCA\xE4\xC8\xEB\xD7\xD6\xB6\xCE\xB7\xD6\xD7\xE9\xC3\xFB\xB3\xC6:"         // 输入字段分组名称:
#define TEXT_GROUP_DELETE_ASK "\xC4\xFA\xC8\xB7\xB6\xA8\xC9\xBE\xB3\xFD\xC3\xFC\xC3\xFB\xCE\xAA:"   // 您确定删除命名为:
#define TEXT_GROUP_DELETE_END "\xB5\xC4\xD7\xD6\xB6\xCE\xB7\xD6\xD7\xE9\xC2\xF0\xA3\xBF"            // 的字段分组吗？
#define TEXT_PICK_INDICATOR "\xC7\xEB\xD1\xA1\xD4\xF1\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA"                // 请选择技术指标
#define TEXT_DELETE_COLUMN " \xC4\xFA\xC8\xB7\xB6\xA8\xD2\xAA\xC9\xBE\xB3\xFD\xB8\xC3\xC1\xD0\xC2\xF0\xA3\xBF "  // 您确定要删除该列吗？
#define TEXT_QUOTE_GROUP "\xB9\xC9\xC6\xB1\xD0\xD0\xC7\xE9\xD7\xD6\xB6\xCE"  // 股票行情字段
#define TEXT_CUSTOM_GROUP "\xD7\xD4\xB6\xA8\xD2\xE5"                         // 自定义
#define TEXT_AXIS_X "\xD0\xC7\xBF\xD5\xCD\xBC" "X"                          // 星空图X
#define TEXT_AXIS_Y "\xD0\xC7\xBF\xD5\xCD\xBC" "Y"                          // 星空图Y

const char* const kSystemGroups[] = {"\xB9\xC9\xC6\xB1", "\xC6\xDA\xBB\xF5", "\xB2\xC6\xCE\xF1"};  // 股票 期货 财务
// The groups the star-field axes draw from.
const char* const kAxisGroups[] = {TEXT_QUOTE_GROUP, "\xB9\xC9\xC6\xB1\xC0\xA9\xD5\xB9\xD0\xD0\xC7\xE9",  // 股票扩展行情
                                   "\xB9\xC9\xB1\xBE\xCA\xFD\xBE\xDD",                                  // 股本数据
                                   "\xB2\xC6\xCE\xF1\xCA\xFD\xBE\xDD"};                                 // 财务数据
// Fields an axis cannot show: names, codes, row numbers, markers, directions.
constexpr WORD kAxisSkipped[] = {10047, 10058, 10068, 10073, 10074, 10075, 10125};
// Fields the ranking menu cannot rank by.
constexpr int kRankingSkipped[] = {10047, 10058, 10073, 10075, 10074, 11080, 11081, 10152, 10153, 10125};
// Menu commands run from 27221 up to, but not including, 27280. That makes 59, shared by the rise
// and the fall entries.
constexpr int kFirstRankingCommand = 27221;
constexpr int kRankingCommandEnd = 27280;
// Slot i of an axis is stored under the key first + i: slot 2 is 29192 for X and 29213 for Y.
constexpr int kFirstAxisKey[2] = {29190, 29211};
// Both ends are usable ids, which gives room for 200 custom columns.
constexpr int kFirstCustomColumn = 11324;
constexpr int kLastCustomColumn = 11523;
// The program profile's section of the ranking items.
const char kRankingItemsSection[] = "\xC5\xC5\xC3\xFB\xB2\xCB\xB5\xA5\xCF\xEE\xC4\xBF";  // 排名菜单项目

CString ProgramProfile() {
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->m_pszProfileName ? CString(pApp->m_pszProfileName) : CString();
}

// The index of the item whose name, marker removed, is the text; -1 when none. Names compare
// whole: a field whose name begins another field's name is a field of its own.
int FindFieldByName(CListBox& list, const CString& strName) {
  for (int i = 0; i < list.GetCount(); ++i) {
    CString strItem;
    list.GetText(i, strItem);
    if (StripFieldMarker(strItem) == strName) return i;
  }
  return -1;
}

// Keeps the item's index and data, but not the selection: deleting the selected item clears it, so
// callers that need one set it again.
void ReplaceItemText(CListBox& list, int nIndex, const CString& strText) {
  const DWORD_PTR data = list.GetItemData(nIndex);
  list.DeleteString(UINT(nIndex));
  list.InsertString(nIndex, strText);
  list.SetItemData(nIndex, data);
}

// The data is set at the index AddString reports, not at the end, so it reaches the right item in
// a sorted list too. A negative result is the list box's error code; it is passed on and no data
// is set.
int AppendField(CListBox& list, const CString& strText, DWORD_PTR data) {
  const int nIndex = list.AddString(strText);
  if (nIndex >= 0) list.SetItemData(nIndex, data);
  return nIndex;
}

// An id is free when its key in the custom section of the profile is missing or empty; OnNewCustom
// fills that key to take the id. Returns -1 when the whole range is taken.
int FindFreeCustomColumnId() {
  CWinApp* pApp = AfxGetApp();
  for (int nId = kFirstCustomColumn; nId <= kLastCustomColumn; ++nId) {
    CString strKey;
    strKey.Format("%d", nId);
    if (!pApp || pApp->GetProfileString(TEXT_CUSTOM_GROUP, strKey, "").IsEmpty()) return nId;
  }
  return -1;
}

// The buffer is cleared in full because the record around it is written out byte for byte. At most
// 31 bytes are copied, so the last one stays a terminator and a longer text is cut.
void CopyText32(char (&target)[32], const CString& strText) {
  std::memset(target, 0, sizeof target);
  std::strncpy(target, strText.GetString(), sizeof target - 1);
}

}  // namespace

CString StripFieldMarker(const CString& strText) {
  if (!strText.IsEmpty() && strText[strText.GetLength() - 1] == '*') return strText.Left(strText.GetLength() - 1);
  return strText;
}

// Written by the constructor, so it also changes when a CDlgDisplayFields is made just to fill
// another dialog's lists.
UINT CDlgDisplayFields::s_nLastTemplate = IDD_DISPLAY_FIELDS;

// Shared by the instances of the dialog and built on first use. It is keyed by column id and keeps
// the texts of fields taken off the shown list as well, so a field added again gets its texts
// back.
std::map<int, RankingMenuItem>& CDlgDisplayFields::RankingNameMap() {
  static std::map<int, RankingMenuItem> map;
  return map;
}

IMPLEMENT_DYNAMIC(CDlgDisplayFields, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgDisplayFields, CQevBaseDialog)
  ON_BN_CLICKED(IDC_FIELDS_ADD, OnAdd)
  ON_BN_CLICKED(IDC_FIELDS_ADD_ALL, OnAddAll)
  ON_BN_CLICKED(IDC_FIELDS_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_FIELDS_REMOVE_ALL, OnRemoveAll)
  ON_BN_CLICKED(IDC_FIELDS_UP, OnMoveUp)
  ON_BN_CLICKED(IDC_FIELDS_DOWN, OnMoveDown)
  ON_LBN_SELCHANGE(IDC_FIELDS_SHOWN, OnShownSelChange)
  ON_LBN_SELCHANGE(IDC_FIELDS_AVAILABLE, OnAvailableSelChange)
  ON_CBN_SELCHANGE(IDC_FIELDS_GROUP, OnGroupSelChange)
  ON_CBN_SELCHANGE(IDC_FIELDS_SOURCE_GROUP, OnSourceSelChange)
  ON_BN_CLICKED(IDC_FIELDS_GROUP_SAVE, OnSaveGroup)
  ON_BN_CLICKED(IDC_FIELDS_GROUP_SAVE_AS, OnSaveGroupAs)
  ON_BN_CLICKED(IDC_FIELDS_GROUP_DELETE, OnDeleteGroup)
  ON_BN_CLICKED(IDC_FIELDS_NEW_CUSTOM, OnNewCustom)
  ON_BN_CLICKED(IDC_FIELDS_DELETE_CUSTOM, OnDeleteCustom)
  ON_BN_CLICKED(IDC_FIELDS_PROPERTIES, OnProperties)
  ON_BN_CLICKED(IDC_FIELDS_AXIS_X, OnAxisChange)
  ON_BN_CLICKED(IDC_FIELDS_AXIS_Y, OnAxisChange)
END_MESSAGE_MAP()

CDlgDisplayFields::CDlgDisplayFields(CWnd* pParent, UINT nTemplate)
    : CQevBaseDialog(nTemplate, pParent), m_nTemplate(nTemplate) {
  s_nLastTemplate = nTemplate;
}

CDlgDisplayFields::~CDlgDisplayFields() = default;

void CDlgDisplayFields::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  // The group combo is attached for one template only, and the source combo for all but the linked
  // units. Code that runs under several templates therefore tests GetSafeHwnd before it uses them.
  if (m_nTemplate == IDD_DISPLAY_FIELDS) DDX_ControlEx(pDX, IDC_FIELDS_GROUP, m_GroupCombo);
  if (m_nTemplate != IDD_LINKED_UNITS) DDX_ControlEx(pDX, IDC_FIELDS_SOURCE_GROUP, m_SourceCombo);
  DDX_ControlEx(pDX, IDC_FIELDS_SHOWN, m_Shown);
  DDX_ControlEx(pDX, IDC_FIELDS_AVAILABLE, m_Available);
}

CString CDlgDisplayFields::SourceGroupName() {
  CString strName;
  if (m_SourceCombo.GetSafeHwnd()) m_SourceCombo.GetWindowText(strName);
  return strName;
}

// Adds to what the combo already holds and selects nothing unless a name is given, so callers
// choose a fallback themselves. Excluded names are compared without regard to case.
void CDlgDisplayFields::FillColumnGroupCombo(CComboBox* pCombo, LPCSTR pszSelect, const CStringArray* pExcluded) {
  if (!pCombo) return;
  BuildColumnCatalogue();
  for (const auto& [name, pGroup] : GetColumnCatalogue()) {
    if (!pGroup || pGroup->m_kind == COLUMN_GROUP_INTERNAL) continue;
    // The init-capture gives the lambda its own reference to the name, since C++17 does not allow
    // a structured binding to be captured directly.
    if (m_nTemplate == IDD_STAR_FIELD_AXES &&
        std::none_of(std::begin(kAxisGroups), std::end(kAxisGroups), [&group = name](const char* p) { return group == p; }))
      continue;
    bool bExcluded = false;
    for (INT_PTR i = 0; pExcluded && i < pExcluded->GetSize() && !bExcluded; ++i)
      bExcluded = pExcluded->GetAt(i).CompareNoCase(name.c_str()) == 0;
    if (!bExcluded) pCombo->AddString(name.c_str());
  }
  if (pszSelect && *pszSelect) pCombo->SelectString(-1, pszSelect);
}

// Empties the target, fills it by mode and returns the number of items; an unknown mode leaves it
// empty. The second list changes its role: for a catalogue group it is read to decide which names
// get the marker, for linked units it receives the units already linked.
int CDlgDisplayFields::FillFieldList(int nMode, CListBox* pTarget, LPCSTR pszName, CListBox* pSecond, LPCSTR pszSelect,
                                     void* pOwner) {
  if (!pTarget) return 0;
  const CString strName = pszName ? pszName : "";
  pTarget->ResetContent();
  switch (nMode) {
    // The first string of each entry is the column id. Names come from the current definitions, so
    // a renamed column shows its new name, and an id without a definition is left out.
    case FILL_SAVED_GROUP: {
      TemplateEntries entries;
      LoadDisplayTemplate(strName, TEMPLATE_COLUMN_GROUP, &entries);
      for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        if (entries[i]->GetSize() < 1) continue;
        const WORD wId = WORD(std::atoi(entries[i]->GetAt(0)));
        if (CColumnDef* pDef = CKPGridTable::GetColumnDef(wId)) AppendField(*pTarget, pDef->name, wId);
      }
      FreeTemplateEntries(entries);
      break;
    }
    case FILL_CATALOGUE_GROUP: {
      CColumnGroup* pGroup = FindColumnGroup(strName);
      if (!pGroup) break;
      for (WORD wId : pGroup->m_order) {
        CColumnDef* pDef = CKPGridTable::GetColumnDef(wId);
        if (!pDef) continue;
        if (m_nTemplate == IDD_STAR_FIELD_AXES &&
            std::find(std::begin(kAxisSkipped), std::end(kAxisSkipped), wId) != std::end(kAxisSkipped))
          continue;
        CString strText = pDef->name;
        // The marker is worked out from the second list as it stands now, so that list must
        // already have its final content.
        if (pSecond && FindFieldByName(*pSecond, strText) >= 0) strText += TEXT_FIELD_MARKER;
        AppendField(*pTarget, strText, wId);
      }
      break;
    }
    case FILL_GRID_COLUMNS: {
      auto* pColumns = static_cast<CArray<CGridColumn*, CGridColumn*>*>(pOwner);
      for (INT_PTR i = 0; pColumns && i < pColumns->GetSize(); ++i)
        if (CGridColumn* pColumn = pColumns->GetAt(i)) AppendField(*pTarget, pColumn->title, pColumn->id);
      break;
    }
    case FILL_RANKING_ITEMS: {
      const CString strProfile = ProgramProfile();
      CStringArray keys;
      if (!strProfile.IsEmpty()) ReadIniSectionKeys(kRankingItemsSection, keys, strProfile);
      for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        RankingMenuItem item{};
        // The result has to reach twice the record's size before the record is used; a shorter one
        // means that the entry is skipped.
        if (ReadIniBinary(kRankingItemsSection, keys[i], &item, int(sizeof item), strProfile) < int(2 * sizeof item)) continue;
        // The texts come from a file, so both are terminated here before they are used as strings.
        item.firstText[31] = item.secondText[31] = 0;
        CColumnDef* pDef = CKPGridTable::GetColumnDef(WORD(item.columnId));
        if (!pDef) continue;
        AppendField(*pTarget, pDef->name, DWORD_PTR(item.columnId));
        // emplace does not replace an entry, so texts already held for this column win over those
        // from the profile.
        RankingNameMap().emplace(item.columnId, item);
      }
      break;
    }
    // The page value under the owner's id lists the linked ids. The owner itself and units without
    // a name are passed over and use up no number: with the owner first of three named units, the
    // others become 1 and 2.
    case FILL_LINKED_UNITS: {
      CString strOwner;
      strOwner.Format("%i", m_nOwnerId);
      CStringArray linked;
      if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->ReadPageList(strOwner, linked);
      int nNumber = 0;
      for (const LinkedUnit& unit : m_Units) {
        if (unit.id == m_nOwnerId || unit.name.IsEmpty()) continue;
        CString strText;
        strText.Format("%i\xA1\xA2%s", ++nNumber, unit.name.GetString());  // "%i、%s"
        AppendField(*pTarget, strText, reinterpret_cast<DWORD_PTR>(unit.unit));
        CString strId;
        strId.Format("%i", unit.id);
        bool bLinked = false;
        for (INT_PTR i = 0; i < linked.GetSize() && !bLinked; ++i) bLinked = linked[i].Trim() == strId;
        // Both lists get the very same text, number included, because MoveField pairs their items
        // by text.
        if (bLinked && pSecond) AppendField(*pSecond, strText, reinterpret_cast<DWORD_PTR>(unit.unit));
      }
      break;
    }
    default:
      break;
  }
  // A name that is not found leaves the list without a selection; the first item is chosen only
  // when no name was asked for.
  if (pszSelect && *pszSelect) {
    const int nAt = FindFieldByName(*pTarget, pszSelect);
    if (nAt >= 0) pTarget->SetCurSel(nAt);
  } else if (pTarget->GetCount() > 0) {
    pTarget->SetCurSel(0);
  }
  return pTarget->GetCount();
}

// Adding keeps the item in the available list and marks it; removing deletes it from the shown
// list and takes the mark off. Returns FALSE when nothing is selected, when an axis is full or
// when the list is a different one, which OnAddAll uses to stop.
BOOL CDlgDisplayFields::MoveField(CListBox* pSource) {
  if (pSource == &m_Available) {
    const int nSel = m_Available.GetCurSel();
    if (nSel < 0) return FALSE;
    if (m_nTemplate == IDD_STAR_FIELD_AXES && m_Shown.GetCount() >= kAxisSlots) {
      CommonMessageBox(this, TEXT_AXIS_LIMIT, TEXT_FIELDS_PROMPT, MB_OK | MB_ICONWARNING);
      return FALSE;
    }
    CString strText;
    m_Available.GetText(nSel, strText);
    strText = StripFieldMarker(strText);
    const DWORD_PTR data = m_Available.GetItemData(nSel);
    // The text was stripped first, so a field added twice does not collect a second marker.
    ReplaceItemText(m_Available, nSel, strText + TEXT_FIELD_MARKER);
    // The selection steps to the next item so that repeated adding walks down the list; on the
    // last item it stays.
    m_Available.SetCurSel(nSel + 1 < m_Available.GetCount() ? nSel + 1 : nSel);
    int nAt = FindFieldByName(m_Shown, strText);
    if (nAt < 0) nAt = AppendField(m_Shown, strText, data);
    m_Shown.SetCurSel(nAt);
  } else if (pSource == &m_Shown) {
    const int nSel = m_Shown.GetCurSel();
    if (nSel < 0) return FALSE;
    CString strText;
    m_Shown.GetText(nSel, strText);
    // Must run before the deletion, while m_nLastShown still points at the item whose texts are in
    // the edits.
    if (m_nTemplate == IDD_RANKING_FIELDS) FriendlyNames();  // the texts of the field go with it
    m_Shown.DeleteString(UINT(nSel));
    if (nSel < m_Shown.GetCount()) m_Shown.SetCurSel(nSel);
    else if (nSel > 0) m_Shown.SetCurSel(nSel - 1);
    // The indexes have shifted, so the remembered one is dropped. Otherwise the FriendlyNames call
    // at the end would store the removed field's texts under its neighbour.
    m_nLastShown = -1;
    // The field may belong to another source group than the one listed, and then there is no
    // marker to take off.
    const int nAt = FindFieldByName(m_Available, strText);
    if (nAt >= 0) {
      ReplaceItemText(m_Available, nAt, strText);
      m_Available.SetCurSel(nAt);
    }
  } else {
    return FALSE;
  }
  if (m_nTemplate == IDD_RANKING_FIELDS) FriendlyNames();
  return TRUE;
}

void CDlgDisplayFields::OnAdd() { MoveField(&m_Available); }

void CDlgDisplayFields::OnDragListChosen(CItemDragListBox* pList, LPCSTR lpszText) {
  if (lpszText && *lpszText) return;
  if (pList == &m_Available || pList == &m_Shown) MoveField(pList);
}
void CDlgDisplayFields::OnRemove() { MoveField(&m_Shown); }

// MoveField moves the selection itself, so it is set afresh for each item. The item count stays
// the same during the loop, because adding only rewrites the text.
void CDlgDisplayFields::OnAddAll() {
  const int nPrevious = m_Available.GetCurSel();
  for (int i = 0; i < m_Available.GetCount(); ++i) {
    m_Available.SetCurSel(i);
    if (!MoveField(&m_Available)) break;
  }
  m_Available.SetCurSel(nPrevious);
}

// The selected name is looked up again after the refill. It is stripped first, since the lookup
// compares names without the marker.
void CDlgDisplayFields::RefillAvailable() {
  if (m_nTemplate == IDD_LINKED_UNITS) {
    FillFieldList(FILL_LINKED_UNITS, &m_Available, nullptr, nullptr, nullptr, nullptr);
    return;
  }
  CString strSelected;
  const int nSel = m_Available.GetCurSel();
  if (nSel >= 0) m_Available.GetText(nSel, strSelected);
  FillFieldList(FILL_CATALOGUE_GROUP, &m_Available, SourceGroupName(), &m_Shown, StripFieldMarker(strSelected), nullptr);
}

// For ranking items the first FriendlyNames call stores the texts still in the edits, and the
// second, with nothing selected any more, blanks them.
void CDlgDisplayFields::OnRemoveAll() {
  // A group emptied here leaves its file only when it is saved: Cancel keeps it.
  if (m_nTemplate == IDD_RANKING_FIELDS) FriendlyNames();
  m_Shown.ResetContent();
  m_nLastShown = -1;
  RefillAvailable();
  if (m_nTemplate == IDD_RANKING_FIELDS) FriendlyNames();
}

// Exchanges text and data of two items and leaves the moved one selected. The edits go on showing
// the moved field's texts, so m_nLastShown has to follow it to the new index.
void CDlgDisplayFields::SwapShown(int nFrom, int nTo) {
  if (nFrom < 0 || nTo < 0 || nFrom >= m_Shown.GetCount() || nTo >= m_Shown.GetCount()) return;
  if (m_nTemplate == IDD_RANKING_FIELDS) FriendlyNames();
  CString strFrom, strTo;
  m_Shown.GetText(nFrom, strFrom);
  m_Shown.GetText(nTo, strTo);
  const DWORD_PTR dataFrom = m_Shown.GetItemData(nFrom), dataTo = m_Shown.GetItemData(nTo);
  // ReplaceItemText keeps the data that was at the index, so the other item's data has to be set
  // after it.
  ReplaceItemText(m_Shown, nFrom, strTo);
  m_Shown.SetItemData(nFrom, dataTo);
  ReplaceItemText(m_Shown, nTo, strFrom);
  m_Shown.SetItemData(nTo, dataFrom);
  m_Shown.SetCurSel(nTo);
  m_nLastShown = nTo;
}

void CDlgDisplayFields::OnMoveUp() {
  const int nSel = m_Shown.GetCurSel();
  if (nSel > 0) SwapShown(nSel, nSel - 1);
}

void CDlgDisplayFields::OnMoveDown() {
  const int nSel = m_Shown.GetCurSel();
  if (nSel >= 0 && nSel + 1 < m_Shown.GetCount()) SwapShown(nSel, nSel + 1);
}

void CDlgDisplayFields::OnShownSelChange() {
  if (m_nTemplate == IDD_RANKING_FIELDS) FriendlyNames();
}

void CDlgDisplayFields::OnAvailableSelChange() { UpdateCustomButtons(); }

// First stores the two edits under the field at m_nLastShown, then loads the texts of the current
// selection and remembers that index. When the selection goes from 2 to 5, the edits are saved for
// item 2 and filled from item 5. An index that is negative or past the end stores nothing, so code
// that changes the list either calls this first or resets the index.
void CDlgDisplayFields::FriendlyNames() {
  if (m_nTemplate != IDD_RANKING_FIELDS) return;
  auto& map = RankingNameMap();
  if (m_nLastShown >= 0 && m_nLastShown < m_Shown.GetCount()) {
    const int nId = int(m_Shown.GetItemData(m_nLastShown));
    RankingMenuItem& item = map.try_emplace(nId, RankingMenuItem{}).first->second;
    item.columnId = nId;
    CString strRise, strFall;
    GetDlgItemText(IDC_FIELDS_RISE_TEXT, strRise);
    GetDlgItemText(IDC_FIELDS_FALL_TEXT, strFall);
    CopyText32(item.firstText, strRise);
    CopyText32(item.secondText, strFall);
  }
  SetDlgItemText(IDC_FIELDS_RISE_TEXT, "");
  SetDlgItemText(IDC_FIELDS_FALL_TEXT, "");
  m_nLastShown = m_Shown.GetCurSel();
  if (m_nLastShown < 0) return;
  const int nId = int(m_Shown.GetItemData(m_nLastShown));
  RankingMenuItem& item = map.try_emplace(nId, RankingMenuItem{}).first->second;
  item.columnId = nId;
  SetDlgItemText(IDC_FIELDS_RISE_TEXT, item.firstText);
  SetDlgItemText(IDC_FIELDS_FALL_TEXT, item.secondText);
}

// An empty name asks about the group selected in the combo; with nothing selected the answer is
// no. The names must match exactly.
BOOL CDlgDisplayFields::IsSystemGroup(LPCSTR pszName) {
  CString strName = pszName ? pszName : "";
  if (strName.IsEmpty() && m_GroupCombo.GetSafeHwnd()) {
    const int nSel = m_GroupCombo.GetCurSel();
    if (nSel >= 0) m_GroupCombo.GetLBText(nSel, strName);
  }
  return std::any_of(std::begin(kSystemGroups), std::end(kSystemGroups), [&](const char* p) { return strName == p; });
}

void CDlgDisplayFields::UpdateGroupButtons() {
  const bool bSelected = m_GroupCombo.GetSafeHwnd() && m_GroupCombo.GetCurSel() >= 0;
  if (CWnd* pDelete = GetDlgItem(IDC_FIELDS_GROUP_DELETE)) pDelete->EnableWindow(bSelected && !IsSystemGroup(""));
  if (CWnd* pSave = GetDlgItem(IDC_FIELDS_GROUP_SAVE)) pSave->EnableWindow(bSelected);
}

void CDlgDisplayFields::UpdateCustomButtons() {
  if (m_nTemplate != IDD_DISPLAY_FIELDS) return;
  const bool bCustom = m_SourceCombo.GetSafeHwnd() && SourceGroupName() == TEXT_CUSTOM_GROUP;
  if (CWnd* pNew = GetDlgItem(IDC_FIELDS_NEW_CUSTOM)) pNew->EnableWindow(bCustom);
  if (CWnd* pDelete = GetDlgItem(IDC_FIELDS_DELETE_CUSTOM))
    pDelete->EnableWindow(bCustom && m_Available.GetCurSel() >= 0);
}

// The shown list comes first because RefillAvailable sets its markers by it.
void CDlgDisplayFields::ReloadGroup() {
  CString strGroup;
  const int nSel = m_GroupCombo.GetCurSel();
  if (nSel >= 0) m_GroupCombo.GetLBText(nSel, strGroup);
  FillFieldList(FILL_SAVED_GROUP, &m_Shown, strGroup, nullptr, nullptr, nullptr);
  RefillAvailable();
  UpdateGroupButtons();
  UpdateCustomButtons();
}

void CDlgDisplayFields::OnGroupSelChange() { ReloadGroup(); }

void CDlgDisplayFields::OnSourceSelChange() {
  FillFieldList(FILL_CATALOGUE_GROUP, &m_Available, SourceGroupName(), &m_Shown, nullptr, nullptr);
  UpdateCustomButtons();
}

// Gives up without a message when there is no name, or when a system group would become empty.
// OnOK checks the latter itself so that it can tell the user.
void CDlgDisplayFields::SaveGroup() {
  CString strName;
  m_GroupCombo.GetWindowText(strName);
  if (strName.IsEmpty()) return;
  if (IsSystemGroup(strName) && m_Shown.GetCount() == 0) return;
  SaveDisplayTemplate(strName, &m_Shown, TEMPLATE_COLUMN_GROUP);
}

void CDlgDisplayFields::OnSaveGroup() { SaveGroup(); }

// Puts the list into the order used for a new group: marker or row number, code, name, then the
// rest as they were. Ids 20001, 10047, 10075, 10058 become 10075, 10058, 10047, 20001. If both
// code and name are missing they are added; if one is there, it is just moved forward. An empty
// list counts as ready.
BOOL CDlgDisplayFields::PrepareGroupForSave() {
  const int nCount = m_Shown.GetCount();
  if (nCount == 0) return TRUE;
  struct Field {
    CString text;
    DWORD_PTR id;
  };
  std::vector<Field> fields;
  for (int i = 0; i < nCount; ++i) {
    Field f;
    m_Shown.GetText(i, f.text);
    f.id = m_Shown.GetItemData(i);
    fields.push_back(f);
  }
  // Moves the first field with the id to the output and does nothing when there is none. What
  // stays in fields keeps its order and is appended at the end.
  auto take = [&](DWORD_PTR id, std::vector<Field>& out) {
    auto it = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.id == id; });
    if (it == fields.end()) return;
    out.push_back(*it);
    fields.erase(it);
  };
  std::vector<Field> ordered;
  // The row-number or marker column, whichever comes later, leads.
  int nLead = -1;
  for (int i = 0; i < int(fields.size()); ++i)
    if (fields[size_t(i)].id == 10073 || fields[size_t(i)].id == 10075) nLead = i;
  if (nLead >= 0) take(fields[size_t(nLead)].id, ordered);
  const bool bCode = std::any_of(fields.begin(), fields.end(), [](const Field& f) { return f.id == 10058; });
  const bool bName = std::any_of(fields.begin(), fields.end(), [](const Field& f) { return f.id == 10047; });
  if (!bCode && !bName) {
    CColumnGroup* pGroup = FindColumnGroup(TEXT_QUOTE_GROUP);
    CColumnDef* pCode = pGroup ? pGroup->Lookup(10058) : nullptr;
    CColumnDef* pName = pGroup ? pGroup->Lookup(10047) : nullptr;
    // Nothing has been written back yet, so on failure the shown list keeps its old content.
    if (!pCode || !pName) return FALSE;
    ordered.push_back({pCode->name, 10058});
    ordered.push_back({pName->name, 10047});
  } else {
    take(10058, ordered);
    take(10047, ordered);
  }
  ordered.insert(ordered.end(), fields.begin(), fields.end());
  m_Shown.ResetContent();
  for (const Field& f : ordered) AppendField(m_Shown, f.text, f.id);
  return TRUE;
}

// The list is rearranged before the name is asked for, so the new order stays on show even if the
// prompt is left empty.
void CDlgDisplayFields::OnSaveGroupAs() {
  if (!PrepareGroupForSave()) return;
  CString strName = PromptForText(TEXT_GROUP_SAVE_AS, TEXT_GROUP_NAME, nullptr);
  if (strName.IsEmpty()) return;
  int nAt = -1;
  // A name that differs only in case selects the existing group, and the text read back from the
  // combo makes the save use that group's spelling.
  for (int i = 0; i < m_GroupCombo.GetCount() && nAt < 0; ++i) {
    CString strItem;
    m_GroupCombo.GetLBText(i, strItem);
    if (strItem.CompareNoCase(strName) == 0) nAt = i;
  }
  if (nAt < 0) nAt = m_GroupCombo.AddString(strName);
  m_GroupCombo.SetCurSel(nAt);
  m_GroupCombo.GetLBText(nAt, strName);
  SaveDisplayTemplate(strName, &m_Shown, TEMPLATE_COLUMN_GROUP);
  ReloadGroup();
}

void CDlgDisplayFields::OnDeleteGroup() {
  const int nSel = m_GroupCombo.GetCurSel();
  if (nSel < 0) return;
  CString strName;
  // The name has to be read before the entry is deleted, as it is still needed for the question
  // and for the template.
  m_GroupCombo.GetLBText(nSel, strName);
  if (IsSystemGroup(strName)) return;
  CString strAsk = CString(TEXT_GROUP_DELETE_ASK) + "\"" + strName + "\"" + TEXT_GROUP_DELETE_END;
  if (CommonMessageBox(this, strAsk, TEXT_FIELDS_PROMPT, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_GroupCombo.DeleteString(UINT(nSel));
  // Selects the group before the deleted one, or the new first one when the first was deleted, so
  // that ReloadGroup has something to show.
  m_GroupCombo.SetCurSel(nSel > 0 ? nSel - 1 : 0);
  SaveDisplayTemplate(strName, nullptr, TEMPLATE_COLUMN_GROUP);
  ReloadGroup();
}

void CDlgDisplayFields::OnNewCustom() {
  CDlgIndicatorPick chooser(this, TEXT_PICK_INDICATOR);
  if (chooser.DoModal() != IDOK || !chooser.m_pChosen) return;
  const CString strName = chooser.m_pChosen->GetName();
  const int nId = FindFreeCustomColumnId();
  CColumnGroup* pGroup = FindColumnGroup(TEXT_CUSTOM_GROUP);
  // The checks are finished before the definition is created, so leaving here has nothing to undo.
  if (nId < 0 || !pGroup || strName.IsEmpty()) return;
  // A new column keeps its format undefined until the user sets it; its width fits its name.
  auto* pDef = new CColumnDef(WORD(nId), 0x1000075, -1, -1, -1, -1, 2 * strName.GetLength());
  pDef->name = strName;
  pGroup->RemoveColumnDef(WORD(nId));
  pGroup->StoreColumnDef(WORD(nId), pDef);
  WriteColumnProperty(WORD(nId), pDef);
  // The profile key marks the id as taken.
  if (CWinApp* pApp = AfxGetApp()) {
    CString strKey, strLine;
    strKey.Format("%d", nId);
    strLine.Format("%s;%i;%i;%i;%i;%i;%i", pDef->name.GetString(), int(pDef->format), int(pDef->align), pDef->altFormat,
                   pDef->altAlign, pDef->digits, int(pDef->width));
    pApp->WriteProfileString(TEXT_CUSTOM_GROUP, strKey, strLine);
  }
  // Refilled from the custom group with the new column selected, so that it can be added or edited
  // straight away.
  FillFieldList(FILL_CATALOGUE_GROUP, &m_Available, TEXT_CUSTOM_GROUP, &m_Shown, strName, nullptr);
  UpdateCustomButtons();
}

void CDlgDisplayFields::OnDeleteCustom() {
  const int nSel = m_Available.GetCurSel();
  if (nSel < 0) return;
  if (CommonMessageBox(this, TEXT_DELETE_COLUMN, TEXT_FIELDS_PROMPT, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  DeleteColumnProperty(WORD(m_Available.GetItemData(nSel)));
  m_Available.DeleteString(UINT(nSel));
  UpdateCustomButtons();
}

// Opens the format dialog on the same group and field. It can rename columns, so after OK the
// lists are read again; the shown one comes from the saved group.
void CDlgDisplayFields::OnProperties() {
  const int nSel = m_Available.GetCurSel();
  if (nSel < 0) return;
  CString strField;
  m_Available.GetText(nSel, strField);
  CDlgColumnFormat dialog(this);
  dialog.m_strGroup = SourceGroupName();
  dialog.m_strField = StripFieldMarker(strField);
  if (dialog.DoModal() != IDOK) return;
  RefillAvailable();
  if (m_nTemplate == IDD_DISPLAY_FIELDS) {
    CString strGroup;
    if (m_GroupCombo.GetCurSel() >= 0) m_GroupCombo.GetLBText(m_GroupCombo.GetCurSel(), strGroup);
    FillFieldList(FILL_SAVED_GROUP, &m_Shown, strGroup, nullptr, nullptr, nullptr);
  }
}

// ---- Star-field axes ----

void CDlgDisplayFields::SwitchAxis() {
  const bool bY = IsDlgButtonChecked(IDC_FIELDS_AXIS_Y) == BST_CHECKED;
  if (!bY && IsDlgButtonChecked(IDC_FIELDS_AXIS_X) != BST_CHECKED) CheckDlgButton(IDC_FIELDS_AXIS_X, BST_CHECKED);
  // At -1 no axis is on show yet, so both are read from the profile and the list is not stored.
  // Later calls first copy the list into the slots of the axis being left, or its changes would be
  // lost with the list.
  if (m_nAxis == -1) {
    const CString strProfile = ProgramProfile();
    for (int a = 0; a < 2; ++a) {
      int* pSlots = a ? m_YAxis : m_XAxis;
      for (int i = 0; i < kAxisSlots; ++i) {
        CString strKey;
        strKey.Format("%i", kFirstAxisKey[a] + i);
        pSlots[i] = ReadIniIntDefault(a ? TEXT_AXIS_Y : TEXT_AXIS_X, strKey, 0, strProfile);
      }
    }
  } else {
    int* pSlots = (m_nAxis == 1) ? m_YAxis : m_XAxis;
    // Clearing first removes entries beyond the end of a list that has become shorter.
    std::fill(pSlots, pSlots + kAxisSlots, 0);
    for (int i = 0; i < m_Shown.GetCount() && i < kAxisSlots; ++i) pSlots[i] = int(m_Shown.GetItemData(i));
  }
  m_nAxis = bY ? 1 : 0;
  m_Shown.ResetContent();
  const int* pSlots = bY ? m_YAxis : m_XAxis;
  // Slot value 0 means empty. Gaps close up here: slots 5, 0, 7 show as two items and are stored
  // again as 5, 7, 0.
  for (int i = 0; i < kAxisSlots; ++i)
    if (pSlots[i] != 0)
      if (CColumnDef* pDef = CKPGridTable::GetColumnDef(WORD(pSlots[i]))) AppendField(m_Shown, pDef->name, DWORD_PTR(pSlots[i]));
  RefillAvailable();
}

void CDlgDisplayFields::OnAxisChange() { SwitchAxis(); }

// The slot arrays are up to date only for the axis that is not on show, so the list is copied into
// the other one before both are written.
void CDlgDisplayFields::SaveAxes() {
  const int nShown = m_nAxis;
  m_nAxis = -2;
  int* pSlots = (nShown == 1) ? m_YAxis : m_XAxis;
  std::fill(pSlots, pSlots + kAxisSlots, 0);
  for (int i = 0; i < m_Shown.GetCount() && i < kAxisSlots; ++i) pSlots[i] = int(m_Shown.GetItemData(i));
  const CString strProfile = ProgramProfile();
  for (int a = 0; a < 2; ++a) {
    const int* pAxis = a ? m_YAxis : m_XAxis;
    for (int i = 0; i < kAxisSlots; ++i) {
      CString strKey;
      strKey.Format("%i", kFirstAxisKey[a] + i);
      // The key of an empty slot is removed, so that a field stored there earlier does not come
      // back when the axes are next read.
      if (pAxis[i] != 0) WriteIniInt(a ? TEXT_AXIS_Y : TEXT_AXIS_X, strKey, pAxis[i], strProfile);
      else WritePrivateProfileString(a ? TEXT_AXIS_Y : TEXT_AXIS_X, strKey, nullptr, strProfile);
    }
  }
}

// ---- Ranking items ----

void CDlgDisplayFields::SaveRankingItems() {
  const CString strProfile = ProgramProfile();
  // Passing no key removes the whole section, so fields taken off the list leave no record behind
  // and the new keys are written in list order.
  WritePrivateProfileString(kRankingItemsSection, nullptr, nullptr, strProfile);
  FriendlyNames();
  // Runs backwards because a deletion shifts the items after it. It has to follow FriendlyNames,
  // which still uses an index into the unshortened list.
  for (int i = m_Shown.GetCount() - 1; i >= 0; --i)
    if (std::find(std::begin(kRankingSkipped), std::end(kRankingSkipped), int(m_Shown.GetItemData(i))) !=
        std::end(kRankingSkipped))
      m_Shown.DeleteString(UINT(i));
  if (m_Shown.GetCount() > kMaxRankingItems) {
    CString strText;
    strText.Format(TEXT_RANKING_LIMIT, int(kMaxRankingItems));
    CommonMessageBox(this, strText, "", MB_OK);
  }
  auto& map = RankingNameMap();
  int nCommand = kFirstRankingCommand;
  // A field with both texts takes two commands: the first gets 27221 and 27222, and the next field
  // starts at 27223. A field without texts gets one command and the column's name as its text.
  for (int nPos = 0; nCommand < kRankingCommandEnd && nPos < m_Shown.GetCount(); ++nPos, ++nCommand) {
    const int nId = int(m_Shown.GetItemData(nPos));
    CColumnDef* pDef = CKPGridTable::GetColumnDef(WORD(nId));
    if (!pDef) continue;
    RankingMenuItem record{};
    auto it = map.find(nId);
    if (it != map.end()) record = it->second;
    record.columnId = nId;
    // The copied record may hold the numbers of an earlier save. Both are cleared, so a command
    // left at 0 means that the field has no such entry.
    record.firstCommand = record.secondCommand = 0;
    const bool bRise = record.firstText[0] != 0, bFall = record.secondText[0] != 0;
    if (bRise || bFall) {
      // At 27279 with both texts, the first takes 27279 and the counter reaches 27280, so the
      // second text is cleared instead of getting a command.
      if (bRise) record.firstCommand = nCommand++;
      // Every command stays inside the ranking menu's range, the second of a pair too.
      if (bFall && nCommand < kRankingCommandEnd) record.secondCommand = nCommand;
      else if (bFall) record.secondText[0] = 0;
    } else {
      CopyText32(record.firstText, pDef->name);
      record.firstCommand = nCommand;
    }
    CString strKey;
    strKey.Format("%i", nId);
    WriteIniBinary(kRankingItemsSection, strKey, &record, int(sizeof record), strProfile);
  }
  // The next ranking dialog then starts from the records in the profile.
  map.clear();
}

// ---- Linked units ----

void CDlgDisplayFields::SaveLinkedUnits() {
  CString strValue;
  for (int i = 0; i < m_Shown.GetCount(); ++i) {
    const auto* pUnit = reinterpret_cast<void*>(m_Shown.GetItemData(i));
    for (const LinkedUnit& unit : m_Units)
      if (unit.unit == pUnit) strValue.AppendFormat("%i,", unit.id);
  }
  CString strOwner;
  strOwner.Format("%i", m_nOwnerId);
  if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->WritePageValue(strOwner, strValue);
}

// ---- Start and end ----

BOOL CDlgDisplayFields::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  BuildColumnCatalogue();
  // The source combo needs its selection before the switch, because the refills below take the
  // group's name from it.
  if (m_nTemplate != IDD_LINKED_UNITS) {
    FillColumnGroupCombo(&m_SourceCombo, nullptr, nullptr);
    if (m_SourceCombo.SelectString(-1, TEXT_QUOTE_GROUP) < 0) m_SourceCombo.SetCurSel(0);
  }
  switch (m_nTemplate) {
    case IDD_DISPLAY_FIELDS: {
      CStringArray names;
      GetTemplateNames(names, TEMPLATE_COLUMN_GROUP);
      for (INT_PTR i = 0; i < names.GetSize(); ++i) m_GroupCombo.AddString(names[i]);
      // A start group that is missing or unknown falls back to the first saved one.
      if (m_strGroup.IsEmpty() || m_GroupCombo.SelectString(-1, m_strGroup) < 0) m_GroupCombo.SetCurSel(0);
      ReloadGroup();
      break;
    }
    case IDD_RANKING_FIELDS:
      // The order matters: the shown items decide the markers of the available ones, and
      // FriendlyNames needs the selection made here to load its texts.
      FillFieldList(FILL_RANKING_ITEMS, &m_Shown, nullptr, nullptr, nullptr, nullptr);
      RefillAvailable();
      FriendlyNames();
      break;
    case IDD_STAR_FIELD_AXES:
      SwitchAxis();
      break;
    case IDD_LINKED_UNITS: {
      CString strCaption, strTitle;
      GetWindowText(strCaption);
      // The template's caption serves as the format string into which the owner's name is put.
      strTitle.Format(strCaption, m_strOwnerName.GetString());
      SetWindowText(strTitle);
      m_Shown.ResetContent();
      // One call fills both lists. It empties only its target, hence the reset of the shown list
      // before it.
      FillFieldList(FILL_LINKED_UNITS, &m_Available, nullptr, &m_Shown, nullptr, nullptr);
      break;
    }
    default:
      break;
  }
  return TRUE;
}

// The save methods read the list boxes, so they run before the base class closes the dialog. A
// system group left without fields is refused here, and the dialog stays open.
void CDlgDisplayFields::OnOK() {
  switch (m_nTemplate) {
    case IDD_DISPLAY_FIELDS:
      if (IsSystemGroup("") && m_Shown.GetCount() == 0) {
        CommonMessageBox(this, TEXT_SYSTEM_GROUP_EMPTY, TEXT_FIELDS_ERROR, MB_OK | MB_ICONWARNING);
        return;
      }
      SaveGroup();
      break;
    case IDD_RANKING_FIELDS:
      SaveRankingItems();
      break;
    case IDD_STAR_FIELD_AXES:
      SaveAxes();
      break;
    case IDD_LINKED_UNITS:
      SaveLinkedUnits();
      break;
    default:
      break;
  }
  CQevBaseDialog::OnOK();
}
