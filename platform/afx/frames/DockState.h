// CDockState and CControlBarInfo: the saved docking layout of a frame, one record per control
// bar and dock bar, written to an archive or to the application's profile.
//
// Archive form (little-endian): DWORD version (2); for version 2 the screen size as two
// LONGs; WORD number of records; then each record: DWORD bar id, DWORD visible, DWORD
// floating, DWORD horizontal, POINT position; for version 2 DWORD MRU width, DWORD docking
// and, when docking, DWORD MRU dock bar id, RECT MRU dock rectangle, DWORD MRU float style,
// POINT MRU float position; last WORD number of slots and one DWORD per slot of a dock bar
// (0 a row break, a bar id, or id | 0x10000 for the placeholder of a bar docked elsewhere).
//
// Profile form: section "<name>-Summary" with Bars, ScreenCX, ScreenCY; one section
// "<name>-Bar<n>" per record with BarID, Visible, Horz, Floating, XPos, YPos, MRUWidth,
// Docking, MRUDockID, MRUDock{Left,Top,Right,Bottom}Pos, MRUFloatStyle, MRUFloatXPos,
// MRUFloatYPos, Bars and Bar#<i>; values at their defaults are left out.
#pragma once

#include "platform/base/Array.h"
#include "platform/base/Object.h"
#include "platform/base/Rect.h"

class CArchive;
class CControlBar;
class CDockState;

// The marker of a placeholder slot in a saved dock bar: the bar's id with this bit set.
#define AFX_DOCKSTATE_PLACEHOLDER 0x10000

struct CControlBarInfo {
  CControlBarInfo();

  UINT m_nBarID;       // the bar's control id
  BOOL m_bVisible;     // visible (delayed showing and hiding counted)
  BOOL m_bFloating;    // a floating dock bar
  BOOL m_bHorz;        // a floating dock bar laid out horizontally
  BOOL m_bDockBar;     // the record is a dock bar's (not stored)
  CPoint m_pointPos;   // top-left in the dock bar (screen, for a floating one); -1 when none
  UINT m_nMRUWidth;    // last width of a dynamic bar floating
  BOOL m_bDocking;     // the bar has a dock context: the MRU values below are meaningful
  UINT m_uMRUDockID;
  CRect m_rectMRUDockPos;
  DWORD m_dwMRUFloatStyle;
  CPoint m_ptMRUFloatPos;
  CPtrArray m_arrBarID;  // a dock bar's slots as ids (see the file comment)
  CControlBar* m_pBar;   // the bar the record belongs to, once applied

  // FALSE for a record with nothing worth keeping (an empty docked dock bar).
  BOOL SaveState(LPCSTR lpszProfileName, int nIndex);
  // FALSE when the section names no bar.
  BOOL LoadState(LPCSTR lpszProfileName, int nIndex, CDockState* pDockState);
  void Serialize(CArchive& ar, CDockState* pDockState);
};

class CDockState : public CObject {
  DECLARE_SERIAL(CDockState)
 public:
  CDockState();
  ~CDockState() override;

  CPtrArray m_arrBarInfo;  // CControlBarInfo*, owned

  void LoadState(LPCSTR lpszProfileName);
  void SaveState(LPCSTR lpszProfileName);
  void Clear();
  DWORD GetVersion() const { return m_dwVersion; }
  void Serialize(CArchive& ar) override;

  // The screen the positions were saved on; loading scales them to this screen and keeps
  // them inside it.
  CSize GetScreenSize() const { return m_rectDevice.Size(); }
  void SetScreenSize(const CSize& size);
  void ScalePoint(CPoint& pt) const;
  void ScaleRectPos(CRect& rect) const;

  DWORD m_dwVersion;
  BOOL m_bScaling;
  CRect m_rectDevice;  // this screen
  CRect m_rectClip;    // where a saved position may start on this screen
  CSize m_sizeLogical; // the screen the state was saved on
};
