// The component's link to the program through the shared block that the main window gives
// for "Compile Data" 0: the user's formulas are handed to the program's catalogue, and the
// common-indicator marks the program tells of are kept in "Setting\CommonIndicators.dat"
// and given back to the program's common list when the component starts again.
#pragma once

#include <vector>

#include "platform/platform.h"

class CExpression;
class CExpValue;
struct KestromShellRecord;

#pragma pack(push, 1)
struct CommonMarksHeader {
  DWORD magic;
  WORD version;
  WORD count;  // records that follow
};
// One common indicator, in the order of the program's list.
struct CommonMarkRecord {
  BYTE type;
  char name[63];  // zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(CommonMarksHeader) == 8);
static_assert(sizeof(CommonMarkRecord) == 64);

class CProgramLink {
 public:
  struct Mark {
    CString name;
    int type;
  };

  static CProgramLink& Get();

  // Asks the main window for the shared block and attaches to it.
  BOOL Connect(HWND hMainWnd);
  // Takes the block: FALSE when its last entry is not the program's record. Then hands over
  // every user formula and the parameter values of the built-ins the user changed, and gives
  // back the saved common marks.
  BOOL Attach(const CPtrArray* pBlock);
  BOOL IsAttached() const { return m_pShell != nullptr; }
  // Forgets the block and the marks read (the component's close).
  void Reset();

  // A user formula saved or deleted in the component, or a built-in whose parameter values
  // the user changed (nothing while unattached).
  BOOL HandFormula(const CExpression& formula);
  void WithdrawFormula(const CString& strName, int nType);

  // The program's formula whose common mark (style bit 0) was set or cleared.
  void NoteMark(const CExpression* pFormula);
  // Writes the marks; FALSE (with an error line) when the file cannot be written.
  BOOL SaveMarks();
  // Marks the saved common indicators in the program and lists them in its common list, in
  // the saved order; answers how many were found.
  int RestoreMarks();
  const std::vector<Mark>& GetMarks();

  static CString GetMarksPath();

 private:
  CProgramLink() = default;
  void ReadMarks();

  const KestromShellRecord* m_pShell = nullptr;
  int (*m_pfnListCommand)(CExpValue*, char, LPCSTR) = nullptr;
  std::vector<Mark> m_marks;
  BOOL m_bMarksRead = FALSE;
};
