// CDlgToolBarRight: the right-hand pane of a page frame. Its width is remembered per market
// group (Shanghai and Shenzhen, Hong Kong, futures...) in the profile, so that each market
// reopens with the width the user gave it; its state is the public option bit 0x80 ("the right
// pane shows").
#pragma once

#include "app/bars/DlgToolBarBase.h"

class StockRecord;

class CViewRight;

// The page kinds that have the bar beside them: a security's pages (3, 4, 15) and the index
// pages (6, 7, 9).
BOOL HasRightBarPageKind(int nPageKind);

class CDlgToolBarRight : public CDlgToolBarBase {
  DECLARE_DYNAMIC(CDlgToolBarRight)
 public:
  // Reads the remembered extents of the profile.
  CDlgToolBarRight();
  // Writes them back.
  ~CDlgToolBarRight() override;

  int ShowBar(int nHow) override;
  void OnPageChanged(int nMode, int nPageKind, const void* pKey) override;
  void OnMarketChanged(WORD wMarketType) override;
  void LayoutChildren() override;
  void DestroyChildren() override;
  CSize GetDefaultSize() override { return CSize(226, 200); }

  // The right-panel view the pane hosts on stock pages: made on the first stock page, set up
  // and given its standard tabs once; null before.
  CViewRight* GetRightView() const { return m_pRightView; }
  CViewRight* CreateRightView();
  // A stock page (kind 3, 4 or 15) of a security (may be null): the view's tabs follow the
  // page kind and the security's market, its panel the security.
  void ShowStockPage(int nPageKind, const StockRecord* pStock);

  // The extent of a market type's group (a type with zero low bits: the shown security's);
  // a group without one first remembers the current extent.
  CSize GetMarketExtent(WORD wMarketType);
  void RememberMarketExtent(WORD wMarketType, CSize extent);
  void LoadMarketExtents();
  void SaveMarketExtents();

  // The market type of the security the pane shows (0 when none); the hosted view tells it.
  WORD m_wShownMarketType = 0;
  WORD m_wCurrentGroup = 0;
  CMap<WORD, WORD, CSize*, CSize*> m_Extents;

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  WORD GroupOf(WORD wMarketType) const;
  CViewRight* m_pRightView = nullptr;
};

// The profile section of the remembered extents.
constexpr char kRightBarExtentSection[] = "\xd3\xd2\xd0\xa1\xcd\xbc\xbf\xed\xb6\xc8";  // 右小图宽度
