// A line study as its figure sees it: a drawable the user draws on a figure, kept as two
// anchor points in data coordinates, with a tool kind and the entry it writes into the
// figure's ".dawline" file. The tools themselves are the line-study library's
// (studies/StudyTools.h), which installs its tool table and their maker at start
// (SetLineStudyTools); without them a figure places and reads no study.
#pragma once

#include "chartlib/objects/KPDrawObj.h"

class CKPMinuteFigure;

#pragma pack(push, 1)
// The two points of a study. The times are bar indexes while the study is worked on and bar
// dates just after reading; the dates are the persistent times.
struct LineStudyAnchors {
  INT32 date1 = 0;
  INT32 period = 0;  // the chart period the study was saved under; 0 none yet
  INT32 date2 = 0;
  INT32 reserved = 0;
  double time1 = 0;
  double value1 = 0;
  double time2 = 0;
  double value2 = 0;
};
static_assert(sizeof(LineStudyAnchors) == 48);
#pragma pack(pop)

// The date of a point outside the series in files of format 1.
constexpr INT32 STUDY_DATE_OUTSIDE = -1;
// The number of a study file's format: 2 adds the bar offsets of points outside the series.
constexpr INT32 LINESTUDY_FILE_FORMAT = 2;

// One line-study tool: its command, menu text, profile section, placement name, the handle
// that follows the mouse while placing and the first rectangle's size.
struct StudyToolInfo {
  int kind;           // the tool command, also the study's kind
  LPCSTR menuText;    // GBK
  LPCSTR section;     // the tool's profile section
  LPCSTR name;        // GBK, given to the study at placement
  int placingHandle;  // 2 point 2, 5 the bottom-right corner
  int width;          // the first rectangle from the clicked point
  int height;
};

class CLineStudyBase : public CKPDrawObj {
 public:
  explicit CLineStudyBase(const RECT& rect) : CKPDrawObj(rect) {}

  // The entry of a file of the given format.
  virtual void SerializeEntry(CArchive& ar, int nFormat) = 0;
  // The property sheet of the view over the study; its answer.
  virtual int EditProperties(int nCode, CViewObject* pView) = 0;
  // The edit box of a text note hands its text back; nothing for other tools.
  virtual void OnEditCommit(const CString&) {}
  // Copies every field of another study of the same kind; FALSE when that failed.
  virtual BOOL CopyFrom(CLineStudyBase& other) = 0;
  // The anchors (and value bounds) from a rectangle through the figure.
  virtual void AnchorsFromRect(const RECT& rect) = 0;
  virtual void SetFigure(CKPMinuteFigure* pFigure) = 0;
  // At most 32 bytes.
  virtual void SetStudyName(LPCSTR pszName) = 0;

  int GetKind() const { return m_nKind; }
  void SetKind(int nKind) { m_nKind = nKind; }
  LineStudyAnchors& Anchors() { return m_Anchors; }
  const LineStudyAnchors& Anchors() const { return m_Anchors; }
  // Bars between a point and the bar of its date, for points outside the series.
  int GetBarOffset(int nPoint) const { return nPoint == 1 ? m_nOffset1 : m_nOffset2; }
  void SetBarOffset(int nPoint, int nOffset) { (nPoint == 1 ? m_nOffset1 : m_nOffset2) = nOffset; }
  POINT GetLastPoint() const { return m_ptLast; }
  void SetLastPoint(POINT pt) { m_ptLast = pt; }
  const CRect& GetCurrentRect() const { return m_rcCurrent; }
  void SetCurrentRect(const RECT& rc) { m_rcCurrent = rc; }

 protected:
  LineStudyAnchors m_Anchors;
  POINT m_ptLast{-1, -1};
  INT32 m_nKind = 0;
  INT32 m_nOffset1 = 0;
  INT32 m_nOffset2 = 0;
};

// The study of a tool kind for a figure, or null for a kind without a tool.
using LineStudyFactory = CLineStudyBase* (*)(int nKind, const RECT& rect, CKPMinuteFigure* pFigure);
// The tool of a command, or null.
using StudyToolLookup = const StudyToolInfo* (*)(int nKind);
// The tools the figures place and read from then on.
void SetLineStudyTools(LineStudyFactory pFactory, StudyToolLookup pLookup);

// Writes (bLoad 0) or reads (bLoad 1) a figure's studies at a path; 1 on success. A damaged
// file keeps the studies read before the damage and is renamed "<path>.bad"; a failed write
// leaves the old file.
int ArchiveLineStudyFile(CKPMinuteFigure* pFigure, LPCSTR pszPath, int bLoad);
