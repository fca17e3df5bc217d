// CTkFrameBarState: the whole docking layout of a frame as one archive stream: the frame's
// placement, the framework's dock state of the four frame dock bars, the sizes of the toolkit's
// bars and the placements of the bars in inner rings, containers and floating frames.
// SerializeFrameBarState writes it (a storing archive) or rebuilds the layout from it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "toolkit/bars/docking/TkDockRecord.h"

class CTkBarPlacement;

// The sizes of one toolkit bar of the frame dock bars.
struct CTkBarSizeInfo {
  enum { flagFloating = 0x01 };
  uint32_t m_nBarID = AFX_IDW_DOCKBAR_FLOAT;
  CPoint m_ptFloatPosition{0, 0};
  CSize m_sizeHorzDocked{200, 200};
  CSize m_sizeVertDocked{200, 200};
  CSize m_sizeFloating{200, 200};
  CTkDockRecord m_dockRecord;
  BYTE m_nFlags = 0;

  void Serialize(CArchive& ar);
};

class CTkFrameBarState : public CObject {
  DECLARE_DYNAMIC(CTkFrameBarState)
 public:
  explicit CTkFrameBarState(CFrameWnd* pFrame);
  ~CTkFrameBarState() override;

  void Clear();
  void Serialize(CArchive& ar) override;
  // Takes the frame's present layout.
  void Capture();
  // Rebuilds the layout in the frame; bMoveFrame also moves the frame to the saved placement.
  void Apply(bool bMoveFrame);
  void AddDockBarPlacements(CDockBar* pDockBar);
  void AddFloatingPlacement(CFrameWnd* pFloatingFrame);

  std::vector<CTkBarSizeInfo> m_sizes;
  CFrameWnd* m_pFrame;
  WINDOWPLACEMENT m_placement;
  CDockState* m_pDockState;
  std::vector<CTkBarPlacement*> m_placements;
};

// Writes the frame's layout into a storing archive, or rebuilds it from a loading one. With
// pPlacement, the frame also moves to the saved placement (loading), and the placement held by
// the state is given back. Archive errors pass to the caller.
BOOL SerializeFrameBarState(CArchive& ar, CFrameWnd* pFrame, WINDOWPLACEMENT* pPlacement = nullptr);
// The framework's dock state of the frame dock bars and the size records of their toolkit bars.
void CaptureDockState(CFrameWnd* pFrame, CDockState& state, std::vector<CTkBarSizeInfo>& sizes);
void ApplyFrameDockState(CFrameWnd* pFrame, CDockState& state, std::vector<CTkBarSizeInfo>& sizes);
