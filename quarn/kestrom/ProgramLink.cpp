/*
 * Joins the formulas and marks kept here to the running program. Attach takes the program's shared
 * block, hands over the user's formulas and the adjusted built-ins as serialized bytes, and then
 * sets the common marks on the program's own formulas. The marks live in one list in memory, which
 * is read from a file on first use, changed by NoteMark and written only by SaveMarks. The
 * program's record is kept as a pointer, not copied, so it must stay alive until Reset.
 */
#include "quarn/kestrom/ProgramLink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/base/Paths.h"
#include "formula/batch/KestromShell.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/ExpValue.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"
#include "quarn/kestrom/FormulaStore.h"
#include "core/base/KeptFile.h"

namespace {

constexpr DWORD kMarksMagic = 0x4B52414D;  // "MARK"
constexpr WORD kMarksVersion = 1;
constexpr DWORD kCommonMark = 0x1;
// The block's fixed entries: three formula maps, the indicator-list command, the data
// source, the line colours and the pictures; the program's record comes after them.
constexpr INT_PTR kFixedEntries = 7;
constexpr INT_PTR kListCommandEntry = 3;
constexpr int kFormulaTypes[] = {1, 2, 4, 8};

BOOL SameMark(const CProgramLink::Mark& m, const CString& strName, int nType) {
  return m.type == nType && m.name.CompareNoCase(strName) == 0;
}

}  // namespace

CProgramLink& CProgramLink::Get() {
  static CProgramLink link;
  return link;
}

CString CProgramLink::GetMarksPath() { return GetPathOfType(PATH_SETTING) + "CommonIndicators.dat"; }

// Marks not saved yet are lost here; the next use reads the file again.
void CProgramLink::Reset() {
  m_pShell = nullptr;
  m_pfnListCommand = nullptr;
  m_marks.clear();
  m_bMarksRead = FALSE;
}

BOOL CProgramLink::Connect(HWND hMainWnd) {
  if (!hMainWnd || !::IsWindow(hMainWnd)) return FALSE;
  const UINT nCompileData = ::RegisterWindowMessage("Compile Data");
  return Attach(reinterpret_cast<const CPtrArray*>(::SendMessage(hMainWnd, nCompileData, 0, 0)));
}

BOOL CProgramLink::Attach(const CPtrArray* pBlock) {
  // At least 8 entries are needed: the 7 fixed ones and the record, which is taken from the last
  // place. Magic and size must both fit, since a record of another layout would yield wrong
  // function pointers. A refusal leaves an earlier connection as it was.
  if (!pBlock || pBlock->GetSize() <= kFixedEntries) return FALSE;
  const auto* pShell = static_cast<const KestromShellRecord*>(pBlock->GetAt(pBlock->GetSize() - 1));
  if (!pShell || pShell->magic != KestromShellRecord::MAGIC || pShell->size != sizeof(KestromShellRecord)) {
    WriteQuelboError("ProgramLink", __LINE__, "the program's shared block has no record of the program");
    return FALSE;
  }
  m_pShell = pShell;
  m_pfnListCommand = reinterpret_cast<int (*)(CExpValue*, char, LPCSTR)>(pBlock->GetAt(kListCommandEntry));
  // The user's formulas first, so that marks on them are found.
  CFormulaStore& store = CFormulaStore::Get();
  for (int nType : kFormulaTypes)
    for (const CFormulaStore::Entry& entry : store.List(nType))
      if (entry.user && entry.formula) HandFormula(*entry.formula);
  // The built-ins whose parameters the user changed: the program keeps its own texts and
  // takes the values.
  for (const CExpression* pAdjusted : store.GetAdjustedBuiltIns()) HandFormula(*pAdjusted);
  RestoreMarks();
  return TRUE;
}

BOOL CProgramLink::HandFormula(const CExpression& formula) {
  if (!m_pShell || !m_pShell->enterFormula) return FALSE;
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    const_cast<CExpression&>(formula).Serialize(ar);
    // Closing flushes the archive, so the length read next is complete. It is read before Detach,
    // which gives up the buffer. The buffer is freed right after the call, so the program must be
    // done with the bytes when it returns.
    ar.Close();
  }
  const int nLength = int(file.GetLength());
  BYTE* pSaved = file.Detach();
  const int nEntered = m_pShell->enterFormula(pSaved, nLength);
  std::free(pSaved);
  if (!nEntered) WriteQuelboError("ProgramLink", __LINE__, "the program did not take the formula " + formula.name);
  return nEntered != 0;
}

void CProgramLink::WithdrawFormula(const CString& strName, int nType) {
  if (m_pShell && m_pShell->removeFormula) m_pShell->removeFormula(strName, nType);
}

void CProgramLink::ReadMarks() {
  if (m_bMarksRead) return;
  // Set before the reading, so a missing or unreadable file counts as an empty list and is not
  // tried again until Reset.
  m_bMarksRead = TRUE;
  m_marks.clear();
  CFile file;
  if (!file.Open(GetMarksPath(), CFile::modeRead | CFile::shareDenyWrite)) return;
  CommonMarksHeader header{};
  if (file.Read(&header, sizeof header) != sizeof header || header.magic != kMarksMagic ||
      header.version != kMarksVersion) {
    WriteQuelboError("ProgramLink", __LINE__, "CommonIndicators.dat: not a file of common indicators");
    return;
  }
  for (WORD i = 0; i < header.count; ++i) {
    CommonMarkRecord record{};
    if (file.Read(&record, sizeof record) != sizeof record) {
      WriteQuelboError("ProgramLink", __LINE__, "CommonIndicators.dat is cut short: the marks read so far are kept");
      break;
    }
    // A name that fills its whole field has no terminator; zeroing the last byte ends the text
    // inside the record.
    record.name[sizeof record.name - 1] = 0;
    if (record.name[0]) m_marks.push_back(Mark{record.name, record.type});
  }
}

const std::vector<CProgramLink::Mark>& CProgramLink::GetMarks() {
  ReadMarks();
  return m_marks;
}

void CProgramLink::NoteMark(const CExpression* pFormula) {
  if (!pFormula || pFormula->name.IsEmpty()) return;
  ReadMarks();
  const CString strName = pFormula->name;
  const int nType = pFormula->type;
  // Removing the old entry first avoids duplicates and moves a renewed mark to the end: A, B, C
  // with A marked again becomes B, C, A. The match ignores case but not type.
  std::erase_if(m_marks, [&](const Mark& m) { return SameMark(m, strName, nType); });
  const BOOL bCommon = pFormula->TestStyle(kCommonMark);
  // Later marks come later in the list: the page tells them in its list's order.
  if (bCommon) m_marks.push_back(Mark{strName, nType});
  if (CExpression* pOwn = CFormulaStore::Get().Find(strName, nType)) {
    if (bCommon)
      pOwn->SetStyle(kCommonMark);
    else
      pOwn->ClearStyle(kCommonMark);
  }
}

BOOL CProgramLink::SaveMarks() {
  // Without this read, a save before any other use would write an empty list over the kept marks.
  ReadMarks();
  // Written beside and then moved over the old file, so that a failed write keeps it.
  const CString strPath = GetMarksPath();
  const CString strTemp = strPath + ".new";
  CFile file;
  if (!file.Open(strTemp, CFile::modeCreate | CFile::modeWrite)) {
    WriteQuelboError("ProgramLink", __LINE__, "cannot write " + strTemp);
    return FALSE;
  }
  std::vector<CommonMarkRecord> records;
  for (const Mark& m : m_marks) {
    // One byte of the field is needed for the terminator. A longer name is left out of the file
    // but stays in the list in memory.
    if (m.name.GetLength() >= int(sizeof(CommonMarkRecord::name))) {
      WriteQuelboError("ProgramLink", __LINE__, "a common indicator's name is too long to keep: " + m.name);
      continue;
    }
    CommonMarkRecord record{};
    record.type = BYTE(m.type);
    std::memcpy(record.name, m.name.GetString(), size_t(m.name.GetLength()));
    records.push_back(record);
    // The header counts in 16 bits, so 65535 records are the most it can tell.
    if (records.size() == 0xFFFF) break;
  }
  const CommonMarksHeader header{kMarksMagic, kMarksVersion, WORD(records.size())};
  BOOL bWritten = TRUE;
  try {
    file.Write(&header, sizeof header);
    if (!records.empty()) file.Write(records.data(), UINT(records.size() * sizeof(CommonMarkRecord)));
    file.Close();
  } catch (CException* e) {
    e->Delete();
    bWritten = FALSE;
  }
  if (!bWritten || !CommitKeptFile(strTemp, strPath)) {
    ::DeleteFile(strTemp);
    WriteQuelboError("ProgramLink", __LINE__, "cannot write " + strPath);
    return FALSE;
  }
  return TRUE;
}

// A mark whose formula the program does not have is passed over but stays in the list, so a later
// save keeps it. The result counts the marks set in the program.
int CProgramLink::RestoreMarks() {
  ReadMarks();
  if (!m_pShell || !m_pShell->findFormula) return 0;
  int nFound = 0;
  for (const Mark& m : m_marks) {
    CExpValue* pHolder = m_pShell->findFormula(m.name, m.type);
    CExpression* pFormula = pHolder ? pHolder->GetExpression() : nullptr;
    if (!pFormula) continue;
    pFormula->SetStyle(kCommonMark);
    if (m_pfnListCommand) m_pfnListCommand(pHolder, '+', nullptr);
    if (CExpression* pOwn = CFormulaStore::Get().Find(m.name, m.type)) pOwn->SetStyle(kCommonMark);
    ++nFound;
  }
  return nFound;
}
