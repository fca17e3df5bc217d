// A line study: a drawing tool that the user places on a figure (trend lines, Fibonacci
// lines, arrows, texts). It keeps the tool's command, two anchors as (item index, value)
// pairs with their item dates, a name and, for the text tool, its text. The figure that
// owns it maps the anchors to the screen.
#pragma once

#include "chartlib/objects/KPDrawObj.h"

class CKPMinuteFigure;

// The first and last tool commands.
enum : int {
  STUDY_FIRST_COMMAND = 30082,
  STUDY_TEXT_COMMAND = 30098,
  STUDY_LAST_COMMAND = 30100,
};

struct StudyAnchor {
  double index = 0;
  double value = 0;
  DWORD date = 0;  // the item's date, when the figure has dated items
};

class CLineStudy : public CKPDrawObj {
  DECLARE_SERIAL(CLineStudy)

 public:
  CLineStudy() = default;
  CLineStudy(const RECT& rect, CKPMinuteFigure* pFigure, int nCommand);

  void Serialize(CArchive& ar) override;
  // 1 within three pixels of either anchor or of the line between them, else 0.
  int HitTestHandles(int x, int y, CViewObject* pView) override;
  void Draw(CDC* pDC, int nFlags) override;

  // Copies the attributes and anchors of another study of any tool.
  void CopyFrom(const CLineStudy& other);
  // The text tool takes its text and re-measures its rectangle.
  void SetText(const CString& strText);

  int GetCommand() const { return m_nCommand; }
  void SetCommand(int nCommand) { m_nCommand = nCommand; }
  CKPMinuteFigure* GetFigure() const { return m_pFigure; }
  void SetFigure(CKPMinuteFigure* pFigure) { m_pFigure = pFigure; }
  StudyAnchor* GetAnchors() { return m_Anchors; }
  const CString& GetText() const { return m_strText; }
  char* GetNameField() { return m_szName; }
  BOOL IsMarked() const { return m_cSelected != 0; }
  void SetMarked(BOOL bMarked) { m_cSelected = bMarked ? 1 : 0; }
  COLORREF GetColor() const { return m_crColor; }
  void SetColor(COLORREF cr) { m_crColor = cr; }

 private:
  CKPMinuteFigure* m_pFigure = nullptr;
  INT32 m_nCommand = 0;
  StudyAnchor m_Anchors[2];
  char m_szName[33] = {};
  CString m_strText;
  COLORREF m_crColor = RGB(255, 255, 0);
};
