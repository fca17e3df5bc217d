// The analysis unit of a split page: a tabbed view container in a splitter pane that shows a
// page view of a kind chosen from "插入内容", carries a unit number for linking, and can be
// locked, have its pane size fixed and follow linked securities.
#pragma once

#include <functional>
#include <vector>

#include "core/securities/PageParams.h"
#include "views/info/KPTabManagerView.h"

// View-object flags of a unit.
enum : DWORD {
  UNIT_BAR_AT_TOP = 32,
  UNIT_BAR_SHOWN = 64,
  UNIT_TITLE_BAND = 256,
  UNIT_BAND_HIGHLIGHT = 512,
  UNIT_LINKING = 1024,
  UNIT_LOCKED = 2048,
  UNIT_WIDTH_LOCKED = 0x2000,
  UNIT_HEIGHT_LOCKED = 0x4000,
  UNIT_CODE_LINKAGE = 0x8000,
};

// One kind of unit: its command, its name, the page it opens and the class that shows it.
struct UnitKind {
  UINT nCommand = 0;
  CString strName;
  PageParams params{};
  CRuntimeClass* pClass = nullptr;
  HMENU hSubMenu = nullptr;
};

// One entry of a menu listed flat.
struct MenuListEntry {
  char szText[65] = {};
  int nId = 0;
  short nParent = 0;
  DWORD dwState = 0;
};

class CKPSplitViewBase : public CKPTabManagerView {
  DECLARE_DYNCREATE(CKPSplitViewBase)
 public:
  CKPSplitViewBase();

  // ---- Operations in slot order ----
  virtual BOOL IsWidthLocked();
  virtual BOOL IsHeightLocked();
  virtual BOOL IsSizeLocked();

  // ---- Units ----
  BOOL IsUnitNumber(int n) const { return WORD(n) == m_wUnitNumber; }
  WORD GetUnitNumber() const { return m_wUnitNumber; }
  void SetUnitNumber(WORD w) { m_wUnitNumber = w; }
  // "分析单元：%i" while the band shows, else the active unit's title; empty without one.
  CString GetUnitTitle();
  // The unit commands 40508-40513 and the unit kinds of the unit table; the page view's own
  // unit commands (29982-29987) go to the page view.
  int OnUnitCommand(UINT nCommand) override;
  using CViewCutPage::CloseUnit;
  void CloseUnit();
  void ToggleUnitLock();
  // Fixes (size 0 or less: the current size) or frees this pane's width or height in the
  // parent splitter.
  int LockPaneSize(int nSize, DWORD dwFlags, BOOL bWidth);
  // Restores a maximised pane of the parent splitter; 1 when it did.
  int RestoreSplitter();
  void EditLinkedUnits();

  // ---- The unit menu and table (process-wide) ----
  static void BuildUnitMenu();
  static HMENU CreatePageSplitMenu();
  static const UnitKind* FindUnitKind(UINT nCommand);
  static void FreeUnitMenu();
  static HMENU GetUnitMenu();
  static HMENU GetSplitLayoutMenu();
  static int MenuToList(std::vector<MenuListEntry>& list, int* pCount, HMENU hMenu, short nParentMark,
                        BOOL bSkipDisabled);
  static WORD& NextUnitNumber();

  // ---- Page-view operations ----
  DWORD PageHasStyle(DWORD dwStyle) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnDraw(CDC* pDC) override;
  // ---- Page documents ----
  // The unit's record is the page view's: the shown page is its content, and the unit's own
  // flags and further tabs go into its view state.
  void Serialize(CArchive& ar) override { CViewCutPage::Serialize(ar); }
  // The shown page, whose parameters and class the unit's record names; none while the
  // unit is cut in two or shows nothing.
  CViewCutPage* GetParamSourceView() override;
  // The shown page of a unit read back: a tab of the class, shown, keeping its own data
  // box as inserted pages do.
  CViewCutPage* CreateChildViewByClass(CRuntimeClass* pClass, LPCSTR pszTitle) override;
  // The shown page's view state, then (later format) the unit's flags and its tab bar, whose
  // other tabs carry their pages' unit records.
  void SerializeViewState(CArchive& ar) override;
  CViewCutPage* GetTabPage(DWORD_PTR dwData) override;
  BOOL SerializeTabPage(CArchive& ar, CWnd* pTab, LPCSTR pszCaption) override;
  // The caption of a unit kind (its pane name, else its name); empty for no kind.
  static CString UnitKindCaption(int nCommand);
  // A page read back whose id is a unit kind gets that kind's caption.
  void SetUnitName(CWnd* pView, int nKind);
  void OnSize(UINT nType, int cx, int cy) override;
  // The fixed sizes the view asks of its splitter (0: none), their reset, and the notice of a
  // pane size set in a splitter inside it.
  virtual int GetFixedWidth() { return 0; }
  virtual int GetFixedHeight() { return 0; }
  virtual void ResetFixedSize() {}
  virtual void OnPaneSizeSet(int nSize, DWORD dwFlags, BOOL bColumn) { LockPaneSize(nSize, dwFlags, bColumn); }

  WORD m_wUnitNumber = 0;

  // The split-layout menu with the active page frame.
  void OnContextMenuAt(CPoint point) override;

 protected:
  void InsertUnitKind(UINT nCommand);
};
