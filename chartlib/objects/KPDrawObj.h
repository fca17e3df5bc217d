// A chart object that can be drawn, selected, moved and resized with the mouse, and that
// carries its own copy of a security record. Every visible chart element derives from it.
#pragma once

#include "chartlib/objects/KPBase.h"

class CKPDrawObj;

// The cursor texts a figure gives for a point: the fourth text is the value at the mouse's
// height, which the value cursor label shows.
struct CursorTexts {
  INT32 value = 0;
  CString texts[4];
  INT32 extra = 0;
};

// The selection side of a drawable, through which a view treats selectable objects alike.
class CSelectionLink {
 public:
  explicit CSelectionLink(CKPDrawObj* pObject) : m_pObject(pObject) {}
  virtual ~CSelectionLink() = default;
  virtual BOOL IsSelected();
  virtual int GetSelectionValueC();
  virtual int GetSelectionValueA();
  virtual void Select();
  virtual void Deselect();
  virtual void OnSelectionHook(LPARAM lArg);
  virtual int OnSelectionHook2(WPARAM wArg, LPARAM lArg);
  virtual int OnSelectionHook3(LPARAM lArg);
  virtual void OnSelectionHook4(WPARAM wArg, LPARAM lArg);

 private:
  CKPDrawObj* m_pObject;
};

// Style bit that shows the selection handles.
enum : DWORD { KPSTYLE_HANDLES = 0x4, KPSTYLE_NO_HITTEST = 0x8 };

class CKPDrawObj : public CKPBase {
  DECLARE_SERIAL(CKPDrawObj)
  friend class CSelectionLink;

 public:
  CKPDrawObj();
  explicit CKPDrawObj(const RECT& rect);
  ~CKPDrawObj() override;

  void Serialize(CArchive& ar) override;
  void DeleteContents() override;
  // Without a view only the rectangle changes; with one the old place is repainted, then
  // the new one. Answers 1.
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  // Children are shown or hidden first (last to first), then the object is redrawn once.
  int Show(int nShow, CViewObject* pView) override;
  StockRecord* GetStockRecord() override;
  // Replaces the owned record when the given one has the same key; 1 then, else 0.
  int CopyStockRecord(const StockRecord* pRecord) override;

  // ---- Selection handles: 1 top-left, clockwise to 8 left-centre ----
  virtual int GetHandleCount();
  virtual POINT* GetHandlePoint(POINT* pPoint, int nHandle);
  virtual HCURSOR GetHandleCursor(int nHandle);
  virtual void Draw(CDC* pDC, int nFlags);
  // Inverts a 5x5 square at each handle, for modes 1 and 2 while style 0x4 is set.
  virtual void DrawHandles(CDC* pDC, int nMode, const RECT* pClip);
  virtual int ResizeTo(SIZE size, CViewObject* pView);
  // The first handle whose rectangle holds the point, else 0.
  virtual int HitTestHandles(int x, int y, CViewObject* pView);
  virtual BOOL IntersectsRect(const RECT* pRect);
  virtual void MoveHandleTo(int nHandle, int x, int y, CViewObject* pView);
  virtual void OnActivate(WPARAM wArg, LPARAM lArg);
  virtual void Destroy();
  virtual int OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg);
  // Copies a record into the owned copy, made on first use; null changes nothing.
  virtual void SetStockRecord(const StockRecord* pRecord);

  // Shows another security; the base ignores it and answers 0.
  virtual int ChangeStock(const StockRecord* pRecord);
  // The 1-based number of the handle or data point under the point; 0 for none.
  virtual int HitTest(int x, int y, CViewObject* pView, int nFlag, LPARAM lExtra);
  // A figure's cursor texts of a point (a CursorTexts); 0 when it gives none.
  virtual int GetCursorTexts(void* pRecord, int nPoint, POINT point);

  // A 6x6 rectangle around a handle in logical units; empty for a handle without a point.
  CRect GetHandleRect(int nHandle, CViewObject* pView);
  CSelectionLink* GetSelectionLink() { return &m_SelectionLink; }
  CObject* GetOwnerObject() const { return m_pOwner; }
  void SetOwnerObject(CObject* pOwner) { m_pOwner = pOwner; }

 protected:
  CSelectionLink m_SelectionLink;
  BYTE m_cSelected = 0;
  int m_nSelection[4] = {0, 0, 0, 0};
  CObject* m_pOwner = nullptr;
  int m_nReserved = 0;
  StockRecord* m_pStock = nullptr;
};
