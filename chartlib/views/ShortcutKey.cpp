/*
 * Turns key texts into key codes and back, and maps pressed keys to numbered actions that a
 * CShortcutHandler carries out. One shared set of tables holds the action records and two lookups
 * derived from them, by description and by key with modifiers. Editing an action record does not
 * change the lookups: RegisterAction or RebuildShortcutBindings must run before a new key takes
 * effect. A key press goes through HandleShortcutKey to the key lookup, and the id found there
 * selects the handler's virtual method in RunShortcutAction.
 */
#include "platform/platform.h"
#include "chartlib/views/ShortcutKey.h"

#include <cstdlib>

#include "core/files/ArchiveFileHeader.h"
#include "core/base/Paths.h"
#include "platform/afx/controls/ListCtrl.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/File.h"
#include "platform/sys/files/FileApi.h"
#include "platform/win/Input.h"

namespace {

struct Tables {
  CArray<ShortcutAction*, ShortcutAction*> actions;
  CMap<CString, LPCSTR, int, int> named;
  CMap<DWORD, DWORD, int, int> keys;
  Tables() { keys.InitHashTable(17); }
  // The tables own the action records; list rows and callers only borrow the pointers.
  ~Tables() {
    for (INT_PTR i = 0; i < actions.GetSize(); ++i) delete actions[i];
  }
};

Tables& TheTables() {
  static Tables tables;
  return tables;
}

// The keypad keys 0x60-0x6F by the names they print as.
struct KeypadName {
  WORD code;
  const char* name;
};
constexpr KeypadName kKeypad[] = {
    {0x61, "Num1"}, {0x62, "Num2"}, {0x63, "Num3"}, {0x64, "Num4"},   {0x65, "Num5"}, {0x66, "Num6"},
    {0x67, "Num7"}, {0x68, "Num8"}, {0x69, "Num9"}, {0x6A, "Num*"},   {0x6B, "Num+"}, {0x6C, "NumSep"},
    {0x6D, "Num-"}, {0x6E, "Num."}, {0x6F, "Num/"},
};

}  // namespace

// ---- Key texts ----

WORD KeyNameToCode(const CString& strName) {
  // Whole names are tried before the single character, since otherwise "F5" would end as the
  // letter F. With n = 5 it gives 0x70 + 5 - 1 = 0x74. Any other text counts by its first byte
  // alone, with a-z raised to capitals because the key codes of letters are those of the capitals.
  if (strName.IsEmpty()) return 0;
  for (int n = 1; n <= 12; ++n) {
    CString strF;
    strF.Format("F%d", n);
    if (strName.CompareNoCase(strF) == 0) return (WORD)(0x70 + n - 1);
  }
  for (const KeypadName& k : kKeypad)
    if (strName.CompareNoCase(k.name) == 0) return k.code;
  const unsigned char c = (unsigned char)strName[0];
  if (c >= 'a' && c <= 'z') return (WORD)(c - 'a' + 'A');
  return c;
}

// A code that is no digit, letter, F1-F12 or listed keypad key gives an empty text.
CString KeyCodeText(WORD wCode) {
  CString strText;
  if ((wCode >= 0x30 && wCode <= 0x39) || (wCode >= 0x41 && wCode <= 0x5A))
    strText.Format("%c", (char)wCode);
  else if (wCode >= 0x70 && wCode <= 0x7B)
    strText.Format("F%d", wCode - 0x70 + 1);
  else
    for (const KeypadName& k : kKeypad)
      if (k.code == wCode) strText = k.name;
  return strText;
}

CString ShortcutKey::ToText() const {
  CString strText;
  if (modifiers & SHORTCUT_CTRL) strText += "Ctrl+";
  if (modifiers & SHORTCUT_SHIFT) strText += "Shift+";
  if (modifiers & SHORTCUT_ALT) strText += "Alt+";
  return strText + KeyCodeText(key);
}

ShortcutKey ShortcutKey::Parse(const CString& strText) {
  ShortcutKey result;
  if (strText.IsEmpty()) return result;
  // The keypad's plus ends the text with the separator itself.
  CString strRest = strText, strLast;
  // Splitting at '+' would tear this name apart, so it is cut off first. "Ctrl+Num+" leaves
  // "Ctrl+", which splits into "Ctrl" and an empty part that matches no modifier.
  if (strRest.GetLength() >= 4 && strRest.Right(4).CompareNoCase("Num+") == 0) {
    strLast = strRest.Right(4);
    strRest = strRest.Left(strRest.GetLength() - 4);
  }
  CStringArray parts;
  int nStart = 0;
  // The test includes the end position, so even an empty rest yields one part and the access to
  // the last part below stays in range.
  while (nStart <= strRest.GetLength()) {
    const int nPlus = strRest.Find('+', nStart);
    parts.Add(nPlus < 0 ? strRest.Mid(nStart) : strRest.Mid(nStart, nPlus - nStart));
    if (nPlus < 0) break;
    nStart = nPlus + 1;
  }
  // Without a keypad plus, the last part is the key and the others are modifiers: "Ctrl+F5" gives
  // SHORTCUT_CTRL and 0x74. Unknown modifier names are ignored.
  if (strLast.IsEmpty()) {
    strLast = parts[parts.GetSize() - 1];
    parts.RemoveAt(parts.GetSize() - 1);
  }
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    if (parts[i].CompareNoCase("Ctrl") == 0) result.modifiers |= SHORTCUT_CTRL;
    if (parts[i].CompareNoCase("Shift") == 0) result.modifiers |= SHORTCUT_SHIFT;
    if (parts[i].CompareNoCase("Alt") == 0) result.modifiers |= SHORTCUT_ALT;
  }
  result.key = KeyNameToCode(strLast);
  return result;
}

void ShortcutKey::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << modifiers << key;
  else
    ar >> modifiers >> key;
}

// ---- Tables ----

CArray<ShortcutAction*, ShortcutAction*>& GetShortcutActions() { return TheTables().actions; }

void SetNamedAction(const CString& strName, int nId) { TheTables().named.SetAt(strName, nId); }

BOOL LookupNamedAction(const CString& strName, int& nId) { return TheTables().named.Lookup(strName, nId); }

// The key fills the high word and the modifiers the low word, so F5 alone is 0x00740000.
// HandleShortcutKey must build its lookup value the same way. Setting a combination again replaces
// its action.
void SetKeyAction(WORD wModifiers, WORD wKey, int nId) {
  TheTables().keys.SetAt(((DWORD)wKey << 16) | wModifiers, nId);
}

BOOL LookupKeyAction(DWORD dwCombined, int& nId) { return TheTables().keys.Lookup(dwCombined, nId); }
int GetNamedActionCount() { return (int)TheTables().named.GetCount(); }
int GetKeyActionCount() { return (int)TheTables().keys.GetCount(); }

// The name lookup uses the description, not the action's name. An action with neither description
// nor key registers nothing.
void RegisterAction(const ShortcutAction& action) {
  if (!action.description.IsEmpty()) SetNamedAction(action.description, action.id);
  if (action.key.modifiers || action.key.key) SetKeyAction(action.key.modifiers, action.key.key, action.id);
}

void RegisterActionsOfList(CListCtrl* pList) {
  if (!pList) return;
  for (int i = 0; i < pList->GetItemCount(); ++i)
    if (auto* pAction = reinterpret_cast<ShortcutAction*>(pList->GetItemData(i))) RegisterAction(*pAction);
}

// The built-in actions are made only while the table is empty, even when no list is given. Each
// one's id is its position in kNames, so that order must match cases 0 to 8 of RunShortcutAction.
void FillActionList(CListCtrl* pList) {
  auto& actions = GetShortcutActions();
  if (actions.GetSize() == 0) {
    static const char* const kNames[] = {
        "\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8",  // 成交明细
        "\xB7\xD6\xBC\xDB\xB1\xED",  // 分价表
        "\xC9\xCF\xD6\xA4\xC1\xEC\xCF\xC8",  // 上证领先
        "\xC9\xEE\xD6\xA4\xC1\xEC\xCF\xC8",  // 深证领先
        "\xC8\xD5\xCF\xDF/\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\xC7\xD0\xBB\xBB",  // 日线/分时走势切换
        "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9",  // 自选板块
        "\xC8\xD5\xCF\xDF\xD6\xDC\xC6\xDA-\xB2\xD9\xD7\xF7",  // 日线周期-操作
        "\xC8\xD5\xCF\xDF\xD6\xDC\xC6\xDA+\xB2\xD9\xD7\xF7",  // 日线周期+操作
        "\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF",  // 个股资料
    };
    for (int i = 0; i < 9; ++i) {
      auto* pAction = new ShortcutAction;
      pAction->id = i;
      pAction->name = kNames[i];
      actions.Add(pAction);
    }
  }
  if (!pList) return;
  for (INT_PTR i = 0; i < actions.GetSize(); ++i) {
    ShortcutAction* pAction = actions[i];
    const int nRow = pList->InsertItem(pList->GetItemCount(), pAction->name);
    pList->SetItemText(nRow, 1, pAction->key.ToText());
    pList->SetItemText(nRow, 2, pAction->description);
    // The row points at the table's own record, so rows filled here must not be used after
    // ClearShortcutTables.
    pList->SetItemData(nRow, (DWORD_PTR)pAction);
  }
}

void ClearShortcutTables() {
  Tables& t = TheTables();
  for (INT_PTR i = 0; i < t.actions.GetSize(); ++i) delete t.actions[i];
  t.actions.RemoveAll();
  t.named.RemoveAll();
  t.keys.RemoveAll();
}

// Both lookups are emptied first so that keys and descriptions an action no longer has stop
// working. If two actions share a key, the later one gets it.
void RebuildShortcutBindings() {
  Tables& t = TheTables();
  t.named.RemoveAll();
  t.keys.RemoveAll();
  for (INT_PTR i = 0; i < t.actions.GetSize(); ++i) RegisterAction(*t.actions[i]);
}

// Three counted sections follow one another: actions, names, keys. Reading must take the same
// fields in the same order as writing. Reading adds to what the tables already hold.
void SerializeShortcutTables(CArchive& ar) {
  Tables& t = TheTables();
  if (ar.IsStoring()) {
    ar << (INT32)t.actions.GetSize();
    for (INT_PTR i = 0; i < t.actions.GetSize(); ++i) {
      ShortcutAction* p = t.actions[i];
      ar << (INT32)p->id << p->name << p->description;
      p->key.Serialize(ar);
    }
    ar << (INT32)t.named.GetCount();
    for (POSITION pos = t.named.GetStartPosition(); pos;) {
      CString strName;
      int nId = 0;
      t.named.GetNextAssoc(pos, strName, nId);
      ar << strName << (INT32)nId;
    }
    ar << (INT32)t.keys.GetCount();
    for (POSITION pos = t.keys.GetStartPosition(); pos;) {
      DWORD dwKey = 0;
      int nId = 0;
      t.keys.GetNextAssoc(pos, dwKey, nId);
      ar << (INT32)dwKey << (INT32)nId;
    }
    return;
  }
  INT32 n;
  ar >> n;
  for (INT32 i = 0; i < n; ++i) {
    auto* p = new ShortcutAction;
    try {
      INT32 nId;
      ar >> nId >> p->name >> p->description;
      p->id = nId;
      p->key.Serialize(ar);
    } catch (...) {
      // The record joins the table only after it is read completely, so a failed read must free it
      // here. Actions read earlier stay in the table.
      delete p;
      throw;
    }
    t.actions.Add(p);
  }
  ar >> n;
  for (INT32 i = 0; i < n; ++i) {
    CString strName;
    INT32 nId;
    ar >> strName >> nId;
    int nOld;
    // An existing binding wins over the one in the file; the keys below follow the same rule.
    if (!t.named.Lookup(strName, nOld)) t.named.SetAt(strName, nId);
  }
  ar >> n;
  for (INT32 i = 0; i < n; ++i) {
    INT32 nKey, nId;
    ar >> nKey >> nId;
    int nOld;
    if (!t.keys.Lookup((DWORD)nKey, nOld)) t.keys.SetAt((DWORD)nKey, nId);
  }
}

// Mode 0 saves, mode 1 replaces the tables and any other mode merges the file into them. The
// file's existence is checked before clearing, so a missing file leaves the current tables intact.
int LoadShortcutKeyTemplate(LPCSTR pszPath, int nMode) {
  if (!pszPath) return 0;
  if (nMode == 0) return SaveArchivedFile(pszPath, ArchiveFileHeader{}, [](CArchive& ar) { SerializeShortcutTables(ar); }) ? 1 : 0;
  if (::GetFileAttributes(pszPath) == INVALID_FILE_ATTRIBUTES) return 0;
  if (nMode == 1) ClearShortcutTables();
  return LoadArchivedFile(pszPath, nullptr, [](CArchive& ar) { SerializeShortcutTables(ar); }) ? 1 : 0;
}

// ---- The pressed key ----

int CShortcutHandler::HandleShortcutKey(UINT nKey, WPARAM wParam, LPARAM lParam) {
  return ::HandleShortcutKey(this, nKey, wParam, lParam);
}

int CShortcutHandler::RunShortcutAction(int nId, UINT nKey, WPARAM wParam, LPARAM lParam) {
  switch (nId) {
    case 0: return OnShowTicks(nKey, 0);
    case 1: return OnShowPriceTable(nKey, 0);
    case 2: return OnShanghaiLeaders(nKey);
    case 3: return OnShenzhenLeaders(nKey);
    case 4: return OnToggleDayIntraday(nKey);
    case 5: return OnWatchListBlock(nKey);
    case 6: return OnPeriodDown(nKey, wParam, lParam);
    case 7: return OnPeriodUp(nKey, wParam, lParam);
    case 8: return OnSecurityProfile(nKey);
    case 9: return OnShortcutAction9(nKey);
    case 10: return OnShortcutAction10(nKey);
    case 11: return OnShortcutAction11(nKey);
    case 12: return OnShortcutAction12(nKey);
    case 13: return OnShortcutAction13(nKey);
    case 14: return OnShortcutAction14(nKey);
    case 15: return OnShortcutAction15(nKey);
    default: return SHORTCUT_UNBOUND;
  }
}

int HandleShortcutKey(CShortcutHandler* pHandler, UINT nKey, WPARAM wParam, LPARAM lParam) {
  if (!pHandler) return SHORTCUT_UNBOUND;
  WORD wModifiers = 0;
  // GetKeyState sets the high bit of its short result while a key is down, which makes the value
  // negative.
  if (::GetKeyState(VK_CONTROL) < 0) wModifiers |= SHORTCUT_CTRL;
  if (::GetKeyState(VK_SHIFT) < 0) wModifiers |= SHORTCUT_SHIFT;
  if (::GetKeyState(VK_MENU) < 0) wModifiers |= SHORTCUT_ALT;
  int nId;
  // The modifiers must match exactly: a binding for Ctrl+F5 does not answer Ctrl+Shift+F5. Ids
  // come from files too, hence the range check before dispatch.
  if (!LookupKeyAction(((DWORD)(WORD)nKey << 16) | wModifiers, nId) || nId < 0 || nId > 15) return SHORTCUT_UNBOUND;
  return pHandler->RunShortcutAction(nId, nKey, wParam, lParam);
}
