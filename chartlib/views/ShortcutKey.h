// Shortcut keys of the chart pages: key combinations bound to a fixed set of page actions,
// the three process-wide tables that hold the bindings, their texts, the key templates they
// are saved to, and the lookup of a pressed key.
#pragma once

#include "chartlib/views/ShortcutHandler.h"

class CArchive;
class CListCtrl;

// Modifier bits of a key.
enum : WORD {
  SHORTCUT_SHIFT = 0x04,
  SHORTCUT_CTRL = 0x08,
  SHORTCUT_ALT = 0x10,
};

// The answer of HandleShortcutKey for a key that is not bound.
constexpr int SHORTCUT_UNBOUND = 0x7FFFFFFF;

#pragma pack(push, 1)
struct ShortcutKey {
  WORD modifiers = 0;
  WORD key = 0;

  // "Ctrl+Shift+Alt+<key>", the modifiers that are set in this order.
  CString ToText() const;
  // Parts split at "+": "Ctrl", "Shift", "Alt" (any case) add their bit; the last part names
  // the key. An empty text gives 0, 0.
  static ShortcutKey Parse(const CString& strText);
  DWORD Combined() const { return ((DWORD)key << 16) | modifiers; }
  void Serialize(CArchive& ar);
};
#pragma pack(pop)
static_assert(sizeof(ShortcutKey) == 4);

struct ShortcutAction {
  INT32 id = -1;
  CString name;
  CString description;
  ShortcutKey key;
};

// "F1".."F12" (any case), "Num0".."Num9" and the keypad operators "Num*", "Num+", "NumSep",
// "Num-", "Num.", "Num/"; a letter of either case gives its letter key; any other text the
// code of its first character.
WORD KeyNameToCode(const CString& strName);
// The text of a key code that KeyNameToCode reads back to the same code; empty for codes
// without one.
CString KeyCodeText(WORD wCode);

// ---- The tables ----
CArray<ShortcutAction*, ShortcutAction*>& GetShortcutActions();
void SetNamedAction(const CString& strName, int nId);
BOOL LookupNamedAction(const CString& strName, int& nId);
void SetKeyAction(WORD wModifiers, WORD wKey, int nId);
BOOL LookupKeyAction(DWORD dwCombined, int& nId);
int GetNamedActionCount();
int GetKeyActionCount();
void RegisterAction(const ShortcutAction& action);
// Registers the action kept with each row of the list (its item data).
void RegisterActionsOfList(CListCtrl* pList);
// Adds the nine default actions when the list is empty, then one row per action.
void FillActionList(CListCtrl* pList);
void ClearShortcutTables();
// Binds the names and keys anew from the actions, so that a key the user changed no longer
// runs its action under the old key.
void RebuildShortcutBindings();
void SerializeShortcutTables(CArchive& ar);
// Mode 0 saves, 1 clears and loads, any other mode loads on top. 1 on success.
int LoadShortcutKeyTemplate(LPCSTR pszPath, int nMode);
// The action of the key with the current modifiers; SHORTCUT_UNBOUND when none.
int HandleShortcutKey(CShortcutHandler* pHandler, UINT nKey, WPARAM wParam, LPARAM lParam);
