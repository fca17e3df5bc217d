// The formulas the component manages: the engine's built-in indicators and the user's own
// formulas, which it keeps in the installation's "Setting\UserFormula.dat" (an archive of
// the engine's saved formula form) and enters into the engine's catalogue, so that other
// formulas and the windows find them by name. The same file keeps the parameter values the
// user gave a built-in formula: the built-in keeps the text of the running version and takes
// only the values back.
#pragma once

#include <memory>
#include <vector>

#include "platform/platform.h"

class CExpression;
class OrderedValueMap;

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
  // Forgets the user's formulas, in the store and in the catalogue, and gives the catalogue
  // the built-ins with their defaults again (the component's close).
  void Unload();

  // Every formula of a type (1 indicators, 2 selection, 4 trading systems, 8 coloured
  // K-lines), the built-in ones first, each part by name; the reports' own measures are left
  // out.
  std::vector<Entry> List(int nType);
  // A formula by name (any case) and type, or null.
  CExpression* Find(const CString& strName, int nType);
  BOOL IsUserFormula(const CString& strName, int nType) const;
  // A formula of the engine's own (not one of the user's), by name (any case) and type.
  BOOL IsBuiltIn(const CString& strName, int nType);

  // Compiles a formula; FALSE with the first error's text and byte position in the source.
  static BOOL CompileFormula(CExpression& formula, CString& strError, int& nPosition);
  // Stores a copy of a user formula that compiles (replacing one of the same name and
  // type) and writes the file; FALSE with the error when it does not compile, when its
  // name is empty or names a built-in formula, or when the file cannot be written.
  BOOL SaveUserFormula(const CExpression& formula, CString& strError, int& nPosition);
  BOOL DeleteUserFormula(const CString& strName, int nType);
  // Gives a built-in formula the parameter values of the formula given, which names it and
  // carries its text, its description and its parameters' names unchanged: the catalogue and
  // the program take the built-in with those values and the file keeps them. Values that are
  // the built-in's own defaults drop what was kept, so that the built-in is as it ships again.
  // FALSE with the reason when the formula is no built-in or changes more than the values
  // (nothing changed then), or when the file cannot be written.
  BOOL SaveBuiltInParams(const CExpression& formula, CString& strError);
  // The built-in formulas whose parameter values the user changed, with those values.
  std::vector<const CExpression*> GetAdjustedBuiltIns() const;
  // A built-in formula as the engine gives it, with its default parameters; null for a
  // name that is no built-in.
  const CExpression* GetBuiltInDefaults(const CString& strName, int nType);
  // Imports a formula file (the form of the user's formula file, as a received ".fun" has
  // it): every formula in it is stored as SaveUserFormula stores one. All or nothing: FALSE
  // with the reason, and nothing changed, when the file cannot be read whole or one of its
  // formulas would not be saved; FALSE also when the user's file cannot be written.
  BOOL ImportFile(const CString& strPath, CString& strError);

  // The file of the user's formulas.
  static CString GetFilePath();

 private:
  CFormulaStore() = default;
  BOOL WriteFile(CString& strError);
  // The formulas of a file in the user's formula form, as far as it is whole: TRUE when all
  // its formulas were read; FALSE with the reason (empty when the file cannot be opened).
  static BOOL ReadFormulaFile(const CString& strPath, std::vector<std::unique_ptr<CExpression>>& formulas,
                              CString& strError);
  // The copy of a formula that SaveUserFormula would keep (name trimmed, compiled), or null
  // with the reason when it would refuse it.
  std::unique_ptr<CExpression> CheckUserFormula(const CExpression& formula, CString& strError, int& nPosition);
  // Keeps a checked formula in place of one of the same name and type, and hands it on.
  void Keep(std::unique_ptr<CExpression> pFormula);
  void EnterInCatalogue(const CExpression& formula);
  // A built-in with the values of the table's parameters of its own names (the others keep
  // theirs) enters the catalogue; with its defaults only, the built-in as it ships does.
  // Answers the formula the catalogue now holds.
  const CExpression* AdjustBuiltIn(const CString& strName, int nType, const OrderedValueMap* pValues);

  struct Adjusted {
    std::unique_ptr<CExpression> original;  // as the engine gives it, back in the catalogue at the close
    std::unique_ptr<CExpression> formula;   // its text with the user's values; the catalogue holds a copy
  };
  Adjusted* FindAdjusted(const CString& strName, int nType);

  BOOL m_bLoaded = FALSE;
  // The user's formulas as saved; the catalogue holds a copy of each.
  std::vector<std::unique_ptr<CExpression>> m_user;
  std::vector<Adjusted> m_adjusted;
};

// The parameters of a formula as the editor shows them: "NAME=value" joined by ",".
CString FormulaParamsText(const CExpression* pFormula);
