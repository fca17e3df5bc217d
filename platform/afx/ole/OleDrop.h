// Drag and drop between the program's own windows. A data source caches blocks of global
// memory under clipboard formats (standard or registered) and runs the drag: the mouse is
// captured and the window system's own messages are read until the button is released or
// Esc is pressed. Windows that registered a drop target hear OnDragEnter, OnDragOver and
// OnDragLeave while the mouse moves over them, and OnDrop when it is released there; their
// answers (DROPEFFECT_) decide the result. Nothing crosses to other programs.
#pragma once

#include <map>
#include <memory>

#include "platform/afx/ole/Ole.h"
#include "platform/base/Rect.h"

class CWnd;

typedef DWORD DROPEFFECT;
typedef WORD CLIPFORMAT;

#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

#define DRAGDROP_S_DROP ((HRESULT)0x00040100L)
#define DRAGDROP_S_CANCEL ((HRESULT)0x00040101L)

typedef struct tagFORMATETC {
  CLIPFORMAT cfFormat;
  void* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
} FORMATETC, *LPFORMATETC;

#define TYMED_HGLOBAL 1
#define DVASPECT_CONTENT 1

class COleDataObject;

// The data of a drag; a drop target sees it through a COleDataObject.
class COleDataSource {
 public:
  COleDataSource() = default;
  virtual ~COleDataSource();
  COleDataSource(const COleDataSource&) = delete;
  COleDataSource& operator=(const COleDataSource&) = delete;

  // The source takes the block: it is freed with the source (or when replaced).
  void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
  void Empty();
  // Runs the drag from where the mouse is. It begins once the mouse leaves `lpRectStartDrag`
  // (screen coordinates; default: a few pixels around the cursor) with the button held; a
  // release before that gives DROPEFFECT_NONE. The result is the effect the target dropped
  // with, if the source allows it, else DROPEFFECT_NONE.
  DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT lpRectStartDrag = nullptr, void* pDropSource = nullptr);

 private:
  friend class COleDataObject;
  std::map<CLIPFORMAT, HGLOBAL> m_data;
};

class COleDataObject {
 public:
  COleDataObject() = default;
  void Attach(COleDataSource* source) { m_source = source; }
  void Release() { m_source = nullptr; }
  BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr) const;
  // A copy of the block, which the caller frees with GlobalFree; NULL when there is none.
  HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr) const;
  // The formats on offer, in ascending order.
  void BeginEnumFormats() { m_next = 0; }
  BOOL GetNextFormat(LPFORMATETC lpFormatEtc);

 private:
  COleDataSource* m_source = nullptr;
  size_t m_next = 0;
};

class COleDropTarget {
 public:
  COleDropTarget() = default;
  virtual ~COleDropTarget();
  COleDropTarget(const COleDropTarget&) = delete;
  COleDropTarget& operator=(const COleDropTarget&) = delete;

  // FALSE when the window has no handle or already has a target.
  BOOL Register(CWnd* pWnd);
  void Revoke();

  // The answers say what a drop here would do; the defaults accept nothing.
  virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  virtual void OnDragLeave(CWnd* pWnd);
  // -1 (the default) passes the drop to OnDrop.
  virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                              DROPEFFECT dropList, CPoint point);
  virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);

  HWND m_hWnd = nullptr;
};
