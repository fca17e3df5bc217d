// CTkCommandItem: one command of a command profile: its five texts, the index of its icon in
// the profile's icon store, its check and enable state and its usage counter.
#pragma once

#include "platform/platform.h"

class CTkCommandProfile;

// State bits of a command item.
#define TKCMD_DISABLED 0x0001
#define TKCMD_CHECKED 0x0002
#define TKCMD_RADIO 0x0004
#define TKCMD_INDETERMINATE 0x0008
#define TKCMD_BASIC 0x0010         // always shown in menus, never counted
#define TKCMD_USAGE_FROZEN 0x0020  // neither counted nor reset
#define TKCMD_USAGE_NOT_SAVED 0x0040

// What the window that receives a posted command gets with "QEV_ALL_MENU_MSG": the id and the
// menu text of the command. One record for the process, valid until the next delivery.
struct TkMenuCommandRecord {
  UINT nCmdID = 0;
  CString strText;
};
const TkMenuCommandRecord& TkLastDeliveredCommand();

// The command ids that the system itself gives meaning to: the window list (0xFF00-0xFF09),
// recent files, OLE verbs and system commands. Such commands are basic.
bool IsSpecialCommandId(UINT nCmdID);
inline bool IsSystemCommandId(UINT nCmdID) { return nCmdID >= 0xF000 && nCmdID <= 0xF1EF; }

class CTkCommandItem {
 public:
  // nCmdID 0: a template that is filled and then handed to a profile.
  explicit CTkCommandItem(UINT nCmdID = 0);
  CTkCommandItem(const CTkCommandItem& other) { CopyFrom(other); }
  CTkCommandItem& operator=(const CTkCommandItem& other) {
    CopyFrom(other);
    return *this;
  }

  // Everything: id, profile, flags, icon index, texts and the use count.
  virtual void CopyFrom(const CTkCommandItem& other);
  // The other's icon index when it has one and each of its texts that is not empty.
  virtual void UpdateFrom(const CTkCommandItem& other);
  // Halves every count of the profile once its total nears the top of 32 bits.
  virtual void AgeUsage();
  virtual ~CTkCommandItem() = default;
  virtual void ClearTipAndStatus();
  // The string resource of the command id as "status prompt\ntip"; false when there is none.
  virtual bool LoadTextsFromResource();
  // The other's icon index, menu, tip, status and accelerator texts where this item has none.
  virtual void FillEmptyFrom(const CTkCommandItem& other);

  virtual void SetBasic(bool bOn) { SetFlag(TKCMD_BASIC, bOn); }
  virtual bool IsBasicCommand() const;
  virtual bool IsRarelyUsed() const;
  virtual void SetUsageFrozen(bool bOn) { SetFlag(TKCMD_USAGE_FROZEN, bOn); }
  virtual bool IsUsageFrozen() const { return (m_dwStateFlags & TKCMD_USAGE_FROZEN) != 0; }
  virtual void SetEnabled(bool bOn) { SetFlag(TKCMD_DISABLED, !bOn); }
  virtual bool IsEnabled() const { return (m_dwStateFlags & TKCMD_DISABLED) == 0; }
  // Checked, radio-checked and indeterminate exclude each other.
  virtual void SetChecked(bool bOn) { SetCheckKind(TKCMD_CHECKED, bOn); }
  virtual bool IsChecked() const { return (m_dwStateFlags & TKCMD_CHECKED) != 0; }
  virtual void SetRadio(bool bOn) { SetCheckKind(TKCMD_RADIO, bOn); }
  virtual bool IsRadio() const { return (m_dwStateFlags & TKCMD_RADIO) != 0; }
  virtual void SetIndeterminate(bool bOn) { SetCheckKind(TKCMD_INDETERMINATE, bOn); }
  virtual bool IsIndeterminate() const { return (m_dwStateFlags & TKCMD_INDETERMINATE) != 0; }
  virtual void SetUsageNotSaved(bool bOn) { SetFlag(TKCMD_USAGE_NOT_SAVED, bOn); }
  virtual bool IsUsageNotSaved() const { return (m_dwStateFlags & TKCMD_USAGE_NOT_SAVED) != 0; }

  // Asks pTarget's command-update handlers for the state; disabled when nobody handles the
  // command. True when a handler answered.
  virtual bool UpdateCmdUI(CCmdTarget* pTarget, UINT nIndex = 0);
  virtual bool DeliverToOwner(CWnd* pWnd, bool bSend);
  virtual bool DeliverToWindow(CWnd* pWnd, bool bSend);
  // Counts the use and sends the command to the window, or posts "QEV_ALL_MENU_MSG" and
  // then the command. System commands go as WM_SYSCOMMAND with the cursor position.
  virtual bool Deliver(HWND hWnd, bool bSend);

  virtual DWORD GetUsageCount() const { return m_nUsageCount; }
  virtual UINT GetUsagePercent() const;
  virtual void CountUse();
  virtual void ResetUsage();
  virtual DWORD GetProfileTotalUsage() const;
  virtual int GetRarelyUsedPercent() const;
  virtual void SetRarelyUsedPercent(int nPercent);

  virtual void OnSysColorChange();
  virtual void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);

  virtual CString GetDisplayText() const { return GetMenuTextOrFallback(); }
  virtual const CString& GetMenuTextOrFallback() const;
  virtual const CString& GetStatusText() const { return m_strStatusText; }
  virtual bool HasUsageToSave() const;

  CTkCommandProfile* m_pProfile = nullptr;
  UINT m_nCmdID;
  int m_nIconIndex = -1;
  DWORD m_dwStateFlags = 0;
  CString m_strMenuText;
  CString m_strShortText;
  CString m_strTipText;
  CString m_strStatusText;
  CString m_strAccelText;
  DWORD m_nUsageCount = 0;

 private:
  void SetFlag(DWORD dwFlag, bool bOn) {
    if (bOn)
      m_dwStateFlags |= dwFlag;
    else
      m_dwStateFlags &= ~dwFlag;
  }
  void SetCheckKind(DWORD dwFlag, bool bOn) {
    if (bOn) m_dwStateFlags &= ~DWORD(TKCMD_CHECKED | TKCMD_RADIO | TKCMD_INDETERMINATE);
    SetFlag(dwFlag, bOn);
  }
};
