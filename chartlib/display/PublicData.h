// CPublicData: the one process-wide object of display settings that every window reads: the
// colour, font and option catalogues, the cursors and sound names of the interface, the font
// zoom, the current page style, the formula maps and the shared block handed to the formula
// component. Other code reaches the members by name, so their order stays as it is.
#pragma once

#include <vector>

#include <memory>

#include "chartlib/display/OptionItem.h"
#include "chartlib/display/PageStyle.h"
#include "formula/values/ColorItem.h"
#include "formula/values/FontItem.h"
#include "platform/platform.h"

class CExpressionMap;
class CFormulaEngineHelper;
class CKPDataSource;
class CListCtrl;
class MarketInfo;
class StockRecord;
struct StockKey;

// Kinds of block list (only the low four bits count).
enum BlockListKind : int {
  BLOCK_LIST_USER = 0xF1,    // the own block, then the user blocks of the user catalogue
  BLOCK_LIST_SYSTEM = 0xF2,  // the blocks of every category of the system catalogue
  BLOCK_LIST_FILES = 0xF3,   // the own block, then the block files of the block folder
};

// Operations of CPublicData::SaveBlockFile.
enum BlockFileOp : int {
  BLOCK_ADD_RECORD = 0,
  BLOCK_ADD_RECORDS = 1,
  BLOCK_CREATE = 2,
  BLOCK_DELETE = 3,
  BLOCK_REMOVE_FROM_CATEGORY = 4,
  BLOCK_ADD_TO_CATEGORY = 5,
};

// Counts of the catalogue records held in the object.
enum : int {
  PUBLIC_COLOR_COUNT = 128,
  PUBLIC_FONT_COUNT = 34,
  PUBLIC_CURSOR_COUNT = 17,
  PUBLIC_SOUND_COUNT = 7,
  DEFAULT_LINE_COLOR_COUNT = 23,
};

// Sound slots, in member order.
enum PublicSound : int {
  SOUND_MENU_COMMAND,
  SOUND_MENU_POPUP,
  SOUND_WINDOW_OPEN,
  SOUND_WINDOW_CLOSE,
  SOUND_WRONG_OPERATION,
  SOUND_ALARM,
  SOUND_DRAG_END,
};

// The zoom range of the interface fonts.
constexpr float FONT_ZOOM_MIN = 0.7f;
constexpr float FONT_ZOOM_MAX = 1.3f;

// The flag word that start-up ORs into the first display-option flag word.
constexpr DWORD DEFAULT_OPTION_FLAGS = 0x615310FA;

// The default display-option flag pair (zero until the catalogue is loaded).
extern DWORD g_DefaultOptionFlags[2];

class CPublicData {
 public:
  CPublicData();
  virtual ~CPublicData();
  CPublicData(const CPublicData&) = delete;
  CPublicData& operator=(const CPublicData&) = delete;

  // The one virtual operation; nothing overrides it.
  virtual void OnPublicNotify(void*) {}

  // ---- Option words and the page style ----
  void SetOptionBits(DWORD a, DWORD b) {
    m_dwOptionFlags[0] |= a;
    m_dwOptionFlags[1] |= b;
  }
  DWORD ClearOptionBits(DWORD a, DWORD b) {
    m_dwOptionFlags[0] &= ~a;
    m_dwOptionFlags[1] &= ~b;
    return m_dwOptionFlags[1];
  }
  BOOL TestOptionBits(DWORD a) const { return (m_dwOptionFlags[0] & a) != 0; }
  // The ex-rights view word that the page frames' ex-rights commands write: 0x20000 forward
  // adjustment shown, 0x40000 backward adjustment shown.
  DWORD GetExRightsViewFlags() const { return m_dwExRightsView; }
  void SetExRightsViewFlags(DWORD dwFlags) { m_dwExRightsView = dwFlags; }
  int TestPageStyle(int mask) const { return mask & m_PageStyle.style; }

  // ---- Catalogue lookups ----
  CArray<ColorItem*, ColorItem*>* GetColorList() { return &m_ColorList; }
  CArray<FontItem*, FontItem*>* GetFontList() { return &m_FontList; }
  // The listed colour of an id: the list element at index id when its id matches, else the
  // first match of a scan; null when none.
  ColorItem* FindFieldEntry(short id) const;
  FontItem* FindListEntry(short id) const;
  OptionItem* FindKeyedEntry(short id) const;
  // The option registered first under a key, or null.
  OptionItem* FindCommandEntry(DWORD key) const;
  // A default indicator line colour (ids 97-119 in order); null outside the array.
  ColorItem* GetEntryAt(int index) const;
  // The colour of a catalogue id, or `fallback` when it is not listed.
  COLORREF GetColorOf(short id, COLORREF fallback) const;

  CString GetCurrentText() const { return m_strOwnBlockName; }
  CString GetStyleName() const { return m_PageStyle.GetName(); }
  CString GetDefaultIndexCode() const { return m_strDefaultIndexCode; }

  // The formulas that pages, figures and choosers look up: the first formula map while it holds
  // any, otherwise the formula library's catalogue (the built-in formulas and the user's own),
  // which is not owned here; null when neither exists.
  CExpressionMap* GetFormulaMap() const;
  // The compiled expression of a formula of that map, by name (upper-cased) and formula type;
  // null when the map, the formula or its expression is missing.
  void* FindNamedItem(const CString& name, int type) const;
  // The output lines of that formula (the word after its class pointer), or null.
  void* FindNamedItemData(const CString& name, int type) const;

  // ---- Font zoom ----
  // Read from the registry at the first call (not while the program starts).
  float GetFontZoom() const;
  // Sets the zoom as it is (no range is applied) and counts it as read.
  void SetFontZoom(float zoom) {
    m_fFontZoom = zoom;
    m_bFontZoomRead = true;
  }
  // Direction 0: whether one step down would reach the lower limit; otherwise the upper one.
  BOOL IsZoomAtLimit(int direction) const;
  // 0 resets to 1.0; otherwise moves by steps x 0.1 when the result stays inside the range.
  // TRUE when the zoom changed.
  BOOL StepZoom(int steps);
  // "Font Zoom" of the font settings key: read at first use (1.0 when the key is missing
  // or the stored value is 0.0), written at destruction only when the key exists and the
  // zoom was read or set.
  void ReadFontZoom();
  void SaveFontZoom() const;

  // ---- GDI helpers ----
  static CFont* CreateFont(LPCSTR face, int height, int style);
  // The cached solid brush, made again in the colour; null when that fails.
  CBrush* GetSolidBrush(COLORREF colour);
  static CSize GetTextExtent(CDC* pDC, LPCSTR text, int length);
  // The underlined copy of a font (two units smaller); null on failure.
  CFont* GetUnderlineFont(HFONT hFont);
  // A bar; style 1 draws it three-dimensional (front, top and side faces).
  void DrawShadedBar(CDC* pDC, int left, int top, int right, int bottom, int style, COLORREF colour,
                     COLORREF secondColour);
  // A text aligned in a rectangle (DT_ flags); with flag 0x20 and a small font the decimals
  // after the first '.' are set in the small font. Returns the x where the text starts.
  int DrawAlignedText(CDC* pDC, LPCSTR text, int length, const RECT& rect, UINT format, CFont* pSmallFont,
                      BOOL useTextOut);
  // A signed value text in the rise, fall or level colour (colour -1) with an optional
  // arrow; returns the text width.
  int DrawValueText(CDC* pDC, LPCSTR text, int x, int y, COLORREF colour, BOOL arrow, BOOL draw, BOOL keepSign,
                    BOOL rightAlign, int right, int bottom, UINT format, COLORREF background);

  // ---- Market forwarders (-1 when nothing matched) ----
  static int QueryMarketTypeValue(WORD marketType, WORD subType);
  static int QueryMarketValue(int value);

  // ---- Catalogue and page styles ----
  // Fills the colour, font and option catalogues, cursors, sounds and flag words; returns 1.
  int LoadOptionCatalogue();
  // 1 when the current page style changed.
  int LoadCurrentPageStyle();
  int SaveTemplateChoice(LPCSTR colourTemplate, LPCSTR fontTemplate, LPCSTR keyTemplate);
  int LoadTemplateChoice(CString& colourTemplate, CString& fontTemplate, CString& keyTemplate);
  const CStringArray& GetPageStyleNames();

  // ---- Profile helpers: a file and a second file, the second file's value winning ----
  static BOOL ReadProfileInt(LPCSTR section, LPCSTR key, int& value, LPCSTR file);
  static BOOL ReadProfileString(CString section, CString key, CString& value, CString file, CString second);
  static BOOL WriteProfileString(CString section, CString key, CString value, CString file, CString second);
  // Appends the key names of a section (all section names for a null section).
  static BOOL ReadSectionKeys(LPCSTR section, CStringArray& names, CString file, CString second);
  static BOOL ReadProfileIntList(LPCSTR section, LPCSTR key, CDWordArray& values);
  // Operations: 2 key with an empty value, 3 delete it in every section, 4 delete it in the
  // section, 6 rename it in every section that has it. 0 only when no file name is known.
  static int EditProfileKey(LPCSTR key, LPCSTR section, CString file, int operation, LPCSTR newKey, CString second);
  static int GetFontAddSize(int argument);
  static void GetHelpTopic(CString& text, LPCSTR key);
  static int SplitText(LPCSTR text, LPCSTR delimiters, CStringArray& parts);

  // ---- Blocks: <name>.blk files of the block folder, block.def and UsrDefblock.def ----
  // Without `find`: the members of the block that the security list knows, appended to the
  // record array, the list control (image 0, item data the record) and the name array;
  // their number. With `find`: 1 when the block holds the key, else 0.
  int ReadBlockFile(CPtrArray* stocks, CString name, BOOL find, const StockKey* key, CListCtrl* list,
                    CStringArray* names);
  // Appends the names of a list kind (BlockListKind) to the array and the rows (image 9,
  // the control emptied first) to the list control.
  int GetBlockList(int kind, CStringArray* names, CListCtrl* list, CString find);
  // BlockFileOp on a block: `data` is a StockRecord (add record; none: the current view's)
  // or a CPtrArray of them (add records). `systemCatalogue` picks block.def for the
  // category operations, else UsrDefblock.def.
  int SaveBlockFile(CString name, int op, void* data, CString category, BOOL systemCatalogue);
  // Writes the block anew: the magic and the keys go to a new file of the block folder, which
  // then replaces the block's file. A failure keeps the old file, writes an error line and
  // answers 0; else 1.
  int ReplaceBlockFile(CString name, const CPtrArray* records);
  int ReplaceBlockKeys(CString name, const std::vector<StockKey>& keys);
  // Appends the blocks that hold the security (of a category, else every block file);
  // the array's size.
  int GetBlocksOfStock(const StockRecord* stock, CStringArray& names, LPCSTR category);
  // Whether the name is one of the user blocks (the own block included).
  BOOL BlockExists(CString name);
  void LoadSystemBlockNames();
  CString GetSystemBlockName(int index);

  // ---- The hot-block market 0x1400 and the catalogue merge ----
  BOOL LoadBlocks(BOOL force);
  BOOL AddNewBlocks(MarketInfo* market);
  BOOL MergeBlockDefinitions();

  // ---- Shared block ----
  CPtrArray* GetSharedBlock() { return &m_SharedBlock; }
  CKPDataSource* GetDataSource() const { return m_pDataSource; }

  // ---- Members, in this order ----
  ColorItem m_Colors[PUBLIC_COLOR_COUNT];
  FontItem m_Fonts[PUBLIC_FONT_COUNT];
  ColorItem m_TitleLine;
  ColorItem m_TitleMainText;
  ColorItem m_TitleTextFill;
  FontItem m_QuoteCodeFont;
  ColorItem m_TitleSubText;
  FontItem m_TitleCodeFont;
  FontItem m_SpareFont1;
  FontItem m_SpareFont2;
  ColorItem m_TipTitleBack;
  ColorItem m_TipTitleFore;
  ColorItem m_TipTextBack;
  ColorItem m_TipTextFore;
  FontItem m_RightTableFont;
  FontItem m_HKBrokerFont;
  FontItem m_HKBidAskFont;
  HCURSOR m_hCursors[PUBLIC_CURSOR_COUNT] = {};  // slots 1-17 at indexes 0-16
  CString m_strSounds[PUBLIC_SOUND_COUNT];
  float m_fFontZoom = 1.0f;
  bool m_bFontZoomRead = false;
  CBrush m_SolidBrush;
  ColorItem* m_pDynTipBack = nullptr;
  ColorItem* m_pDynTipFore = nullptr;
  FontItem* m_pDynTipFont = nullptr;
  CExpressionMap* m_pFormulaMaps[3] = {};
  CFormulaEngineHelper* m_pEngineHelper = nullptr;
  CImageList* m_pPictureList = nullptr;
  CPtrArray m_SharedBlock;
  CKPDataSource* m_pDataSource = nullptr;  // owned
  CArray<ColorItem*, ColorItem*> m_DefaultLineColors;  // owned
  CObject* m_pOwnedObject = nullptr;                   // owned
  CString m_strOwnBlockName;
  CString m_strDefaultIndexCode;
  BYTE m_byLimit = 20;
  BYTE m_byMinuteFigureCap = 3;
  DWORD m_dwOptionFlags[2] = {0, 0};
  DWORD m_dwExRightsView = 0;
  CFont m_UnderlineFont;
  CString m_strSpare;
  CArray<ColorItem*, ColorItem*> m_ColorList;
  CArray<FontItem*, FontItem*> m_FontList;
  CArray<OptionItem*, OptionItem*> m_OptionList;  // owned
  CMap<DWORD, DWORD, OptionItem*, OptionItem*> m_OptionMap;
  CArray<ColorItem*, ColorItem*> m_DefaultColors;    // owned
  CArray<FontItem*, FontItem*> m_DefaultFonts;       // owned
  CArray<OptionItem*, OptionItem*> m_DefaultOptions;  // owned
  PageStyle m_PageStyle;

  // The display-option flag word of the right-hand panels (1 table borders, 4 fewer grid
  // lines, 0x80 Hong Kong text quotes): the bits of the argument that are set.
  DWORD TestDisplayFlags(DWORD dwBits) const { return m_dwDisplayFlags & dwBits; }
  void SetDisplayFlags(DWORD dwFlags) { m_dwDisplayFlags = dwFlags; }
  DWORD m_dwDisplayFlags = 0;

 private:
  void FreeCatalogue();
  // Catalogue registration: the record of a colour or font table row, and the three entry
  // kinds with their lists and default copies.
  ColorItem* ColorRecord(short record);
  FontItem* FontRecord(short record);
  void RegisterColor(ColorItem& item, short id, COLORREF colour, LPCSTR name, bool listed, int penStyle, int penWidth);
  void RegisterFont(FontItem& item, short id, CFont* font, LPCSTR name, bool listed);
  OptionItem* AddOption(short id, LPCSTR name, DWORD key, bool listed, BYTE kind, LPCSTR value, bool mapped);

  CStringArray m_PageStyleNames;
  // The system block names, made and filled on first use.
  std::unique_ptr<CStringArray> m_pSystemBlockNames;
};

// The block folder's file names and the fixed block names.
extern const char BLOCK_SYSTEM_CATALOGUE[];  // "block.def"
extern const char BLOCK_USER_CATALOGUE[];    // "UsrDefblock.def"
extern const char BLOCK_OWN_NAME[];          // the watch list
extern const char BLOCK_USER_CATEGORY[];     // the category of the user blocks
extern const char BLOCK_SELECTION_NAME[];    // the block that condition selection writes

// The static object.
CPublicData* GetPublicData();

// The option map's rule: the item already stored under the key, else the given one, stored.
OptionItem* RegisterOptionKey(CMap<DWORD, DWORD, OptionItem*, OptionItem*>& map, DWORD key, OptionItem* item);
