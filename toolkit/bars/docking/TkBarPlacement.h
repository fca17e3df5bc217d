// CTkBarPlacement: where one bar of a saved layout stood when the framework's own dock state
// cannot say it: in an inner ring of dock bars, in a dynamic container (with the records of the
// bars inside it), or in a floating frame of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

class CTkControlBar;
class CTkDynControlBar;

class CTkBarPlacement {
 public:
  enum {
    kindMask = 0x0F, kindBar = 1, kindContainer = 2,
    flagVisible = 0x10, flagOwnFloatingFrame = 0x20, flagRowBreakBefore = 0x40, flagInContainer = 0x80
  };

  CTkBarPlacement() { Reset(); }
  virtual ~CTkBarPlacement() { Clear(); }
  CTkBarPlacement(const CTkBarPlacement&) = delete;
  CTkBarPlacement& operator=(const CTkBarPlacement&) = delete;

  void Reset();
  // Resets the record and deletes its children.
  void Clear();
  virtual void Serialize(CArchive& ar);

  // Fills the record from a bar standing in a dock bar (a container with its children).
  void CaptureFromBar(CControlBar* pBar);
  // Adds the records of the bars in a dock bar's slots, in order, each with `nFlags` and marked
  // when a row break comes before it.
  static void CaptureDockBarSlots(CDockBar* pDockBar, std::vector<CTkBarPlacement*>& records, uint32_t nFlags);
  // Puts the bar back: looked up (plain bars) or made (containers) and docked where it stood.
  void RestoreBar(CFrameWnd* pFrame, CTkBarPlacement* pParent);
  void RestoreSizes();
  void FinishRestore();

  uint32_t m_nBarID;
  uint32_t m_nDockBarID;
  uint32_t m_nRingIndex;
  uint32_t m_nMRUWidth;
  uint32_t m_dwStyle;
  uint32_t m_nFlags;
  uint32_t m_dwMRUFloatStyle;
  uint32_t m_dwFloatingFrameStyle;
  int32_t m_nHiddenExtent;
  CPoint m_ptFloatPosition;
  CPoint m_ptMRUFloatPos;
  CRect m_rcMRUDock;
  CRect m_rcFloatingFrame;
  CRect m_rcBar;
  CSize m_sizeHorzDocked, m_sizeVertDocked, m_sizeFloating;
  std::vector<CTkBarPlacement*> m_children;
  CControlBar* m_pBar = nullptr;  // while restoring

 private:
  // Writes the saved fields into the bar (the style too when asked).
  void WriteInto(CControlBar* pBar, bool bStyle) const;
};
