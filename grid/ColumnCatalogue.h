// The process-wide column catalogue: every report column id with its heading, format and
// alignment words, decimals and default width, kept in named groups by id range. The column
// id is also the string id of its default heading (10047 "名称", 10058 "代码").
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

// What a definition word of -1 stands for, and what a cell without a definition uses.
extern DWORD DefaultColumnFormat;  // 0x75
extern DWORD DefaultColumnAlign;   // 0x26: right, vertically centred, single line

// The width in characters of a column without a definition.
constexpr int kUndefinedColumnChars = 7;

// Not packed: it holds strings and an array, which need their alignment.
class CColumnDef {
 public:
  // -1 for `format` or `align` means the process default.
  CColumnDef(WORD wId, int nFormat, int nAlign, int nAltFormat, int nAltAlign, int nDigits, int nWidth);

  CString name;           // heading
  DWORD format;           // format flags of the data cells; cells point at this word
  DWORD align;            // DrawText format of the data cells; cells point at this word
  int altFormat;          // the analysis and detail grids' format word, -1 not set
  int altAlign;           // the detail grids' alignment, -1 not set
  int digits;             // decimals of the analysis grids, -1 not set
  signed char width;      // default width in characters
  signed char savedWidth; // the width last saved or read from the property file
  CString caption;        // caption of a compound column, empty for ordinary ones
  std::vector<CColumnDef*> subColumns;  // the columns under the caption (not owned)
  int colourItem = -1;    // the display colour chosen for the values, -1 the column's own
};

enum ColumnGroupKind : BYTE {
  COLUMN_GROUP_ORDINARY = 1,
  COLUMN_GROUP_INTERNAL = 2,  // definitions made on demand; the column chooser hides it
  COLUMN_GROUP_USER = 3,      // formula output columns
  COLUMN_GROUP_INFO = 4,      // info and mail fields
};

enum ColumnGroupFlags : BYTE {
  COLUMN_GROUP_APPLY_SAVED = 0x01,   // saved property lines apply when definitions are added
  COLUMN_GROUP_KEEP_HEADING = 0x02,  // a saved line never names the column
};

class CColumnGroup {
 public:
  explicit CColumnGroup(size_t nHashSize = 0);
  ~CColumnGroup();
  CColumnGroup(const CColumnGroup&) = delete;
  CColumnGroup& operator=(const CColumnGroup&) = delete;

  // Names the definition (saved property line or string table), records the id and stores
  // the definition under it (a null one too). `strLine` receives the saved line when one
  // was read. `pszPropertyFile` names the saved lines' file when the caller has it at hand
  // (null: the settings folder's; "": there is none, nothing is read).
  void AddColumnDef(WORD wId, CColumnDef* pDef, CString& strLine, LPCSTR pszGroupName,
                    LPCSTR pszPropertyFile = nullptr);
  // Stores a definition under its id as it is: no heading lookup, no saved line.
  void StoreColumnDef(WORD wId, CColumnDef* pDef);
  // The definition of an id (null when absent or stored as null); `bFound` tells which.
  CColumnDef* Lookup(WORD wId, bool* pbFound = nullptr) const;
  // Forgets an id and frees its definition; FALSE when the group lacks it.
  BOOL RemoveColumnDef(WORD wId);
  int GetCount() const { return (int)m_defs.size(); }

  CString m_name;
  BYTE m_kind = COLUMN_GROUP_ORDINARY;
  BYTE m_flags = COLUMN_GROUP_APPLY_SAVED;
  std::vector<WORD> m_order;  // ids in the order they were added

 private:
  std::unordered_map<WORD, CColumnDef*> m_defs;
};

// Builds every group once; later calls do nothing while the catalogue holds a group.
void BuildColumnCatalogue();
// Frees every group with its definitions.
void DestroyColumnCatalogue();

// The group name of an id by its range; empty for an id in no group.
CString GetColumnGroupName(WORD wId);
CColumnGroup* FindColumnGroup(LPCSTR pszName);
// Enters a group under its name; a null group or an empty name is ignored.
void RegisterColumnGroup(LPCSTR pszName, CColumnGroup* pGroup);
// The groups in the catalogue, by name.
const std::map<std::string, CColumnGroup*>& GetColumnCatalogue();

// The definition of a column id: the group's, or for an internal id a new width-12
// placeholder headed by the decimal id; null for an id without one.
CColumnDef* LookupColumnDef(WORD wId);
// The heading of an id, or "无" when it has no definition.
CString GetColumnName(WORD wId);
// Addresses of a definition's second format and alignment words (null without definition):
// a write through them changes the column in every grid.
int* GetColumnFlagsById(WORD wId);
int* GetColumnAltAlignById(WORD wId);
// Sets the caption of the head column and links the further ids (ending at -1 or 0) under
// it; sub-ids without definition are skipped, a head without one does nothing.
void LinkCompoundColumns(LPCSTR pszCaption, int nHeadId, ...);

// ---- Saved column properties: "ColProperty.cfg" in the settings folder ----
// Section = group name, key = the id in decimal, value "heading;format;align;altFormat;
// altAlign;digits;width".
CString GetColumnPropertyFile();
// TRUE when a non-empty line was found; an empty section means the id's group, no file the
// settings folder's.
BOOL ReadColumnProperty(WORD wId, CString& strLine, LPCSTR pszSection = nullptr, LPCSTR pszFile = nullptr);
// Writes the definition's line (width copied to savedWidth first); nothing without one.
BOOL WriteColumnProperty(WORD wId, CColumnDef* pDef, LPCSTR pszSection = nullptr, LPCSTR pszFile = nullptr);
// Forgets a column's saved properties and its definition: only for an id whose group applies
// saved lines and holds it. FALSE otherwise.
BOOL DeleteColumnProperty(WORD wId);
