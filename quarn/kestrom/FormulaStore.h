// The formulas the component manages: the engine's built-in indicators and the user's own
// formulas, which it keeps in the installation's "Setting\UserFormula.dat" (an archive of
// the engine's saved formula form) and enters into the engine's catalogue, so that other
// formulas and the windows find them by name.
#pragma once

#include <memory>
#include <vector>

#include "platform/platform.h"

class CExpression;

class CFormulaStore {
 public:
  struct Entry {
    CExpression* formula;  // the catalogue's
    BOOL user;
  };

  static CFormulaStore& Get();

  // Installs the engine's library and reads the user's formulas (once; later calls do
  // nothing). A damaged file gives an error line and reads as far as it is whole.
  void Load();
  // Forgets the user's formulas, in the store and in the catalogue (the component's close).
  void Unload();

  // Every formula of a type (1 indicators, 2 selection, 4 trading systems, 8 coloured
  // K-lines), the built-in ones first, each part by name.
  std::vector<Entry> List(int nType);
  // A formula by name (any case) and type, or null.
  CExpression* Find(const CString& strName, int nType);
  BOOL IsUserFormula(const CString& strName, int nType) const;

  // Compiles a formula; FALSE with the first error's text and byte position in the source.
  static BOOL CompileFormula(CExpression& formula, CString& strError, int& nPosition);
  // Stores a copy of a user formula that compiles (replacing one of the same name and
  // type) and writes the file; FALSE with the error when it does not compile, when its
  // name is empty or names a built-in formula, or when the file cannot be written.
  BOOL SaveUserFormula(const CExpression& formula, CString& strError, int& nPosition);
  BOOL DeleteUserFormula(const CString& strName, int nType);

  // The file of the user's formulas.
  static CString GetFilePath();

 private:
  CFormulaStore() = default;
  BOOL WriteFile(CString& strError);
  void EnterInCatalogue(const CExpression& formula);

  BOOL m_bLoaded = FALSE;
  // The user's formulas as saved; the catalogue holds a copy of each.
  std::vector<std::unique_ptr<CExpression>> m_user;
};

// The parameters of a formula as the editor shows them: "NAME=value" joined by ",".
CString FormulaParamsText(const CExpression* pFormula);
