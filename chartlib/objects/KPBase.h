// The root of every object drawn on a chart page: pages, panes, figures, titles, lists,
// splitters and drawing tools. It gives each object a process-wide id, a name, the current
// and the drawn rectangle, a style word, flag and visibility bytes, a kind code, a parent
// with an array of children and the host view through which it asks to be redrawn. Its
// virtual operations are the protocol that views and pane containers use; most of them are
// hooks that do nothing here.
#pragma once

#include "platform/base/Array.h"
#include "platform/base/Object.h"
#include "platform/base/Rect.h"

class CArchive;
class CDC;
class CMenu;
class CKPBase;
class CViewObject;
class StockRecord;
struct CommNotify;
struct StockKey;

// The object's name, a base shared with the grids.
class CNamedObject {
 public:
  virtual ~CNamedObject() = default;
  // Ignored for null.
  virtual void SetName(LPCSTR pszName);
  virtual CString GetName() const;

 protected:
  CString m_strName;
};

// The object's link to its host view, seen from outside through a second interface.
class CViewLink {
 public:
  explicit CViewLink(CKPBase* pObject) : m_pObject(pObject) {}
  virtual ~CViewLink() = default;
  // The host view; when there is none, the default view of the current data provider.
  virtual CViewObject* GetView();
  // Both pass their last two arguments to OnLinkNotify and answer -1.
  virtual int ForwardNotify(WPARAM wTarget, WPARAM wParam, LPARAM lParam);
  virtual int ForwardNotifyEx(WPARAM wTarget, WPARAM wParam, LPARAM lParam);
  // Notification hooks: the object's own (CKPBase::OnLinkNotify, ...), so that pane
  // containers pass them on to their sub-panes.
  virtual void OnLinkNotify(WPARAM wParam, LPARAM lParam);
  virtual void OnLinkNotifyEx(WPARAM wParam, LPARAM lParam);

 private:
  CKPBase* m_pObject;
};

// Style bits the base interprets.
enum : DWORD {
  KPSTYLE_HIDDEN = 0x02000000,    // hidden whatever the visible byte says
  KPSTYLE_UNMARKED = 0x04000000,  // set by SetMark (null), cleared by SetMark (non-null)
};

// Flag bits.
enum : BYTE {
  KPFLAG_SELECTABLE = 0x01,
  KPFLAG_FIGURE_GROUP = 0x04,
  KPFLAG_LBUTTON = 0x08,
  KPFLAG_CURSOR = 0x10,
};

// Drag directions of the default drag.
enum : BYTE {
  KPMOVE_HORIZONTAL = 0,
  KPMOVE_VERTICAL = 1,
  KPMOVE_BOTH = 2,
};

class CKPBase : public CObject, public CNamedObject {
  DECLARE_SERIAL(CKPBase)

 public:
  CKPBase();
  explicit CKPBase(const RECT& rect);
  ~CKPBase() override;
  CKPBase(const CKPBase&) = delete;
  CKPBase& operator=(const CKPBase&) = delete;

  // ---- Non-virtual operations ----
  DWORD GetId() const { return m_dwId; }
  void AddStyle(DWORD dwBits) { m_dwStyle |= dwBits; }
  // Answers the complement of the bits.
  DWORD RemoveStyle(DWORD dwBits) {
    m_dwStyle &= ~dwBits;
    return ~dwBits;
  }
  DWORD HasStyle(DWORD dwBits) const { return m_dwStyle & dwBits; }
  BOOL IsKindCode(SHORT nCode) const { return (SHORT)m_cKindCode == nCode; }
  void SetKindCode(signed char cCode) { m_cKindCode = cCode; }
  // Takes a chosen id only when it is above the id counter (then 1, and the move mode
  // becomes nMode); else 0 and nothing changes.
  int SetFixedId(DWORD dwId, BYTE nMode);
  CKPBase* FindChildById(DWORD dwId) const;
  // None for a negative index or one not below the count.
  CKPBase* GetChildAt(SHORT nIndex) const;
  int GetChildCount() const { return (int)m_Children.GetSize(); }
  // Appends a child (the array does not own it).
  void AddChild(CKPBase* pChild) { m_Children.Add(pChild); }
  CKPBase* GetParent() const { return m_pParent; }
  CViewObject* GetOwnerView() const { return m_pView; }
  CViewLink* GetViewLink() { return &m_ViewLink; }
  BYTE GetMoveMode() const { return m_cMoveMode; }
  void SetMoveMode(BYTE cMode) { m_cMoveMode = cMode; }
  void GetValuePair(int* pA, int* pB) const {
    if (pA) *pA = m_nValueA;
    if (pB) *pB = m_nValueB;
  }
  // The value the host view gave the object when it was added (GetHostValue); not stored
  // with the object.
  int GetHostValue() const { return m_nHostValue; }
  void SetHostValue(int nValue) { m_nHostValue = nValue; }
  // The last id given out.
  static DWORD GetIdCounter();

  // ---- The virtual protocol ----
  void Serialize(CArchive& ar) override;
  virtual BOOL IsKindOfOwnClass() const;
  virtual int TestFlags(SHORT nMask);
  virtual void AddFlags(BYTE cBits);
  virtual void SetOwner(CViewObject* pView);
  virtual void SetParent(CKPBase* pParent);
  virtual int QueryText(CString strText);
  virtual void DeleteContents();
  virtual void RequestLayout(RECT rect);
  virtual RECT* GetRectCopy(RECT* pRect);
  virtual int SetRect(const RECT* pRect, CViewObject* pView);
  virtual int OnMouseWheel(UINT nFlags, short zDelta, int x, int y);
  virtual int Show(int nShow, CViewObject* pView);
  virtual int IsVisible();
  virtual void GetRect(RECT* pRect);
  virtual void GetDrawRect(RECT* pRect);
  virtual DWORD GetStyle();
  virtual void ResetLinks();
  // Splitters add a neighbour's id to their first or second list.
  virtual int AddFirstLink(DWORD dwId);
  virtual int AddSecondLink(DWORD dwId);
  virtual int AddFirstLinkEx(DWORD dwId);
  virtual int AddSecondLinkEx(DWORD dwId);
  virtual CKPBase* GetAssociatedObject();
  virtual void SetValuePair(int a, int b);
  // The view window's rectangle shrunk by 10 pixels left and right and 15 top and bottom.
  virtual int GetTipRect(RECT* pRect, int x, int y);
  virtual void Refresh();
  virtual void UpdateData(CViewObject* pView, WPARAM a, LPARAM b);
  virtual void OnChildMoved(CKPBase* pChild);
  virtual void AfterChildMoved();
  virtual BOOL IsSelectable();
  // Redraws the object as if it were drawn in the given rectangle.
  virtual void DrawInRect(RECT rect);
  virtual void Invalidate(CViewObject* pView);
  // Format 2 writes the view's picture as a bitmap file; other formats are refused.
  virtual int ExportToFile(CString strPath, int nFormat, LPARAM lArg);
  virtual void PaintTo(CDC* pDC);
  // The default drag: see the source. 1 when the object moved.
  virtual int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra);
  virtual int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra);
  // The release of the left button; here: whether the object is shown.
  virtual int OnLButtonUp(UINT nFlags, int x, int y, LPARAM lExtra);
  // A right-button press; 0 here (the view's context menu follows the release).
  virtual int OnRButtonDown(UINT nFlags, int x, int y, LPARAM lExtra);
  virtual BOOL CanFocus(UINT nFlags, int x, int y, LPARAM lExtra);
  virtual int OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra);
  virtual int PrepareContextMenu(CMenu* pMenu, int x, int y, UINT nFlags, LPARAM lExtra);
  virtual int PrepareContextMenuEx(CMenu* pMenu, int x, int y, UINT nFlags, LPARAM lExtra);
  virtual int OnSetCursor(UINT nHitTest, int x, int y);
  virtual int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual StockRecord* GetStockRecord();
  virtual int AttachToView(CViewObject* pView, LPARAM lArg);
  // Builds the object's data requests; the base clears *pCount and answers 0.
  virtual int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                           int nFlags, LPARAM lArg);
  // Code searches in answer bodies of `nLength` bytes (see the source); -1 when absent.
  virtual int FindCodeEntry24(const BYTE* pBody, int nLength, const StockRecord* pRecord);
  virtual int FindCodeEntry(const BYTE* pBody, int nLength, const StockRecord* pRecord);
  virtual int FindQuoteEntry(const BYTE* pBody, int nLength, const StockRecord* pRecord, CPtrArray* pMatches,
                             const BYTE** ppEntry);
  virtual BOOL IsAnswerForObject(const BYTE* pAnswer, int nLength, const StockRecord* pRecord);
  // True when the record's second 32-bit member holds this object.
  virtual BOOL IsLinkedTo(const void* pRecord);
  virtual int OnNotify(WPARAM wParam, LPARAM lParam);
  virtual int OnScrollCommand(CViewObject* pView, int nCommand, int nFlag);
  virtual int OnInfoCommand(int a, int b, int c, int d, int e);
  virtual int GetTitleTexts(CString* pFirst, CString* pSecond, int nArg);
  virtual int TakePendingValue();
  virtual int GetPendingState();
  virtual void KeepPendingValue(LPARAM lValue);
  virtual void SetMark(const void* pMark);
  virtual void PlaceTip(LPARAM a, int b, int c, int d, int e);
  virtual CString GetSaveFolder();
  virtual int OnCommand(WPARAM wParam, LPARAM lParam);
  virtual int PrepareMenu(CMenu* pMenu);
  virtual int ShowContextMenu(CViewObject* pView, int x, int y);
  virtual void SetPendingValue(LPARAM lValue);
  virtual double GetDefaultTop();
  virtual double GetDefaultBottom();
  virtual CString FormatTimeLabel(int nIndex, CString* pText, int nType);
  virtual int CopyStockRecord(const StockRecord* pRecord);
  // The two notification hooks of the view link; nothing here.
  virtual void OnLinkNotify(WPARAM wParam, LPARAM lParam);
  virtual void OnLinkNotifyEx(WPARAM wParam, LPARAM lParam);

  // ---- The data-receiver interface: every answer and push that reaches the object's view ----
  // A notification of the communication library (valid only during the call); the
  // receiver copies what it keeps. Nothing here.
  virtual void OnAnswer(const CommNotify* pNotice, CViewObject* pView);
  // The info answers that carry a page's info marks; nothing here.
  virtual void OnInfoMarksData(const CommNotify* pNotice);
  // The info marks the object shows (info date groups); none here.
  virtual CPtrArray* GetInfoMarks() const;
  // The page draws its title items into a figure's painter while the figure draws; 0 here.
  virtual int DrawTitle(void* pPainter);
  // A security, formula or indicator dropped on the object (a 14-byte insert record); 0 here.
  virtual int InsertItem(const void* pInsert);

  // The quote-body search for an explicit key, without an output array.
  int FindQuoteEntryByKey(const BYTE* pBody, int nLength, const StockKey* pKey, const BYTE** ppEntry);

 protected:
  // The key that the code searches look for: the given record's, else the object's own.
  const StockKey* SearchKey(const StockRecord* pRecord);
  // Erase-and-draw of one object on its view (the view's RedrawObject).
  void RedrawOn(CViewObject* pView);

  CViewLink m_ViewLink;
  DWORD m_dwId;
  CPtrArray m_Children;
  BYTE m_cMoveMode = KPMOVE_BOTH;
  BYTE m_cFlags = 0;
  CKPBase* m_pParent = nullptr;
  CViewObject* m_pView = nullptr;
  CRect m_rcCurrent;
  CRect m_rcDrawn;
  int m_nValueA = 0;
  int m_nValueB = 0;
  DWORD m_dwStyle = 0;
  signed char m_cVisible = 1;
  signed char m_cKindCode = 0;
  int m_nHostValue = 0;
};

// The library's packet-filter switch: always on, so receivers test answers with
// IsCurrentPacket.
int GetChartLibraryState();
