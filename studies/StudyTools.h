// The line-study tools: their table (command, menu text, profile section, placement name,
// the handle that follows the mouse while placing and the first rectangle's size) and the
// tools of lines, rectangles, arcs, arrows and text notes.
#pragma once

#include "studies/DrawLineStudy.h"

class CDrawLEdit;

// The entry of a tool command 30082-30100, or null.
const StudyToolInfo* FindStudyTool(int nKind);
// The tool of a kind for a figure, or null for a kind without a tool.
CDrawLineStudy* CreateStudyTool(int nKind, const RECT& rect, CKPMinuteFigure* pFigure);

// The default text of a new text note, "请输入文本".
extern const char kStudyTextPrompt[];

// Trend line (segment) and, with both ends open, the long line.
class CDrawTrendLine : public CDrawLineStudy {
 public:
  // The tools built on the line read their own section; only the line tools read theirs here.
  CDrawTrendLine(const RECT& rect, CKPMinuteFigure* pFigure, BOOL bLong = FALSE, BOOL bLoadSettings = TRUE);
  int GetHandleCount() override { return 2; }
  POINT* GetHandlePoint(POINT* pPoint, int nHandle) override;
  HCURSOR GetHandleCursor(int nHandle) override;
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  CLineSegment GetSegment(int i) override;
  void DrawShape(CDC* pDC) override;
  LPCSTR GetSection() const override { return m_bLong ? "LongLine" : "trendline"; }

 private:
  BOOL m_bLong;
};

class CDrawRectangle : public CDrawLineStudy {
 public:
  CDrawRectangle(const RECT& rect, CKPMinuteFigure* pFigure);
  HCURSOR GetHandleCursor(int nHandle) override;
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  CLineSegment GetSegment(int i) override { return GetBoxSegment(i); }
  void DrawShape(CDC* pDC) override;
  LPCSTR GetSection() const override { return "dwrect"; }
};

// Half of the ellipse centred below (or above) point 2 at point 1's height.
class CDrawArcLine : public CDrawTrendLine {
 public:
  CDrawArcLine(const RECT& rect, CKPMinuteFigure* pFigure);
  int HitTest(int x, int y, CViewObject* pView, int nButtonDown, LPARAM lKeyFlags) override;
  void DrawShape(CDC* pDC) override;
  LPCSTR GetSection() const override { return "ArcLine1"; }
};

// Half circles around point 1 at ratios of the distance to point 2.
class CDrawHalfArc : public CDrawTrendLine {
 public:
  CDrawHalfArc(const RECT& rect, CKPMinuteFigure* pFigure);
  int GetHandleCount() override;
  POINT* GetHandlePoint(POINT* pPoint, int nHandle) override;
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  CLineSegment GetSegment(int i) override;
  int HitTest(int x, int y, CViewObject* pView, int nButtonDown, LPARAM lKeyFlags) override;
  void DrawShape(CDC* pDC) override;
  LPCSTR GetSection() const override { return "ArcLine2"; }
  double* GetRatios() { return m_Ratios; }
  double GetLastLength() const { return m_dLastLength; }

 protected:
  void SerializeTail(CArchive& ar) override;

 private:
  double m_Ratios[12] = {0.666666, 0.611111, 0.5, 0.388888, 0.333333};
  double m_dLastLength = 1.0;
};

// A fixed 12 by 18 arrow at point 1, up for kind 30099, else down.
class CDrawArrow : public CDrawLineStudy {
 public:
  CDrawArrow(const RECT& rect, CKPMinuteFigure* pFigure, int nKind);
  void Draw(CDC* pDC, int nFlags) override;
  HCURSOR GetHandleCursor(int nHandle) override;
  void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) override;
  int HitTest(int x, int y, CViewObject* pView, int nButtonDown, LPARAM lKeyFlags) override;
  CLineSegment GetSegment(int i) override { return GetBoxSegment(i); }
  void DrawShape(CDC*) override {}
  LPCSTR GetSection() const override { return m_bUp ? "UpArrow" : "DownArrow"; }

 private:
  BOOL m_bUp;
};

// A text note; a key opens an edit box over it, and leaving the box keeps the text.
class CDrawText : public CDrawArrow {
 public:
  CDrawText(const RECT& rect, CKPMinuteFigure* pFigure);
  ~CDrawText() override;
  void Draw(CDC* pDC, int nFlags) override;
  void DrawShape(CDC* pDC) override;
  // As the base, with the whole view redrawn and the value bounds kept.
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  int HitTest(int x, int y, CViewObject* pView, int nButtonDown, LPARAM lKeyFlags) override;
  int OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) override;
  void OnEditCommit(const CString& strText) override;
  LPCSTR GetSection() const override { return "Text"; }
  LPCSTR GetText() const { return m_szText; }
  void SetText(LPCSTR pszText);
  CDrawLEdit* GetEdit() const { return m_pEdit; }
  // Opens the edit box for a key; FALSE for the keys that leave the note alone.
  BOOL OpenEdit(UINT nChar, CViewObject* pView);

 protected:
  void SerializeTail(CArchive& ar) override;

 private:
  CDrawLEdit* m_pEdit = nullptr;
  char m_szText[257] = {};
};
