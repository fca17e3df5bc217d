// CTkCommandProfile: a named set of command items with a shared store of command icons and
// the usage statistics of its commands. Menus and tool-bar resources are imported into it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "toolkit/bars/paint/TkCommandIcon.h"
#include "toolkit/menus/commands/TkCommandItem.h"

class CToolBarCtrl;

// The image class of the icon store.
using CTkProfileIcon = CTkCommandIcon;

// The resource type of tool-bar resources: 16-bit words version, button width, button height,
// item count, then the item ids (0 a separator); a bitmap of the same name holds the images.
#define TK_RT_TOOLBAR MAKEINTRESOURCE(241)

class CTkCommandProfile {
 public:
  explicit CTkCommandProfile(LPCSTR lpszName = "");
  CTkCommandProfile(const CTkCommandProfile&) = delete;
  CTkCommandProfile& operator=(const CTkCommandProfile&) = delete;
  virtual ~CTkCommandProfile();

  // Adds a copy of the template, or, for an id already known, updates the item from it
  // (bUpdate) or fills its empty texts. False for id 0 or an id with the top bit set.
  virtual bool AddCommand(const CTkCommandItem& tmpl, bool bUpdate = false, bool* pbAdded = nullptr);
  virtual bool RemoveCommand(UINT nCmdID, bool* pbRemoved = nullptr);
  // Removes the items whose flags share a bit with dwMask (bExact: whose masked flags are dwMask).
  virtual void RemoveCommandsWithFlags(DWORD dwMask, bool bExact = false);
  // A new item for nCmdID, or for 0 the highest free id from 0xFFFE down; null when taken.
  virtual CTkCommandItem* AllocateCommand(UINT nCmdID = 0);
  virtual CTkCommandItem* GetCommand(UINT nCmdID) const;
  // A new image for the command (bCopy: of a copy of hIcon), or with hIcon null none; the
  // indexes of the images after a removed one move down.
  virtual bool SetCommandIcon(UINT nCmdID, HICON hIcon, bool bCopy = true);
  virtual CTkProfileIcon* GetCommandIcon(UINT nCmdID) const;
  virtual bool IsCommandKnown(UINT nCmdID) const { return GetCommand(nCmdID) != nullptr; }
  virtual bool LoadMenuResource(UINT nMenuID, bool bUpdate = false, bool bLoadTexts = true);
  virtual bool LoadMenuCommands(HMENU hMenu, bool bUpdate = false, bool bRecursive = true, bool bLoadTexts = true);
  // The ids of the buttons (separators as 0) go to *ppIDs, a new[] array the caller deletes.
  virtual bool LoadToolBarResource(LPCSTR lpszName, UINT** ppIDs = nullptr, int* pnCount = nullptr,
                                   bool bUpdate = false, bool bLoadTexts = true,
                                   COLORREF clrTransparent = RGB(192, 192, 192));
  virtual bool LoadToolBarCommands(CToolBarCtrl* pToolBar, bool bUpdate = false, bool bLoadTexts = true);
  // pIDs ends with 0. False when an id was unknown or a system command.
  virtual bool SetBasicCommands(const UINT* pIDs, bool bOn = true);
  // The archive form of the usage statistics; false on a format or archive error.
  virtual bool Serialize(CArchive& ar);
  // The archive form under HKEY_CURRENT_USER\Software\<k1>\<k2>\Tk222\Profiles\<name>\CommandManager.
  virtual bool PersistToRegistry(LPCSTR lpszKey1, LPCSTR lpszKey2, bool bSave);
  virtual void OnSysColorChange();
  virtual void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);
  virtual void ResetUsage();
  virtual void CopyFrom(const CTkCommandProfile& other);
  virtual CTkCommandItem* CreateItem(const CTkCommandItem& tmpl) { return new CTkCommandItem(tmpl); }

  // The registry key of the profile's archive form (below HKEY_CURRENT_USER).
  CString GetRegistryPath(LPCSTR lpszKey1, LPCSTR lpszKey2) const;

  const CString& GetName() const { return m_strName; }
  int GetIconCount() const { return static_cast<int>(m_icons.size()); }
  CTkProfileIcon* GetIcon(int nIndex) const;
  // Every item, in id order.
  const std::map<UINT, std::unique_ptr<CTkCommandItem>>& GetItems() const { return m_items; }

  CString m_strName;
  int m_nRarelyUsedPercent = 10;
  DWORD m_nTotalUsage = 0;

 private:
  void RemoveAll();
  // Appends an image to the store; its index.
  int AddIcon(std::unique_ptr<CTkProfileIcon> icon);

  std::map<UINT, std::unique_ptr<CTkCommandItem>> m_items;
  std::vector<std::unique_ptr<CTkProfileIcon>> m_icons;
};
