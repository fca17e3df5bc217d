// The base of every line-study tool: a drawable owned by a figure, kept as two anchor points
// in data coordinates (bar and value), a pen, extension flags, a name and its tool kind. It
// maps its anchors to a screen rectangle at every drawing, draws its handles when active,
// hit-tests its segments with a 3-pixel tolerance, moves by keyboard, keeps its pen and
// extension flags per tool in the program profile and writes its ".dawline" entry.
#pragma once

#include "chartlib/panes/LineStudyBase.h"
#include "studies/LineGeometry.h"

class CKPMinuteFigure;

#pragma pack(push, 1)
// The pen record the property sheet edits in place (a LOGPEN).
struct LineStudyPen {
  INT32 style = PS_SOLID;
  INT32 width = 1;
  INT32 width2 = 0;
  DWORD colour = RGB(255, 0, 0);
};
static_assert(sizeof(LineStudyPen) == 16);
#pragma pack(pop)

// Style bits of a study.
enum : DWORD {
  STUDY_STYLE_CREATED = 0x1 | 0x2 | 0x4,  // set at creation; 4 shows the handles
  STUDY_STYLE_HIDDEN = 0x8,
  STUDY_OPEN_LEFT = 0x1000,   // the line runs on past point 1 to the drawing area's border
  STUDY_OPEN_RIGHT = 0x2000,  // past point 2
};

// Times up to these values are bar indexes, larger ones bar dates.
constexpr double STUDY_INDEX_LIMIT_1 = 19491001;
constexpr double STUDY_INDEX_LIMIT_2 = 19900803;
class CDrawLineStudy : public CLineStudyBase {
  DECLARE_DYNAMIC(CDrawLineStudy)

 public:
  CDrawLineStudy(const RECT& rect, CKPMinuteFigure* pFigure);
  ~CDrawLineStudy() override;

  // ---- The drawable's protocol ----
  // The entry of a file of the current format from its object number on.
  void Serialize(CArchive& ar) override;
  // Sets the anchors from a screen rectangle; 0 when the rectangle is the current one or
  // there is no view.
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  void Draw(CDC* pDC, int nFlags) override;
  // Inverts 5x5 squares on the handles that lie in the figure's area (modes 1 to 3).
  void DrawHandles(CDC* pDC, int nMode, const RECT* pClip) override;
  // A handle number, minus the number of the segment under the point, or 0.
  int HitTest(int x, int y, CViewObject* pView, int nButtonDown, LPARAM lKeyFlags) override;
  BOOL IntersectsRect(const RECT* pRect) override;
  // Arrows move the study by the keyboard step (Ctrl: point 2 only); plus and minus change
  // the step between 4 and 30. The view comes in lArg.
  int OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) override;

  // ---- The study's own operations ----
  // The entry of a file of the given format.
  void SerializeEntry(CArchive& ar, int nFormat) override;
  // The property sheet of the view over the study, its figure, its pen and its section.
  int EditProperties(int nCode, CViewObject* pView) override;
  // Segment i in screen coordinates, or an empty one.
  virtual CLineSegment GetSegment(int i) = 0;
  virtual void DrawShape(CDC* pDC) = 0;
  // The profile section of the tool.
  virtual LPCSTR GetSection() const = 0;

  // The cut of the straight line through two data points to the figure's drawing area: the
  // segment between them, with an open end running on to the border.
  CLineSegment ClipSegment(double t1, double v1, double t2, double v2, DWORD dwFlags);
  void LoadSettings(LPCSTR pszSection);
  void SaveSettings(LPCSTR pszSection);
  // The ";"-separated "Percent" of the section into the ratios, when the key exists.
  void LoadRatios(LPCSTR pszSection, double* pRatios, int nCount);
  // The current rectangle from the anchors through the figure.
  void RectFromAnchors();
  // The anchors (and value bounds) from a rectangle through the figure.
  void AnchorsFromRect(const RECT& rect) override;

  // ---- Fields ----
  CKPMinuteFigure* GetFigure() const { return m_pFigure; }
  void SetFigure(CKPMinuteFigure* pFigure) override;
  LPCSTR GetStudyName() const { return m_szName; }
  // At most 32 bytes.
  void SetStudyName(LPCSTR pszName) override;
  LineStudyPen& Pen() { return m_Pen; }
  int GetStep() const { return m_nStep; }
  DWORD GetStyleBits() const { return m_dwStyle; }
  void SetStyleBits(DWORD dwStyle) { m_dwStyle = dwStyle; }
  BOOL IsHidden() const { return (m_dwStyle & STUDY_STYLE_HIDDEN) != 0; }
  void SetDrawnRect(const RECT& rc) { m_rcDrawn = rc; }
  // Copies every field of another study of the same kind (through its entry).
  BOOL CopyFrom(CLineStudyBase& other) override;

 protected:
  // The class's own fields after the common entry; none in the base.
  virtual void SerializeTail(CArchive&) {}
  // The handle whose 6 by 6 rectangle holds the point, or 0.
  int HitHandle(int x, int y, CViewObject* pView);
  // The segment's handle-drag of the line tools: 1 point 1, 2 point 2, negative the body.
  void MoveLineHandle(int nHandle, int x, int y, CViewObject* pView);
  // SetRect of the tools whose drawing reaches beyond their rectangle: the whole view is
  // repainted before and after, the anchors follow the rectangle but the value bounds stay,
  // and the rectangle is the given one or (bFromAnchors) derived again from the anchors.
  int SetRectKeepingBounds(const RECT* pRect, CViewObject* pView, BOOL bFromAnchors);
  // The box segments of the rectangle-like tools (1 top, 3 right, 5 bottom, 7 left).
  CLineSegment GetBoxSegment(int i);
  CRect GetArea() const;

  CKPMinuteFigure* m_pFigure = nullptr;
  LineStudyPen m_Pen;
  INT32 m_nStep = 4;
  char m_szName[33] = {};
  INT32 m_nUpper = 0;
  INT32 m_nLower = 0;
};

// Puts the tools of this library into the figures' study factory.
void InstallLineStudyTools();
