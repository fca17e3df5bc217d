/*
 * Keeps the texts, check and enable state and use count of a command and delivers the command to a
 * window. State comes in through UpdateCmdUI, which lets the target's update handlers write into
 * the item by way of a small CCmdUI adapter. Delivery goes out through Deliver, which counts the
 * use first and then sends or posts. The item's count and its profile's total rise together, and
 * usage percentages and the rarely-used test are worked out from the two. The item refers to its
 * profile by plain pointer and works without one, using fallback values.
 */
#include "toolkit/menus/commands/TkCommandItem.h"

#include "toolkit/menus/commands/TkCommandProfile.h"

namespace {

// Static storage, because a posted message carries its address and is read after Deliver has
// returned.
TkMenuCommandRecord g_lastDelivered;

// The framework's command update bound to an item: the answers of the handlers go into the
// item's state.
class CTkItemCmdUI : public CCmdUI {
 public:
  explicit CTkItemCmdUI(CTkCommandItem& item) : m_item(item) {}
  void Enable(BOOL bOn) override {
    m_item.SetEnabled(bOn != FALSE);
    // Tells DoUpdate that a handler has answered; otherwise it would go on to set the enable state
    // itself, by whether a command handler exists.
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int nCheck) override {
    // Values other than 0 and 1, such as the framework's 2, become the indeterminate state.
    if (nCheck == 0 || nCheck == 1)
      m_item.SetChecked(nCheck == 1);
    else
      m_item.SetIndeterminate(true);
  }
  void SetRadio(BOOL bOn) override { m_item.SetRadio(bOn != FALSE); }
  void SetText(LPCSTR lpszText) override { m_item.m_strMenuText = lpszText ? lpszText : ""; }

 private:
  CTkCommandItem& m_item;
};

// Gives functions that return a reference an empty string that outlives the call.
const CString& EmptyText() {
  static const CString empty;
  return empty;
}

}  // namespace

const TkMenuCommandRecord& TkLastDeliveredCommand() { return g_lastDelivered; }

bool IsSpecialCommandId(UINT nCmdID) {
  return (nCmdID >= 0xFF00 && nCmdID <= 0xFF09) || (nCmdID >= 0xE110 && nCmdID <= 0xE11F) ||
         (nCmdID >= 0xE210 && nCmdID <= 0xE21F) || IsSystemCommandId(nCmdID);
}

CTkCommandItem::CTkCommandItem(UINT nCmdID) : m_nCmdID(nCmdID) {
  // An item built with an id starts out basic, so its uses are not counted unless SetBasic(false)
  // follows; special ids remain basic even then.
  if (nCmdID != 0) m_dwStateFlags |= TKCMD_BASIC;
}

void CTkCommandItem::CopyFrom(const CTkCommandItem& other) {
  if (&other == this) return;
  m_nCmdID = other.m_nCmdID;
  m_pProfile = other.m_pProfile;
  m_dwStateFlags = other.m_dwStateFlags;
  m_nIconIndex = other.m_nIconIndex;
  m_strMenuText = other.m_strMenuText;
  m_strShortText = other.m_strShortText;
  m_strTipText = other.m_strTipText;
  m_strStatusText = other.m_strStatusText;
  m_strAccelText = other.m_strAccelText;
  m_nUsageCount = other.m_nUsageCount;
}

// Here the other item's values win, while in FillEmptyFrom this item's do. Id, profile, flags and
// use count stay untouched in both.
void CTkCommandItem::UpdateFrom(const CTkCommandItem& other) {
  if (other.m_nIconIndex >= 0) m_nIconIndex = other.m_nIconIndex;
  if (!other.m_strMenuText.IsEmpty()) m_strMenuText = other.m_strMenuText;
  if (!other.m_strShortText.IsEmpty()) m_strShortText = other.m_strShortText;
  if (!other.m_strTipText.IsEmpty()) m_strTipText = other.m_strTipText;
  if (!other.m_strStatusText.IsEmpty()) m_strStatusText = other.m_strStatusText;
  if (!other.m_strAccelText.IsEmpty()) m_strAccelText = other.m_strAccelText;
}

void CTkCommandItem::FillEmptyFrom(const CTkCommandItem& other) {
  if (m_nIconIndex < 0) m_nIconIndex = other.m_nIconIndex;
  if (m_strMenuText.IsEmpty()) m_strMenuText = other.m_strMenuText;
  if (m_strTipText.IsEmpty()) m_strTipText = other.m_strTipText;
  if (m_strStatusText.IsEmpty()) m_strStatusText = other.m_strStatusText;
  if (m_strAccelText.IsEmpty()) m_strAccelText = other.m_strAccelText;
}

void CTkCommandItem::AgeUsage() {
  // CountUse calls this after each increment, so the total is halved before it can wrap:
  // 0xFFFFFFFE becomes 0x7FFFFFFF. Halving the items too roughly keeps their percentages, though
  // odd counts round down, 5 to 2.
  if (!m_pProfile || m_pProfile->m_nTotalUsage < 0xFFFFFFFEu) return;
  m_pProfile->m_nTotalUsage >>= 1;
  for (const auto& entry : m_pProfile->GetItems()) entry.second->m_nUsageCount >>= 1;
}

void CTkCommandItem::ClearTipAndStatus() {
  m_strTipText.Empty();
  m_strStatusText.Empty();
}

bool CTkCommandItem::LoadTextsFromResource() {
  CString text;
  if (!AfxLoadString(m_nCmdID, text) || text.IsEmpty()) return false;
  text.Replace('\t', ' ');
  text.Remove('\r');
  // Trimming comes before the search so that a trailing newline is not taken for the separator:
  // "Saves the file\nSave\n" gives the tip "Save" and the status "Saves the file".
  text.Trim();
  const int nl = text.ReverseFind('\n');
  if (nl >= 0) {
    m_strTipText = text.Mid(nl + 1);
    m_strTipText.Trim();
    m_strStatusText = text.Left(nl);
    m_strStatusText.Trim();
  } else {
    // Without a newline the whole string is the tip, and the status text keeps its earlier value.
    m_strTipText = text;
  }
  return true;
}

bool CTkCommandItem::IsBasicCommand() const {
  return IsSpecialCommandId(m_nCmdID) || (m_dwStateFlags & TKCMD_BASIC) != 0;
}

bool CTkCommandItem::IsRarelyUsed() const {
  // The comparison is strict: with a limit of 10, 9 percent is rare and 10 is not. While the
  // profile's total is 0, the percentage is 0 too.
  return !IsBasicCommand() && GetUsagePercent() < UINT(GetRarelyUsedPercent());
}

bool CTkCommandItem::UpdateCmdUI(CCmdTarget* pTarget, UINT nIndex) {
  // System and window-list commands are enabled without asking a handler, so they need no target.
  if (IsSystemCommandId(m_nCmdID) || (m_nCmdID >= 0xFF00 && m_nCmdID <= 0xFF09)) {
    SetEnabled(true);
    return true;
  }
  if (!pTarget) return false;
  CTkItemCmdUI ui(*this);
  ui.m_nID = m_nCmdID;
  ui.m_nIndex = nIndex;
  return ui.DoUpdate(pTarget, TRUE) != FALSE;
}

bool CTkCommandItem::DeliverToOwner(CWnd* pWnd, bool bSend) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return false;
  // A popup window has an owner, whereas a child window yields null here and falls back to its
  // parent.
  HWND hTarget = ::GetWindow(pWnd->GetSafeHwnd(), GW_OWNER);
  if (!hTarget) hTarget = ::GetParent(pWnd->GetSafeHwnd());
  return Deliver(hTarget, bSend);
}

bool CTkCommandItem::DeliverToWindow(CWnd* pWnd, bool bSend) {
  return pWnd ? Deliver(pWnd->GetSafeHwnd(), bSend) : false;
}

bool CTkCommandItem::Deliver(HWND hWnd, bool bSend) {
  if (!hWnd) return false;
  // Counted before delivery, so the use stands even when posting fails.
  CountUse();
  UINT message = WM_COMMAND;
  LPARAM lParam = 0;
  if (IsSystemCommandId(m_nCmdID)) {
    message = WM_SYSCOMMAND;
    POINT pt{0, 0};
    ::GetCursorPos(&pt);
    // Screen position with x in the low word and y in the high word: (300, 200) gives 0x00C8012C.
    lParam = MAKELPARAM(pt.x, pt.y);
  }
  // A sent command returns the window's own answer; a posted one reports only whether it was
  // queued.
  if (bSend) return ::SendMessage(hWnd, message, m_nCmdID, lParam) != 0;
  static const UINT nAllMenuMsg = ::RegisterWindowMessage("QEV_ALL_MENU_MSG");
  // The record is filled before posting, and the notification is posted ahead of the command so
  // that the window gets it first.
  g_lastDelivered.nCmdID = m_nCmdID;
  g_lastDelivered.strText = m_strMenuText;
  ::PostMessage(hWnd, nAllMenuMsg, m_nCmdID, reinterpret_cast<LPARAM>(&g_lastDelivered));
  return ::PostMessage(hWnd, message, m_nCmdID, lParam) != FALSE;
}

UINT CTkCommandItem::GetUsagePercent() const {
  const DWORD total = GetProfileTotalUsage();
  // Avoids dividing by zero before any use is counted or without a profile.
  if (total == 0) return 0;
  // In 64 bits: counts of millions of uses would overflow the product in 32.
  return static_cast<UINT>(static_cast<ULONGLONG>(m_nUsageCount) * 100 / total);
}

void CTkCommandItem::CountUse() {
  if (IsBasicCommand() || IsUsageFrozen()) return;
  ++m_nUsageCount;
  if (m_pProfile) ++m_pProfile->m_nTotalUsage;
  AgeUsage();
}

void CTkCommandItem::ResetUsage() {
  if (IsBasicCommand() || IsUsageFrozen()) return;
  m_nUsageCount = 0;
}

DWORD CTkCommandItem::GetProfileTotalUsage() const { return m_pProfile ? m_pProfile->m_nTotalUsage : 0; }

int CTkCommandItem::GetRarelyUsedPercent() const { return m_pProfile ? m_pProfile->m_nRarelyUsedPercent : 10; }

void CTkCommandItem::SetRarelyUsedPercent(int nPercent) {
  // The limit belongs to the profile, so setting it through one item changes it for all items of
  // that profile.
  if (m_pProfile) m_pProfile->m_nRarelyUsedPercent = nPercent > 100 ? 100 : nPercent;
}

void CTkCommandItem::OnSysColorChange() {
  // The icon is held by the profile and looked up by index; without a profile or an icon the
  // change is ignored. The three handlers below work the same way.
  if (CTkProfileIcon* icon = m_pProfile ? m_pProfile->GetIcon(m_nIconIndex) : nullptr) icon->OnSysColorChange();
}

void CTkCommandItem::OnSettingChange(UINT uFlags, LPCSTR lpszSection) {
  if (CTkProfileIcon* icon = m_pProfile ? m_pProfile->GetIcon(m_nIconIndex) : nullptr)
    icon->OnSettingChange(uFlags, lpszSection);
}

void CTkCommandItem::OnDisplayChange(int nBitsPerPixel, int cx, int cy) {
  if (CTkProfileIcon* icon = m_pProfile ? m_pProfile->GetIcon(m_nIconIndex) : nullptr)
    icon->OnDisplayChange(nBitsPerPixel, cx, cy);
}

void CTkCommandItem::OnThemeChanged(WPARAM wParam, LPARAM lParam) {
  if (CTkProfileIcon* icon = m_pProfile ? m_pProfile->GetIcon(m_nIconIndex) : nullptr)
    icon->OnThemeChanged(wParam, lParam);
}

// Returns a reference to the item's own string, so a caller that needs the text after the item
// changes must copy it.
const CString& CTkCommandItem::GetMenuTextOrFallback() const {
  if (!m_strMenuText.IsEmpty()) return m_strMenuText;
  if (!m_strTipText.IsEmpty()) return m_strTipText;
  if (!m_strShortText.IsEmpty()) return m_strShortText;
  return EmptyText();
}

bool CTkCommandItem::HasUsageToSave() const {
  return !IsBasicCommand() && !IsUsageFrozen() && !IsUsageNotSaved() && !IsSystemCommandId(m_nCmdID) &&
         m_nUsageCount != 0;
}
