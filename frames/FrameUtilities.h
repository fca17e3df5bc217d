// Small operations of the page frames that the command handlers, the main frame, the page
// views and the request code share: the keyboard wizard's commands, external programs and
// plug-ins, the market variants of menu families, the navigation bar and tool windows, the
// page-edit switch, the text request 0x0506 and a name=value list.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

class CExtDataDll;
class CKPBaseView;
class CControlBar;
class StockRecord;
struct SiteBlock;

// ---- The keyboard wizard ----
// The formula component's window for a command and its argument; null without the component.
CWnd* KeyboardWizardCommand(void* pCommand, void* pArgument);
// The wizard opened on the window itself (not beside its rectangle) for a key message.
CWnd* ShowKeyboardWizardAtWindow(CWnd* pWnd, const MSG* pMsg);

// ---- External programs ----
// One running process: its id, its program's file name and, where known, its full path.
struct RunningProcess {
  DWORD dwId = 0;
  std::string strName;
  std::string strPath;
};
// The first process that runs the program of pszPath: the same file name (case ignored) and,
// where both paths are known and the requested one names a folder, the same path. -1 for none.
int FindProcessOfProgram(LPCSTR pszPath, const std::vector<RunningProcess>& processes);
// Where the running processes are read and how one of them is brought forward.
struct ProcessSource {
  std::vector<RunningProcess> (*pfnList)();
  BOOL (*pfnActivate)(DWORD dwId);
};
// This machine's processes and their windows.
ProcessSource MachineProcesses();
// Runs a configured program: a ".dll" plug-in through its loader's GetOutData (the fourth text
// is the data kind), a program that already runs among the processes is brought forward (33),
// anything else goes to the shell (its result: above 32 on success). 0 for an empty path.
int StartExternalProgram(LPCSTR pszPath, LPCSTR pszParameters, LPCSTR pszFolder, LPCSTR pszFourth,
                         const ProcessSource& processSource = MachineProcesses());

// ---- Market variants ----
// The variant of a menu family (24100, 24200, ...) for a market class; -1 with the market
// word of the active page's security; other ids unchanged; -1 when no variant fits.
int GetMarketCommandId(int nFamilyId, int nMarketWord);
// The market class of a market word, or with -1 that of the active page's security.
int GetCurrentMarketType(int nMarketWord);

// ---- Bars and tool windows ----
// The navigation tool bar (dialog bar 4112), made on the first call with bCreate.
CControlBar* GetNavToolBar(BOOL bCreate);
CWnd* FindNavToolBarButton(int nFolder);
void ShowNavToolBar(BOOL bShow);
// Position 0: top-left of the MDI client area, 1: centred over the main window, 2: the
// window's corner at the client area's bottom-right.
BOOL CenterToolWindow(CWnd* pWnd, int nPosition);
// The tool-window kind of a command (selection 137, report analysis 134/144/135/136), -1.
int MapToolWindowKind(UINT nID);
// The page template of a table-kind record (type, word, market, ..., mark), -1.
int GetTemplateOfTableKind(const void* pRecord);
// Flips the main frame's page-edit switch and its companion, with the message that says so.
void TogglePageEditMode();
// The plug-in loader of a file (one per file name) and the info library's loader.
CExtDataDll* GetToolWindowLoader(LPCSTR pszFile);
CExtDataDll* GetSarnetDll();
// The frame's page view: its first child when that is one, else the page view above pWnd.
CKPBaseView* FindPageView(CWnd* pFrame, CWnd* pWnd);

// ---- Requests and records ----
// The text request 0x0506: header (count n = ceil((length + 9) / 8)), the value, the text's
// length and the text with zero fill; 20 + 8n bytes, owned by the caller (delete[]).
BYTE* BuildInfoTextRequest(LPCSTR pszText, BYTE cSequence, INT32 nValue, WORD* pLength);
int CountSiteMarketSwitches(const SiteBlock* pSite);

// A list of "name=value" pieces of a text cut at a separator.
class KeyValueList {
 public:
  struct Node {
    CString strPiece;   // the whole piece
    char* pszName;      // the piece cut at its first "="
    char* pszValue;     // the text after that "=", null without one
    Node* pNext;
  };
  KeyValueList() = default;
  KeyValueList(const KeyValueList&) = delete;
  KeyValueList& operator=(const KeyValueList&) = delete;
  ~KeyValueList() { Clear(); }

  // Cuts pszText (writing zeros over the separators) into nodes appended to the list; the
  // piece after the last separator is the last node, empty too. FALSE when memory fails.
  bool Parse(char* pszText, char cSeparator);
  void Clear();
  Node* Head() const { return m_pHead; }
  int Count() const;

 private:
  Node* m_pHead = nullptr;
};
