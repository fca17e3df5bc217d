/*
 * Edits one tab's definition text through three combo boxes and also asks for the name of a new
 * category. On opening, the text is split into a page flag, a market name and a popup name, which
 * choose the items selected in the boxes. The page flag in turn limits the popups on offer, so
 * changing it refills that box. OnOK puts the text together again from the item data and stores it
 * in m_strDefinition, where the caller picks it up after the dialog closes.
 */
#include "blocks/TabPropertySet.h"

#include <algorithm>

#include "blocks/BlockMessages.h"
#include "blocks/res/BlockIds.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"

namespace {

#define TEXT_PROPERTIES "\xCA\xF4\xD0\xD4\xC9\xE8\xD6\xC3"  // 属性设置
#define TEXT_PICK_PAGE_FLAG "\xC7\xEB\xD1\xA1\xD4\xF1\xD2\xB3\xC3\xE6\xB1\xEA\xD6\xBE!"  // 请选择页面标志!
#define TEXT_PICK_MARKET "\xC7\xEB\xD1\xA1\xD4\xF1\xCA\xD0\xB3\xA1\xC0\xE0\xB1\xF0!"    // 请选择市场类别!

struct CodeName {
  int code;
  LPCSTR name;
};
// The code is the second field of a definition, and it also decides which popups FillPopupCombo
// allows.
const CodeName kPageFlags[] = {
    {200, "\xB0\xE5\xBF\xE9\xB9\xC9"},  // 板块股
    {300, "\xD7\xD4\xD1\xA1\xB9\xC9"},  // 自选股
    {8100, "\xB7\xD6\xC0\xE0\xB9\xC9"},  // 分类股
};
constexpr int kBlockPopup = 20;
constexpr int kOwnPopup = 40;
// The code is the fifth field of a definition, written in decimal. These numbers are separate from
// the page flags: 200 is a popup here but a page in kPageFlags.
const CodeName kPopups[] = {
    {1, "\xBB\xA6\xC9\xEE\xB9\xC9\xC6\xB1"},          // 沪深股票
    {2, "\xB8\xDB\xB9\xC9"},                          // 港股
    {4, "\xC6\xDA\xBB\xF5"},                          // 期货
    {8, "\xCD\xE2\xC5\xCC"},                          // 外盘
    {10, "\xCD\xE2\xBB\xE3"},                         // 外汇
    {kBlockPopup, "\xB0\xE5\xBF\xE9"},                // 板块
    {kOwnPopup, "\xD7\xD4\xD1\xA1\xB9\xC9"},          // 自选股
    {80, "\xC5\xC5\xC3\xFB"},                         // 排名
    {100, "\xD7\xD4\xB6\xA8\xD2\xE5\xB2\xCB\xB5\xA5"},  // 自定义菜单
    {200, "\xCA\xD0\xB3\xA1\xD2\xBB\xBC\xB6"},        // 市场一级
};

// The entries of a map in its walking order.
std::vector<std::pair<int, CString>> Walk(const CMap<int, int, CString, const CString&>& map) {
  // CMap walks by hash bucket, so the boxes need not follow the order of the tables. The code has
  // to travel as item data, not as a position.
  std::vector<std::pair<int, CString>> entries;
  POSITION pos = map.GetStartPosition();
  while (pos) {
    int nKey = 0;
    CString strValue;
    map.GetNextAssoc(pos, nKey, strValue);
    entries.emplace_back(nKey, strValue);
  }
  return entries;
}

BOOL OfferedSubType(const MarketInfo& market, int k) {
  return market.m_SubTypes[k].m_nFirstIndex > 0 && market.m_nCommandIds[k] > 0;
}

}  // namespace

// ---- The tab's properties --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(MekTabPropertySet, CQevBaseDialog)

BEGIN_MESSAGE_MAP(MekTabPropertySet, CQevBaseDialog)
  ON_CBN_SELCHANGE(IDC_TABPROP_PAGE_FLAG, OnPageFlagChange)
  ON_CBN_SELCHANGE(IDC_TABPROP_POPUP, OnPopupChange)
END_MESSAGE_MAP()

MekTabPropertySet::MekTabPropertySet(CWnd* pParent) : CQevBaseDialog(IDD_TAB_PROPERTY, pParent) {}

void MekTabPropertySet::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TABPROP_PAGE_FLAG, m_comboPageFlag);
  DDX_Control(pDX, IDC_TABPROP_MARKET, m_comboMarket);
  DDX_Control(pDX, IDC_TABPROP_POPUP, m_comboPopup);
}

BOOL MekTabPropertySet::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_mapPageFlags.RemoveAll();
  m_mapPopupMenus.RemoveAll();
  for (const CodeName& entry : kPageFlags) m_mapPageFlags.SetAt(entry.code, entry.name);
  for (const CodeName& entry : kPopups) m_mapPopupMenus.SetAt(entry.code, entry.name);
  // Needs the popup map filled, since it looks the popup's name up there. It must also come before
  // the boxes are filled, because they compare their items with the names and flag it sets.
  ReadDefinition();
  FillMarketCombo();
  int nPageFlagItem = 0;
  for (const auto& [nFlag, strName] : Walk(m_mapPageFlags)) {
    const int nItem = m_comboPageFlag.AddString(strName);
    m_comboPageFlag.SetItemData(nItem, DWORD_PTR(nFlag));
    if (nFlag == m_nPageFlag) nPageFlagItem = nItem;
  }
  m_comboPageFlag.SetCurSel(nPageFlagItem);
  FillPopupCombo(m_nPageFlag);
  SetWindowText(m_strName + TEXT_PROPERTIES);
  return TRUE;
}

void MekTabPropertySet::ReadDefinition() {
  CStringArray fields;
  // A text with fewer than three fields changes no member, so an empty definition for a newly made
  // tab opens with the default choices.
  if (CPublicData::SplitText(m_strDefinition, ";", fields) < 3) return;
  m_nPageFlag = atoi(fields[1]);
  // A list with commas has no single sub-type to select. For one type, 1101 gives market 0x1100
  // and the place of 0x1101 in it; the display name is kept because AddMarketName compares names.
  if (fields[2].Find(',') < 0) {
    const WORD wType = WORD(strtoul(fields[2], nullptr, 16));
    const MarketInfo* pMarket = GetMarketInfo(WORD(wType & 0xFFF0));
    const int nIndex = GetSubTypeIndex(wType);
    if (pMarket && nIndex < std::clamp<int>(pMarket->m_nSubTypeCount, 0, MARKET_MAX_SUBTYPES))
      m_strMarketName = SubTypeDisplayName(*pMarket, nIndex);
  }
  if (fields.GetSize() >= 5) {
    CString strName;
    // An unknown code clears the name, which makes FillPopupCombo select its blank item.
    m_strPopupName = m_mapPopupMenus.Lookup(atoi(fields[4]), strName) ? strName : CString();
  }
}

int MekTabPropertySet::AddMarketName(const CString& strName, WORD wType) {
  int nItem = m_comboMarket.FindString(-1, strName);
  if (nItem == CB_ERR) {
    nItem = m_comboMarket.AddString(strName);
    // The type is stored with its sign, so 0x8100 becomes -32512; OnOK casts it to WORD to get
    // 0x8100 back.
    m_comboMarket.SetItemData(nItem, DWORD_PTR(INT_PTR(SHORT(wType))));
  }
  // -1 means the name is not the tab's current market, even when an item was just added for it.
  return strName == m_strMarketName ? nItem : -1;
}

void MekTabPropertySet::FillMarketCombo() {
  int nRemembered = -1;
  for (MarketInfo* pMarket : GetAllMarketInfos()) {
    if (!pMarket || pMarket->m_wType == 0x1400 || pMarket->m_wType == 0xF000) continue;
    const int nSubTypes = std::clamp<int>(pMarket->m_nSubTypeCount, 0, MARKET_MAX_SUBTYPES);
    for (int k = 0; k < nSubTypes; ++k) {
      CString strName(pMarket->m_SubTypes[k].m_szName,
                      int(strnlen(pMarket->m_SubTypes[k].m_szName, sizeof pMarket->m_SubTypes[k].m_szName)));
      strName.TrimRight();
      if (strName.IsEmpty() || !OfferedSubType(*pMarket, k)) continue;
      const int nItem = AddMarketName(strName, pMarket->m_SubTypes[k].m_wType);
      if (nItem >= 0) nRemembered = nItem;
    }
  }
  // The index market's extra sub-types.
  if (const MarketInfo* pIndex = GetMarketInfo(0x1140); pIndex && pIndex->m_wType == 0x1140 && pIndex->m_nSubTypeCount > 0) {
    for (int k = 30; k <= 35; ++k) {
      CString strName(pIndex->m_SubTypes[k].m_szName, int(strnlen(pIndex->m_SubTypes[k].m_szName, sizeof pIndex->m_SubTypes[k].m_szName)));
      strName.Trim();
      if (strName.IsEmpty() || !OfferedSubType(*pIndex, k)) continue;
      const int nItem = AddMarketName(strName, pIndex->m_SubTypes[k].m_wType);
      if (nItem >= 0) nRemembered = nItem;
    }
  }
  // Without a match the first market is selected, and OK then writes that one.
  if (m_comboMarket.GetCount() > 0) m_comboMarket.SetCurSel(nRemembered >= 0 ? nRemembered : 0);
}

void MekTabPropertySet::FillPopupCombo(int nPageFlag) {
  m_comboPopup.ResetContent();
  // The blank item comes first and means no popup; OnOK writes a popup field just for positions
  // above 0.
  m_comboPopup.SetItemData(m_comboPopup.AddString(""), 0);
  int nSelected = 0;
  for (const auto& [nCode, strName] : Walk(m_mapPopupMenus)) {
    // Page flag 200 allows popup 20 alone, 300 allows 40 alone, and other flags allow the
    // remaining eight. A saved popup that is not allowed leaves the blank item selected.
    const bool bAllowed = nPageFlag == 200 ? nCode == kBlockPopup
                          : nPageFlag == 300 ? nCode == kOwnPopup
                                             : nCode != kBlockPopup && nCode != kOwnPopup;
    if (!bAllowed) continue;
    const int nItem = m_comboPopup.AddString(strName);
    m_comboPopup.SetItemData(nItem, DWORD_PTR(nCode));
    if (strName == m_strPopupName) nSelected = nItem;
  }
  m_comboPopup.SetCurSel(nSelected);
}

void MekTabPropertySet::OnPageFlagChange() {
  const int nItem = m_comboPageFlag.GetCurSel();
  // The refill looks for the popup read from the definition at opening, so a choice made since
  // then is not kept.
  if (nItem >= 0) FillPopupCombo(int(m_comboPageFlag.GetItemData(nItem)));
}

void MekTabPropertySet::OnPopupChange() {
  // This is a reminder and leaves the popup choice in place; OnOK is what refuses to go on without
  // a market.
  if (m_comboMarket.GetCount() > 0 && m_comboMarket.GetCurSel() < 0)
    BlockMessageBox(this, TEXT_PICK_MARKET, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONINFORMATION);
}

void MekTabPropertySet::OnOK() {
  const int nFlagItem = m_comboPageFlag.GetCurSel();
  if (m_comboPageFlag.GetCount() == 0 || nFlagItem < 0) {
    BlockMessageBox(this, TEXT_PICK_PAGE_FLAG, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Without a market class the definition would read back with the name as its market list.
  const int nMarketItem = m_comboMarket.GetCurSel();
  if (nMarketItem < 0) {
    BlockMessageBox(this, TEXT_PICK_MARKET, BLOCK_TEXT_PROMPT, MB_OK | MB_ICONINFORMATION);
    return;
  }
  CString strDefinition, strPart;
  strDefinition.Format("82;%d;", int(m_comboPageFlag.GetItemData(nFlagItem)));
  strPart.Format("%0x", unsigned(WORD(m_comboMarket.GetItemData(nMarketItem))));
  strDefinition += strPart.Right(4) + ";" + m_strName + ";";
  const int nPopupItem = m_comboPopup.GetCurSel();
  // With flag 8100, type 0x1101, name X and popup 1 the text is 82;8100;1101;X;1; and with the
  // blank item it ends after the name.
  if (nPopupItem > 0) {
    strPart.Format("%d;", int(m_comboPopup.GetItemData(nPopupItem)));
    strDefinition += strPart;
  }
  // Set after the checks have passed, so a refused OK or a Cancel leaves the caller's text as it
  // was.
  m_strDefinition = strDefinition;
  EndDialog(IDOK);
}

// ---- The name of a new tab category ----------------------------------------------------------

IMPLEMENT_DYNAMIC(CNewTabDlg, CQevBaseDialog)

CNewTabDlg::CNewTabDlg(CWnd* pParent) : CQevBaseDialog(IDD_NEW_TAB, pParent) {}

void CNewTabDlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NEW_TAB_NAME, m_editName);
  DDX_Text(pDX, IDC_NEW_TAB_NAME, m_strNewName);
}

BOOL CNewTabDlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // Reads the box into m_strNewName first, so that the exchange at the end writes the same text
  // back; in between, the whole text is selected so that typing replaces it.
  UpdateData(TRUE);
  m_editName.SetFocus();
  m_editName.SetSel(0, -1);
  m_editName.SendMessage(EM_SCROLLCARET);
  UpdateData(FALSE);
  return TRUE;
}
