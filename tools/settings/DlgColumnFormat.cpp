/*
 * Edits the catalogue definitions of report columns through one list, where an item's data is the
 * column id. ShowColumn unpacks a definition's flag words into the dialog's members and controls;
 * SaveColumn reads the controls back and lets SaveOne pack them into the definition and write it
 * out. In all-fields mode the controls start at values that mean no choice, and one save runs over
 * the whole list. Otherwise a save works on the item selected at that moment, so it has to come
 * before the list is refilled.
 */
#include "tools/settings/DlgColumnFormat.h"

#include <cstdlib>
#include <cstring>

#include "chartlib/display/PublicData.h"
#include "grid/ColumnCatalogue.h"
#include "tools/settings/DlgDisplayFields.h"
#include "tools/settings/SettingsServices.h"
#include "tools/settings/res/SettingsIds.h"

namespace {

// The position in this table is the type combo's index. The last three entries share 0x8000000,
// and 0x2000000 or 0x4000000 tells the first two of them apart, so a lookup has to test those bits
// before settling on plain 0x8000000.
constexpr DWORD kTypeBits[8] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0xA000000, 0xC000000, 0x8000000};
// Covers the bits used in kTypeBits. SaveOne clears the whole mask before it sets a type: going
// from 0xA000000 to 0x8000000 without that would leave 0x2000000 set, and the column would read
// back as index 5.
constexpr DWORD kTypeMask = 0x1F0000 | 0xE000000;
// Entries 4 and 5 are pairs: 0x600 is 0x200 with 0x400, and 0xC00 is 0x400 with 0x800. Apart from
// 0x100, one set bit does not settle the index until the others are known to be clear.
constexpr DWORD kDecorationBits[6] = {0x100, 0x200, 0x400, 0x800, 0x600, 0xC00};
constexpr DWORD kDecorationMask = 0xF00;
constexpr DWORD kSameColour = 0x1000;
constexpr DWORD kFixedColumn = 0x200000;
constexpr DWORD kBestFit = 0x400000;
constexpr DWORD kAbsoluteSort = 0x800000;

const char* const kTypeNames[8] = {
    "\xA3\xB1\xA1\xA2\xD7\xD6\xB7\xFB\xD0\xCD",              // １、字符型
    "\xA3\xB2\xA1\xA2\xCA\xFD\xD7\xD6\xBB\xF2\xD5\xFB\xD0\xCD",  // ２、数字或整型
    "\xA3\xB3\xA1\xA2\xB8\xA1\xB5\xE3\xD0\xCD",              // ３、浮点型
    "\xA3\xB4\xA1\xA2\xC8\xD5\xC6\xDA\xD0\xCD",              // ４、日期型
    "\xA3\xB5\xA1\xA2\xB1\xB8\xD7\xA2\xD0\xCD",              // ５、备注型
    "\xA3\xB6\xA1\xA2\xBA\xE1\xCF\xF2\xBB\xE6\xCD\xBC",      // ６、横向绘图
    "\xA3\xB7\xA1\xA2\xD7\xDD\xCF\xF2\xBB\xE6\xCD\xBC",      // ７、纵向绘图
    "\xA3\xB8\xA1\xA2\xCD\xBC\xCE\xC4\xBD\xE1\xBA\xCF",      // ８、图文结合
};
const char* const kDecorationNames[6] = {
    "\xA3\xB1\xA1\xA2\xD7\xD4\xB6\xAF",                                                  // １、自动
    "\xA3\xB2\xA1\xA2\xC9\xCF\xCF\xC2\xBC\xFD\xCD\xB7",                                  // ２、上下箭头
    "\xA3\xB3\xA1\xA2\xCF\xC2\xBB\xAE\xCF\xDF\xA3\xA8\xD0\xA1\xCA\xFD\xB1\xED\xB4\xEF\xB7\xA8\xA3\xA9",  // ３、下划线（小数表达法）
    "\xA3\xB4\xA1\xA2\xA3\xAB\xA3\xAD\xB7\xFB\xBA\xC5",                                  // ４、＋－符号
    "\xA3\xB5\xA1\xA2\xC9\xCF\xCF\xC2\xBC\xFD\xCD\xB7\xBA\xCD\xCF\xC2\xBB\xAE\xCF\xDF\xA3\xA8\xD0\xA1\xCA\xFD\xA3\xA9\xD7\xE9\xBA\xCF",  // ５、上下箭头和下划线（小数）组合
    "\xA3\xB6\xA1\xA2\xA3\xAB\xA3\xAD\xB7\xFB\xBA\xC5\xBA\xCD\xCF\xC2\xBB\xAE\xCF\xDF\xA3\xA8\xD0\xA1\xCA\xFD\xA3\xA9\xD7\xE9\xBA\xCF",  // ６、＋－符号和下划线（小数）组合
};
#define TEXT_AUTO_COLOUR "\xD7\xD4\xB6\xAF"  // 自动
#define TEXT_SAVE "\xB1\xA3\xB4\xE6"         // 保存
#define TEXT_OK "\xC8\xB7\xB6\xA8"           // 确定
#define TEXT_CLOSE "\xB9\xD8\xB1\xD5"        // 关闭
#define TEXT_CANCEL "\xC8\xA1\xCF\xFB"       // 取消

// Reverse of kTypeBits. 0xA000000 meets 0x2000000 in the loop and gives 5; 0xC000000 meets none of
// the six and gives 6 through 0x4000000; 0x8000000 falls through to 7, as does a word with no type
// bit.
int TypeIndexOf(DWORD dwFlags) {
  constexpr DWORD kFirst[6] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x2000000};
  for (int i = 0; i < 6; ++i)
    if (dwFlags & kFirst[i]) return i;
  return (dwFlags & 0x4000000) ? 6 : 7;
}

// Reverse of kDecorationBits. 0x600 fails the 0x200 test because 0x400 is set, and the 0x400 test
// because 0x200 is set, then matches the pair and gives 4. 0xC00 ends at 5, and so does a word
// with no decoration bit.
int DecorationIndexOf(DWORD f) {
  if (f & 0x100) return 0;
  if ((f & 0x200) && !(f & 0xC00)) return 1;
  if ((f & 0x400) && !(f & 0xA00)) return 2;
  if ((f & 0x800) && !(f & 0x600)) return 3;
  if ((f & 0x600) == 0x600 && !(f & 0x800)) return 4;
  return 5;
}

// Radio choice 1 centre, 2 right, anything else left. In all-fields mode a left or missing
// choice leaves a column's alignment as it is.
DWORD ApplyAlignment(DWORD dwWord, int nChoice, bool bAllFields) {
  // Centre and right are separate bits, 1 and 2, as in DT_CENTER and DT_RIGHT, so setting one has
  // to clear the other: a word of 2 with choice 1 becomes 1.
  if (nChoice == 1) return (dwWord & ~DWORD(2)) | 1;
  if (nChoice == 2) return (dwWord & ~DWORD(1)) | 2;
  if (bAllFields && (dwWord & 3)) return dwWord;
  return dwWord & ~DWORD(3);
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgColumnFormat, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgColumnFormat, CQevBaseDialog)
  ON_LBN_SELCHANGE(IDC_FIELDS_AVAILABLE, OnFieldSelChange)
  ON_LBN_SELCANCEL(IDC_FIELDS_AVAILABLE, OnFieldSelCancel)
  ON_EN_CHANGE(IDC_COLFMT_TITLE, OnTitleChange)
  ON_CBN_SELCHANGE(IDC_COLFMT_TYPE, OnTypeChange)
  ON_CBN_SELCHANGE(IDC_FIELDS_SOURCE_GROUP, OnGroupChange)
  ON_BN_CLICKED(IDC_COLFMT_ALL_FIELDS, OnAllFields)
END_MESSAGE_MAP()

CDlgColumnFormat::CDlgColumnFormat(CWnd* pParent) : CQevBaseDialog(IDD_COLUMN_FORMAT, pParent) {
  m_ColourCombo.SetMode(CLineStyleCombo::MODE_COLOUR);
}

CDlgColumnFormat::~CDlgColumnFormat() = default;

void CDlgColumnFormat::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_ControlEx(pDX, IDC_COLFMT_ABS_SORT, m_AbsSortCheck);
  DDX_ControlEx(pDX, IDC_COLFMT_TYPE, m_TypeCombo);
  DDX_ControlEx(pDX, IDC_COLFMT_COLOUR, m_ColourCombo);
  DDX_ControlEx(pDX, IDC_FIELDS_SOURCE_GROUP, m_GroupCombo);
  DDX_ControlEx(pDX, IDC_FIELDS_AVAILABLE, m_FieldList);
  DDX_Text(pDX, IDC_COLFMT_TITLE, m_strTitle);
  // The width travels as text, not as a number, so that an empty edit can mean that the column
  // keeps its width. The radio groups use -1 in the same way.
  DDX_Text(pDX, IDC_COLFMT_WIDTH, m_strWidth);
  DDX_Radio(pDX, IDC_COLFMT_BEST_WIDTH, m_nBestFit);
  DDX_Radio(pDX, IDC_COLFMT_FIELD_LEFT, m_nFieldAlign);
  DDX_Radio(pDX, IDC_COLFMT_TEXT_LEFT, m_nTextAlign);
  DDX_Check(pDX, IDC_COLFMT_FIXED, m_bFixed);
  DDX_Check(pDX, IDC_COLFMT_SAME_COLOUR, m_bSameColour);
  DDX_CBIndex(pDX, IDC_COLFMT_DECORATION, m_nDecoration);
  DDX_Check(pDX, IDC_COLFMT_ABS_SORT, m_bAbsSort);
  DDX_Check(pDX, IDC_COLFMT_ALL_FIELDS, m_bAllFields);
}

BOOL CDlgColumnFormat::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  for (const char* pszName : kTypeNames) m_TypeCombo.AddString(pszName);
  for (const char* pszName : kDecorationNames)
    SendDlgItemMessage(IDC_COLFMT_DECORATION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszName));
  // Automatic goes in first, so index 0 stands for a column without a colour of its own; SaveOne
  // stores it as -1.
  LineStyleComboItem automatic;
  std::strncpy(automatic.text, TEXT_AUTO_COLOUR, sizeof automatic.text - 1);
  m_ColourCombo.AddItem(automatic);
  if (CPublicData* pData = GetPublicData()) {
    for (INT_PTR i = 0; i < pData->m_ColorList.GetSize(); ++i) {
      ColorItem* pItem = pData->m_ColorList[i];
      LineStyleComboItem item;
      item.value = pItem->colour;
      std::strncpy(item.text, pItem->name.GetString(), sizeof item.text - 1);
      item.colorItem = pItem;
      m_ColourCombo.AddItem(item);
    }
  }
  // The lists are filled the way the display-fields dialog fills its own.
  CDlgDisplayFields filler(nullptr, IDD_DISPLAY_FIELDS);
  // The filler has no window of its own; its fill methods work on the controls passed to them.
  if (m_pColumns) {
    m_GroupCombo.EnableWindow(FALSE);
    filler.FillFieldList(CDlgDisplayFields::FILL_GRID_COLUMNS, &m_FieldList, nullptr, nullptr, m_strField, m_pColumns);
  } else {
    filler.FillColumnGroupCombo(&m_GroupCombo, m_strGroup, nullptr);
    if (m_GroupCombo.GetCurSel() < 0) m_GroupCombo.SetCurSel(0);
    CString strGroup;
    m_GroupCombo.GetWindowText(strGroup);
    filler.FillFieldList(CDlgDisplayFields::FILL_CATALOGUE_GROUP, &m_FieldList, strGroup, nullptr, m_strField, nullptr);
  }
  if (m_FieldList.GetCount() > 0) ShowColumn(-1);
  return TRUE;
}

// Types 0 and 3, character and date, have no absolute value to sort by. With no type selected the
// box is disabled too.
void CDlgColumnFormat::UpdateAbsSortEnable() {
  const int nType = m_TypeCombo.GetCurSel();
  m_AbsSortCheck.EnableWindow(nType >= 0 && nType != 0 && nType != 3);
}

void CDlgColumnFormat::ShowColumn(int nIndex) {
  // An empty edit and -1 make SaveOne leave a column's setting as it is. The check boxes carry
  // just on or off, so their state goes to every listed column on a save.
  if (m_bAllFields && nIndex == -1) {
    m_strTitle.Empty();
    m_strWidth.Empty();
    m_nFieldAlign = m_nTextAlign = m_nDecoration = m_nBestFit = -1;
    m_bFixed = m_bSameColour = m_bAbsSort = 0;
    m_bShowing = true;
    UpdateData(FALSE);
    m_bShowing = false;
    m_TypeCombo.SetCurSel(-1);
    m_ColourCombo.SetCurSel(-1);
    return;
  }
  if (nIndex == -1) nIndex = m_FieldList.GetCurSel();
  if (nIndex < 0) return;
  CColumnDef* pDef = CKPGridTable::GetColumnDef(WORD(m_FieldList.GetItemData(nIndex)));
  if (!pDef) return;
  m_strTitle = pDef->name;
  int nType = -1;
  // -1 means that no format has been set. Read as flags it would turn each of them on, so it is
  // handled apart, with no type selected and the first decoration.
  if (pDef->altFormat == -1) {
    m_AbsSortCheck.EnableWindow(TRUE);
    m_bSameColour = m_bFixed = m_bAbsSort = 0;
    m_nDecoration = 0;
  } else {
    const DWORD f = DWORD(pDef->altFormat);
    m_bSameColour = (f & kSameColour) != 0;
    m_bFixed = (f & kFixedColumn) != 0;
    m_bAbsSort = (f & kAbsoluteSort) != 0;
    // Open for the two numeric types, and also when the flag is already set, so that it can be
    // switched off.
    m_AbsSortCheck.EnableWindow((f & (kAbsoluteSort | 0x20000 | 0x40000)) != 0);
    nType = TypeIndexOf(f);
    m_nDecoration = DecorationIndexOf(f);
  }
  m_nBestFit = 0;
  m_strWidth.Format("%i", int(pDef->savedWidth));
  const DWORD dwField = pDef->altAlign == -1 ? 0 : DWORD(pDef->altAlign);
  m_nFieldAlign = (dwField & 2) ? 2 : int(dwField & 1);
  m_nTextAlign = (pDef->align & 2) ? 2 : int(pDef->align & 1);
  m_bShowing = true;
  UpdateData(FALSE);
  m_bShowing = false;
  m_TypeCombo.SetCurSel(nType);
  CPublicData* pData = GetPublicData();
  // A negative item means automatic. An item that the lookup does not find, or that the combo does
  // not hold, also ends at entry 0, and saving the column then stores -1.
  ColorItem* pColour = (pData && pDef->colourItem >= 0) ? pData->FindFieldEntry(short(pDef->colourItem)) : nullptr;
  if (!pColour || m_ColourCombo.SelectByColorItem(pColour) < 0) m_ColourCombo.SetCurSel(0);
}

// Relies on SaveColumn having read the controls into the members. The type and colour combos have
// no value member, so they are asked directly. An undefined format or alignment starts from 0, so
// neither word is -1 after a save.
void CDlgColumnFormat::SaveOne(int nIndex) {
  CColumnDef* pDef = CKPGridTable::GetColumnDef(WORD(m_FieldList.GetItemData(nIndex)));
  if (!pDef) return;
  const bool bAll = m_bAllFields != 0;
  if (!bAll && !m_strTitle.IsEmpty()) pDef->name = m_strTitle;
  DWORD f = pDef->altFormat == -1 ? 0 : DWORD(pDef->altFormat);
  // Without a choice (all fields, nothing picked) each column keeps its own best fit.
  if (m_nBestFit > 0) f |= kBestFit;
  else if (m_nBestFit == 0) f &= ~kBestFit;
  f = m_bFixed ? (f | kFixedColumn) : (f & ~kFixedColumn);
  f = m_bSameColour ? (f | kSameColour) : (f & ~kSameColour);
  f = m_bAbsSort ? (f | kAbsoluteSort) : (f & ~kAbsoluteSort);
  if (!m_strWidth.IsEmpty()) pDef->width = (signed char)std::atoi(m_strWidth);
  const int nType = m_TypeCombo.GetCurSel();
  if (nType >= 0 && nType < 8) f = (f & ~kTypeMask) | kTypeBits[nType];
  if (m_nDecoration >= 0 && m_nDecoration < 6) f = (f & ~kDecorationMask) | kDecorationBits[m_nDecoration];
  pDef->altFormat = int(f);
  const int nColour = m_ColourCombo.GetCurSel();
  // Entry 0 resets the colour of a single column only; in all-fields mode it leaves the colours
  // alone, as an empty selection does.
  if (nColour > 0) {
    if (const LineStyleComboItem* pItem = m_ColourCombo.GetItemRecord(nColour); pItem && pItem->colorItem)
      pDef->colourItem = pItem->colorItem->id;
  } else if (nColour == 0 && !bAll) {
    pDef->colourItem = -1;
  }
  const DWORD dwField = pDef->altAlign == -1 ? 0 : DWORD(pDef->altAlign);
  pDef->altAlign = int(ApplyAlignment(dwField, m_nFieldAlign, bAll));
  pDef->align = ApplyAlignment(pDef->align, m_nTextAlign, bAll);
  WriteColumnProperty(WORD(m_FieldList.GetItemData(nIndex)), pDef);
}

// In all-fields mode the loop covers the items listed, which are one catalogue group or the grid's
// own columns, not the whole catalogue.
void CDlgColumnFormat::SaveColumn(int nIndex) {
  if (!GetSafeHwnd()) return;
  UpdateData(TRUE);
  if (nIndex == -1 && m_bAllFields) {
    for (int i = 0; i < m_FieldList.GetCount(); ++i) SaveOne(i);
    return;
  }
  if (nIndex == -1) nIndex = m_FieldList.GetCurSel();
  if (nIndex >= 0 && nIndex < m_FieldList.GetCount()) SaveOne(nIndex);
}

void CDlgColumnFormat::OnFieldSelChange() {
  UpdateData(TRUE);
  if (CWnd* pTitle = GetDlgItem(IDC_COLFMT_TITLE)) pTitle->EnableWindow(!m_bAllFields);
  m_GroupCombo.EnableWindow(!m_bAllFields && !m_pColumns);
  ShowColumn(-1);
}

void CDlgColumnFormat::OnFieldSelCancel() { SaveColumn(-1); }

void CDlgColumnFormat::OnTitleChange() {
  if (m_bShowing) return;
  UpdateData(TRUE);
  const int nSel = m_FieldList.GetCurSel();
  if (nSel < 0 || m_bAllFields) return;
  // A list box cannot change an item's text in place, so the item is deleted and inserted again at
  // the same index. The column id goes with the old item and has to be carried over, or later
  // saves would miss the column.
  const DWORD_PTR data = m_FieldList.GetItemData(nSel);
  m_FieldList.DeleteString(UINT(nSel));
  m_FieldList.InsertString(nSel, m_strTitle);
  m_FieldList.SetItemData(nSel, data);
  m_FieldList.SetCurSel(nSel);
}

void CDlgColumnFormat::OnTypeChange() { UpdateAbsSortEnable(); }

void CDlgColumnFormat::OnGroupChange() {
  // Saved while the list still holds the old group: the refill drops the selection that tells
  // SaveColumn which column the controls describe.
  SaveColumn(-1);
  CString strGroup;
  m_GroupCombo.GetWindowText(strGroup);
  CDlgDisplayFields filler(nullptr, IDD_DISPLAY_FIELDS);
  filler.FillFieldList(CDlgDisplayFields::FILL_CATALOGUE_GROUP, &m_FieldList, strGroup, nullptr, nullptr, nullptr);
  ShowColumn(-1);
}

void CDlgColumnFormat::OnAllFields() {
  UpdateData(TRUE);
  m_FieldList.EnableWindow(!m_bAllFields);
  SetDlgItemText(IDOK, m_bAllFields ? TEXT_SAVE : TEXT_OK);
  SetDlgItemText(IDCANCEL, m_bAllFields ? TEXT_CLOSE : TEXT_CANCEL);
  OnFieldSelChange();
}

void CDlgColumnFormat::OnOK() {
  SaveColumn(-1);
  // Every open grid shows the columns as saved.
  BroadcastDisplaySettings();
  if (m_bAllFields) return;
  EndDialog(IDOK);
}

// Closing in all-fields mode saves once more. Otherwise the edits of the column on show are
// dropped, but columns saved earlier, for instance by a change of group, stay saved.
void CDlgColumnFormat::OnCancel() {
  if (m_bAllFields) {
    SaveColumn(-1);
    BroadcastDisplaySettings();
  }
  CQevBaseDialog::OnCancel();
}
