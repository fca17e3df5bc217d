/*
 * Edits the numbered groups of securities kept in the ticker configuration, one drag list per
 * group. Opening the dialog turns the stored slots into list items that carry record pointers.
 * Adding, dropping and deleting then work on the current list, m_pCurList, and do nothing while it
 * is null. OK writes the show flags and rebuilds the slots from the lists, but only if the lists
 * were filled at the start.
 */
#include "tools/settings/DlgIndexUserDef.h"

#include "blocks/DlgSelectStock.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "core/securities/PageParams.h"
#include "core/settings/IndexTickerConfig.h"
#include "tools/common/CommonDialogs.h"
#include "tools/settings/res/SettingsIds.h"

namespace {
#define TEXT_INDEX_INVALID \
  "\xB2\xBB\xCA\xC7\xD3\xD0\xD0\xA7\xB5\xC4\xB4\xFA\xC2\xEB\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xD1\xA1\xD4\xF1\xA3\xA1"  // 不是有效的代码，请重新选择！

// Blocks, the block market and the reserved markets have no quote to scroll.
bool IsIndexBarMarket(WORD wType) {
  // Clearing the low four bits tests a block of sixteen types at once: 0x1805 becomes 0x1800 and
  // is refused, while 0x1810 stays 0x1810 and passes.
  const WORD wGroup = WORD(wType & 0xFFF0);
  return wGroup != 0x1400 && wGroup != 0x1800 && (wType & 0xF000) != 0xF000;
}

// A name that is blank after trimming gives way to the code. The record must not be null.
CString ItemTextOf(const StockRecord* pStock) {
  CString strName = pStock->GetName();
  strName.Trim();
  return strName.IsEmpty() ? pStock->GetCode() : strName;
}
}  // namespace

BEGIN_MESSAGE_MAP(CDlgIndexUserDef, CQevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDragData)
  ON_LBN_SETFOCUS(IDC_INDEX_LIST1, OnList1Focus)
  ON_LBN_SETFOCUS(IDC_INDEX_LIST2, OnList2Focus)
  ON_LBN_SETFOCUS(IDC_INDEX_LIST3, OnList3Focus)
  ON_LBN_SETFOCUS(IDC_INDEX_LIST4, OnList4Focus)
  ON_EN_SETFOCUS(IDC_INDEX_SECONDS, OnSecondsFocus)
  ON_WM_SETFOCUS()
  ON_BN_CLICKED(IDC_INDEX_ADD, OnAdd)
  ON_BN_CLICKED(IDC_INDEX_DELETE, OnDelete)
END_MESSAGE_MAP()

CDlgIndexUserDef::CDlgIndexUserDef(CWnd* pParent) : CQevBaseDialog(IDD_INDEX_BAR, pParent), m_pConfig(g_pIndexTickerConfig) {}

void CDlgIndexUserDef::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_INDEX_LIST1, m_list1);
  DDX_Control(pDX, IDC_INDEX_LIST2, m_list2);
  DDX_Control(pDX, IDC_INDEX_LIST3, m_list3);
  DDX_Control(pDX, IDC_INDEX_LIST4, m_list4);
  // The seconds go straight into the variable m_pSeconds points to; with a null pointer the edit
  // box is neither filled nor read.
  if (m_pSeconds) DDX_Text(pDX, IDC_INDEX_SECONDS, *m_pSeconds);
  DDX_Check(pDX, IDC_INDEX_SHOW1, m_bShow1);
  DDX_Check(pDX, IDC_INDEX_SHOW2, m_bShow2);
  DDX_Check(pDX, IDC_INDEX_SHOW3, m_bShow3);
  DDX_Check(pDX, IDC_INDEX_SHOW4, m_bShow4);
}

// Groups count from 1, as in the configuration's Slot. Callers that loop to kGroups use the result
// unchecked, so a further group needs its own case here.
CDragListBox* CDlgIndexUserDef::ListOf(int nGroup) {
  switch (nGroup) {
    case 1: return &m_list1;
    case 2: return &m_list2;
    case 3: return &m_list3;
    case 4: return &m_list4;
    default: return nullptr;
  }
}

BOOL CDlgIndexUserDef::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // The groups are shown whenever the security list is there to name their securities, page
  // frame or not; without it the record is left as it is (see OnOK).
  if (!m_pConfig || CollectStocksOfGroup(nullptr, 0) <= 0) return TRUE;
  // Set even if every slot turns out empty, so that OK can still store lists the user has filled
  // or left empty.
  m_bFilled = TRUE;
  for (int i = 0; i < kPerGroup; ++i)
    for (int g = 1; g <= kGroups; ++g) {
      TickerSlot& slot = m_pConfig->Slot(g, i);
      // Market type 0 marks an empty slot.
      if (slot.stock.m_Key.m_wMarketType == 0) continue;
      StockRecord* pStock = FindStockByCodeText(&slot.stock.m_Key);
      if (!pStock) {
        // No longer listed: the entry goes.
        slot.stock.m_Key.m_wMarketType = 0;
        continue;
      }
      CDragListBox* pList = ListOf(g);
      const int nItem = pList->AddString(ItemTextOf(pStock));
      // The record pointer is what AddSecurity compares to find duplicates and what OnOK copies
      // into the slot.
      if (nItem >= 0) pList->SetItemDataPtr(nItem, pStock);
    }
  return TRUE;
}

// With the focus in the seconds box no list is the target, so a dropped security is ignored.
void CDlgIndexUserDef::OnSecondsFocus() { m_pCurList = nullptr; }

void CDlgIndexUserDef::OnSetFocus(CWnd* pOldWnd) {
  m_pCurList = nullptr;
  CQevBaseDialog::OnSetFocus(pOldWnd);
}

LRESULT CDlgIndexUserDef::OnDragData(WPARAM, LPARAM lParam) {
  if (!lParam) return 0;
  return AddSecurity(&reinterpret_cast<const DragData*>(lParam)->stock);
}

// Returns 0 when nothing is added, 1 when there is no active page frame, and otherwise the frame's
// window handle.
LRESULT CDlgIndexUserDef::AddSecurity(const StockKey* pKey) {
  if (!m_pCurList || !pKey) return 0;
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame) return 1;
  StockRecord* pStock = FindStockByCodeText(pKey);
  if (!pStock) return 0;
  if (!IsIndexBarMarket(pStock->m_Key.m_wMarketType)) {
    CommonMessageBox(this, TEXT_INDEX_INVALID, "", MB_OK);
    return 0;
  }
  // Only the current list is searched, so one security may stand in several groups. A duplicate is
  // just selected, and as this comes before the limit check it never pushes out another entry.
  for (int i = 0; i < m_pCurList->GetCount(); ++i)
    if (m_pCurList->GetItemDataPtr(i) == pStock) {
      m_pCurList->SetCurSel(i);
      return 0;
    }
  // A full list gives up its selected item, or its last one without a selection. With item 0
  // selected, the others move up and the new security goes to the end.
  if (m_pCurList->GetCount() >= kPerGroup) {
    const int nSel = m_pCurList->GetCurSel();
    m_pCurList->DeleteString(UINT(nSel >= 0 ? nSel : m_pCurList->GetCount() - 1));
  }
  const int nItem = m_pCurList->AddString(ItemTextOf(pStock));
  if (nItem >= 0) m_pCurList->SetItemDataPtr(nItem, pStock);
  return reinterpret_cast<LRESULT>(pFrame->GetSafeHwnd());
}

void CDlgIndexUserDef::OnAdd() {
  if (!m_pCurList) return;
  CDragListBox* pTarget = m_pCurList;
  CDlgSelectStock dialog(this);
  PageParams params;
  params.Clear();
  dialog.m_flags = SELECT_PICK_ONE;
  dialog.m_pPageParams = &params;
  if (dialog.DoModal() != IDOK) return;
  // The picker took the focus: the security goes to the list it was asked for.
  m_pCurList = pTarget;
  // The picked security takes the same route as a dropped one, so the market, duplicate and limit
  // checks apply to both.
  DragData record;
  record.Reset();
  record.SetData(&params.stock);
  AddSecurity(&record.stock);
}

void CDlgIndexUserDef::OnDelete() {
  if (!m_pCurList) return;
  const int nSel = m_pCurList->GetCurSel();
  if (nSel >= 0) m_pCurList->DeleteString(UINT(nSel));
}

void CDlgIndexUserDef::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_pConfig) {
    const BOOL bShow[kGroups] = {m_bShow1, m_bShow2, m_bShow3, m_bShow4};
    // The flags count groups from 0, the slots below from 1.
    for (int g = 0; g < kGroups; ++g) m_pConfig->m_bShow[g] = bShow[g] ? 1 : 0;
    // Lists that were never filled (no security list) would wipe the groups: they stay.
    if (m_bFilled)
      for (int g = 1; g <= kGroups; ++g) {
        CDragListBox* pList = ListOf(g);
        // All slots are blanked first, so a list cut from five entries to three leaves nothing
        // behind in slots 3 and 4.
        for (int i = 0; i < kPerGroup; ++i) {
          TickerSlot& slot = m_pConfig->Slot(g, i);
          slot.stock = StockRecord();
          slot.quote = TickerQuote{};
        }
        int nNext = 0;
        for (int i = 0; i < pList->GetCount() && nNext < kPerGroup; ++i) {
          const auto* pStock = static_cast<const StockRecord*>(pList->GetItemDataPtr(i));
          // GetItemDataPtr reports failure as LB_ERR cast to a pointer. Skipped items do not
          // advance nNext, so if item 1 has no record, items 0 and 2 fill slots 0 and 1.
          if (!pStock || pStock == reinterpret_cast<const StockRecord*>(LB_ERR)) continue;
          TickerSlot& slot = m_pConfig->Slot(g, nNext++);
          slot.stock.CopyFrom(pStock);
          slot.quote = TickerQuote{};
        }
      }
  }
  CQevBaseDialog::OnOK();
}
