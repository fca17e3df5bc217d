// The technical-analysis (K-line) page: a main K-line figure and indicator figures stacked in
// one column, each a CDrawTechKLine pane, grouped under title groups and separated by pane
// splitters, fed by one data record per security shown (the main security and up to three
// overlays). Here live the operations of the page that the chart library owns: adding,
// deleting and moving figures, overlaying securities and the shifts of the shown range. Its
// drawing, periods and indicator calculation belong to the chart's own part.
#pragma once

#include "chartlib/CutBase.h"

class CDrawTechKLine;
class CFigureGroup;
class FigureDataRecord;

// Styles of the page's figures.
enum : DWORD {
  FIGSTYLE_MAIN = 0x20000,     // the main K-line figure
  FIGSTYLE_OVERLAY = 0x40000,  // a figure of an overlaid security
};

// Painter flag of figures in normal (not percentage) coordinates.
constexpr DWORD PAINTER_NORMAL_COORDINATES = 0x2000000;

// Drop targets of a moved figure: before the first and after the last group.
enum : int { MOVE_TO_FIRST = -100, MOVE_TO_LAST = -200 };

// Commands of the page.
enum : UINT {
  CMD_TECH_DELETE = 28722,
  CMD_TECH_KLINE = 28724,
  CMD_TECH_NORMAL_SCALE = 28732,
  CMD_TECH_PERCENT_SCALE = 28733,
  CMD_TECH_TIP_LEFT = 28737,
  CMD_TECH_TIP_RIGHT = 28738,
  CMD_TECH_SHIFT_LEFT = 28742,
  CMD_TECH_SHIFT_RIGHT = 28743,
  CMD_TECH_AXIS_FIRST = 28744,  // 28744-28747: price axes 4, 8, 5, 7
  CMD_TECH_AXIS_LAST = 28747,
};

class CCutTechAnalysis : public CCutBase {
 public:
  // The group list, when given, names the indicator figures below the main one.
  CCutTechAnalysis(CViewObject* pView, const StockRecord* pStock, CStringArray* pGroup, int nPeriod, int nPeriodByte,
                   int nKind, int nFlag);
  ~CCutTechAnalysis() override;

  // Switches the page to a new period and security.
  void SetPeriod(int nPeriod, const StockRecord* pStock, CViewObject* pView, int nFlag);
  // Handled commands answer 1; others go to the selected figure, or to every shown figure
  // when none is selected, until one takes them.
  int OnCommand(WPARAM wParam, LPARAM lParam) override;
  // A double click switches between the initial indicator set and a single figure.
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // Replaces the indicator figures by the named ones.
  void RebuildFigures(const CStringArray& names);
  void SelectFigure(CDrawTechKLine* pFigure);
  int GetPriceAxis() const { return m_nPriceAxis; }

  // A new indicator figure over the main figure's rectangle for the record, at a position
  // (0 = the end), with its own title group and splitter when asked, registered with the
  // view when asked.
  CDrawTechKLine* AddFigure(LPCSTR pszName, FigureDataRecord* pRecord, int nPosition, BOOL bSplitter, BOOL bTitle,
                            BOOL bAddToView, int nExtra);
  // Id -1: nothing; -2: the first indicator figure. Flags: 1 ask first, 2 the main figure
  // may go. 2 when a figure was deleted, else 0.
  int DeleteChildFigure(int nId, int nFlags);
  // To another figure's group, or to the place of the first (-100) or last (-200) group.
  // 1 when something changed.
  int MoveFigure(int nId, int nTarget, int nFlag);
  // Overlays a security: mode 1 in a new pane, otherwise on the main figure. 0, or -1 when
  // refused.
  int Overlay(const StockRecord* pStock, int nPosition, LPCSTR pszName, int nMode, CDrawTechKLine** ppFigure);
  // Deletes, without asking, every figure of a record other than the current one.
  void RemoveExtraFigures();
  void SetFixedMainStock(const StockRecord* pStock);

  // ---- State ----
  int m_nPeriod, m_nPeriodByte, m_nKind, m_nFlag;
  int m_nGroupSize;  // -1 without a group
  int m_nPeriodSwitches = 0;
  int GetFigureCount() const { return (int)m_FigureList.GetSize(); }
  CDrawTechKLine* GetFigure(int nIndex) const;
  CDrawTechKLine* GetMainFigure() const { return GetFigure(0); }
  int GetGroupCount() const { return (int)m_Groups.GetSize(); }
  CFigureGroup* GetGroup(int nIndex) const;
  int GetRecordCount() const { return (int)m_Records.GetSize(); }
  FigureDataRecord* GetRecord(int nIndex) const;
  FigureDataRecord* GetCurrentRecord() const { return m_pCurrentRecord; }
  int GetSplitterCount() const { return (int)m_Splitters.GetSize(); }
  CString GetMainKind() const { return m_strMainKind; }
  // The shown bars of the main figure and the count of the volume figures.
  void SetShownRange(int nStart, int nCount) {
    m_nShownStart = nStart;
    m_nShownCount = nCount;
  }

 private:
  CFigureGroup* GroupOf(CKPBase* pFigure, int* pIndex) const;
  CDrawTechKLine* FindTechFigure(int nId) const;
  void RemoveGroup(CFigureGroup* pGroup);
  // Lays every group and the page out again.
  void Relayout();

  CPtrArray m_Records;  // FigureDataRecord*, owned; the first is the main security's
  FigureDataRecord* m_pCurrentRecord = nullptr;
  CPtrArray m_FigureList;  // CDrawTechKLine*, in display order
  CPtrArray m_Groups;      // CFigureGroup*, owned
  CPtrArray m_Splitters;   // CDrawPaneSplitter*, among the own objects
  CDrawTechKLine* m_pLastAdded = nullptr;
  CDrawTechKLine* m_pSelected = nullptr;
  StockRecord* m_pFixedMain = nullptr;  // owned copy
  int m_nShownStart = 0;
  int m_nShownCount = 0;
  CString m_strMainKind;
  int m_nPriceAxis = 0;
};

// Whether the technical-analysis pages show the single-figure set (the double click's toggle).
BOOL IsSingleIndicatorSet();
void SetSingleIndicatorSet(BOOL bSingle);
