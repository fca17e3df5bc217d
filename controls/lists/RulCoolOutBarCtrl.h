// CRulCoolOutBarCtrl: a navigation bar of stacked folder headers. One folder is open: its
// header sits above the open area, the headers after it are stacked at the bottom, and the
// open area shows the folder's child window or its items. The owner hears of item clicks and
// folder changes through WM_USER+1.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controls/lists/BarFolder.h"
#include "platform/platform.h"

class CRulCoolOutBarCtrl : public CWnd {
  DECLARE_DYNCREATE(CRulCoolOutBarCtrl)
 public:
  // Flag bits.
  enum { fSmallIcon = 0x1, fAnimation = 0x80, fSelHighlight = 0x100 };
  // Hit-test codes.
  enum { htNothing = -1, htFolder = 0, htItem = 1, htUpScroll = 2, htDownScroll = 3, htGlyph = 4 };
  // WM_USER+1 notices to the owner.
  enum { NM_OB_ITEMCLICK = 1, NM_OB_ONLABELENDEDIT = 2, NM_OB_ONGROUPENDEDIT = 3, NM_FOLDERCHANGE = 5 };
  enum { kHeaderHeight = 22, kCmdOpen = 0xFF10, kCmdToggle = 0xFF11, kCmdLast = 0xFF1A };
  // What a rename notice points at.
  struct OUTBAR_INFO {
    int index;
    const char* cText;
  };

  CRulCoolOutBarCtrl();
  ~CRulCoolOutBarCtrl() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwFlag = 0x1FC);
  int AddFolder(const char* cFolderName, DWORD dwData);
  int AddFolderBar(const char* pFolder, CWnd* pSon, DWORD dwData, CWnd* pNewParent = nullptr);
  CImageList* SetImageList(CImageList* pImageList, int nImageType);
  void SetSmallIconView(BOOL bSet);
  BOOL IsSmallIconView() const { return (m_dwFlags & fSmallIcon) != 0; }
  void SetSelFolder(int nFolder);
  int GetSelFolder() const { return m_nSelFolder; }
  void ToggleAllFolders(int nFolder);
  int GetFolderCount() const { return static_cast<int>(m_folders.size()); }
  CWnd* GetFolderChild(int nFolder = -1) const;
  DWORD GetFolderData(int nFolder = -1) const;
  int GetItemCount() const;
  BOOL IsValidItem(int nIndex) const;
  void SetFolderText(int nIndex, const char* cText);
  void SetItemText(int nIndex, const char* cText);
  // Adds an item to a folder; the index it got.
  int InsertItem(int nFolder, int nIndex, const char* cText, int nImage, DWORD dwData = 0);

  int HitTestEx(const CPoint& point, int& nIndex);
  void GetFolderRect(int nFolder, CRect& rect) const;
  void GetInsideRect(CRect& rect) const;
  void GetItemRect(int nFolder, int nIndex, CRect& rect);
  void GetIconRect(int nFolder, int nIndex, CRect& rect);
  void GetLabelRect(int nFolder, int nIndex, CRect& rect);

  // The right-click menu for the remembered hit.
  void BuildContextMenu(CMenu& menu) const;

  virtual void DrawAnimItem(int xOffset, int yOffset, int nIndex);
  virtual void DrawFolder(CDC* pDC, int nFolder, CRect rect, BOOL bPressed);

  COLORREF m_crBackGroundColor = 0;
  COLORREF m_crBackGroundColor1 = 0;  // the line along each header's top
  COLORREF m_crTextColor;
  COLORREF m_cr3dFace, m_crLightBorder, m_crHilightBorder, m_crShadowBorder, m_crDkShadowBorder;
  BOOL m_bAllHeaders = TRUE;
  int m_nFolderHeight = kHeaderHeight;
  int m_nSmallIconLabelOffsetX = 4;
  int m_nLargeIconLabelOffsetY = 3;
  int m_nSmallIconSpacingY = 10;
  int m_nLargeIconSpacingY = 8;
  int m_nLeftMargin = 5, m_nTopMargin = 5;
  bool m_bUpArrow = false, m_bDownArrow = false, m_bUpPressed = false, m_bDownPressed = false;
  CRect m_rcUpArrow, m_rcDownArrow;
  bool m_bLooping = false;
  int m_nLastRightHit = -1, m_nLastRightIndex = -1;
  int m_nAnimationTickCount = 5;  // ms between frames of the folder change; below 0: none
  int m_nAnimatedItem = -1;
  int m_nSelAnimCount = 0;
  int m_nSelAnimTiming = 0;
  DWORD m_dwFlags = 0x1FC;
  std::vector<std::unique_ptr<CBarFolder>> m_folders;
  int m_nLastFolderHighlighted = -1;
  int m_nFirstItem = 0;
  int m_nLastItemHighlighted = -1;
  bool m_bPressedHighlight = false;
  int m_nSelFolder = 0;
  CImageList* m_pLargeImageList = nullptr;
  CImageList* m_pSmallImageList = nullptr;
  CPen* m_pBlackPen;

 protected:
  CImageList* ImageListOf(int nFolder) const;
  CSize ItemSize(CDC* pDC, int nFolder, int nIndex);
  void PaintBar(CDC* pDC);
  void DrawItems(CDC* pDC, int nFolder, const CRect& inside);
  void DrawGlyph(CDC* pDC, const CRect& header);
  void FitChild();
  void NotifyOwner(WPARAM wParam, LPARAM lParam);
  void HighlightFolder(int nFolder);
  void HighlightItem(int nIndex, bool bPressed = false);
  // Holds the mouse until the handler, given the moves, the release and the arrow timer,
  // says the loop is over (a release always ends it); Escape key-downs are dispatched,
  // other key-downs dropped, everything else dispatched.
  void CaptureLoop(const std::function<bool(const MSG&)>& onMouse);
  void TrackHeader(int nFolder);
  void TrackItem(int nIndex);
  void TrackArrow(int nCode);
  bool ScrollOne(bool bUp);
  // Paints what the folder's open area shows (its child window, or its items) at the place the
  // area takes when that folder is open, and gives that place.
  void PaintFolderArea(CDC* pDC, int nFolder, CRect& inside);
  void AnimateFolderChange(int nFrom, int nTo);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg LRESULT OnRenameRequest(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBarCommand(UINT nID);
  DECLARE_MESSAGE_MAP()
};
