// CKPDataTip: the system's own tip window, a title strip over a multi-line text area, shown
// near the mouse after a delay, at once, or at an anchor point; it can be locked open,
// dragged and closed, and goes on a key press or when the mouse leaves it. ShowDataTip is the
// one entry to the module's shared tip. The tip and its hooks belong to the thread that made
// them; calls from another thread leave it alone.
#pragma once

#include <map>

#include "platform/platform.h"

class CQevButton;

// Flags of a show request.
#define DATATIP_LOCKED 0x00010000u     // internal: set while the tip is locked
#define DATATIP_CONTROL 0x00040000u    // text from DialogTip.cfg for the owner control
#define DATATIP_IMMEDIATE 0x01000000u  // placed at once and locked
#define DATATIP_ANCHORED 0x02000000u   // at the given point, with the alignment bits
#define DATATIP_H_START 0x04000000u
#define DATATIP_H_END 0x08000000u
#define DATATIP_H_CENTER 0x10000000u
#define DATATIP_V_START 0x20000000u
#define DATATIP_V_END 0x40000000u
#define DATATIP_V_CENTER 0x80000000u

#define DATATIP_EDIT_ID 10001
#define DATATIP_LOCK_BUTTON 0x1001
#define DATATIP_CLOSE_BUTTON 0x1002
#define DATATIP_TITLE_HEIGHT 15

// The text window: a press in it drags the tip, the cursor is always the arrow.
class CDataTipEdit : public CEdit {
 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};

// lParam of "Open DataTip" sent to a tip.
struct DataTipOpenRecord {
  DWORD dwValue = 0;
  CString strTitle;
  CString strText;
};

class CKPDataTip : public CWnd {
  DECLARE_DYNCREATE(CKPDataTip)
 public:
  CKPDataTip();
  ~CKPDataTip() override;

  virtual BOOL Create(CWnd* pOwner, DWORD dwFlags);
  virtual void SetLook(CFont* pTextFont, CFont* pTitleFont, COLORREF* pTextBk, COLORREF* pText, COLORREF* pTitleBk,
                       COLORREF* pTitleText);
  virtual void MoveTip(CPoint point);
  virtual COLORREF* GetTextBkColor();
  virtual COLORREF* GetTextColor();
  virtual COLORREF* GetTitleBkColor();
  virtual COLORREF* GetTitleTextColor();
  virtual CQevButton* AddButton(WORD wId);
  virtual void RemoveButtons();
  virtual void OnButton(UINT nId);
  BOOL DestroyWindow() override;

  void Show(int x, int y, LPCSTR lpszTitle, LPCSTR lpszText, CWnd* pOwner, DWORD dwFlags);
  void Place();
  void Hide();
  void SetText(LPCSTR lpszText);

  int m_nOffsetX = 14, m_nOffsetY = 14;
  int m_x = 0, m_y = 0;
  BOOL m_bCreated = FALSE;
  UINT_PTR m_nShowTimer = 0;
  BOOL m_bLocked = FALSE;
  CString m_strTitle;
  CString m_strText;
  CRect m_rcClient;
  int m_nWidth = 130, m_nHeight = 0;
  CFont m_titleFont;
  CFont m_textFont;
  CDataTipEdit* m_pEdit = nullptr;
  DWORD m_dwFlags = 0;
  std::map<WORD, CQevButton*> m_buttons;

 protected:
  BOOL IsAnchored() const { return (m_dwFlags & DATATIP_ANCHORED) != 0; }
  void SetLockLook();
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnButtonCommand(UINT nId);
  afx_msg LRESULT OnOpenDataTip(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  friend LRESULT CALLBACK DataTipMouseHook(int, WPARAM, LPARAM);
};

// Shows the shared tip (or hides it, with bClose) and returns it; null when nothing was
// shown for a control tip without a help key, on failure, and on another thread.
CKPDataTip* ShowDataTip(int x, int y, LPCSTR lpszTitle, LPCSTR lpszText, DWORD dwFlags, CWnd* pOwner, BOOL bClose);
// The shared tip, made (again) when it has none or its window has gone.
CKPDataTip* GetSharedDataTip();
// New fonts and colours for the shared tip; the colours are read through the pointers.
void BroadcastColorChange(CFont* pTextFont, CFont* pTitleFont, COLORREF* pTextBk, COLORREF* pText,
                          COLORREF* pTitleBk, COLORREF* pTitleText);
// The show delay in ms (0 is not taken) and the most text lines shown before a scroll bar.
void SetDataTipSettings(WORD wDelayMs, WORD wMaxLines);
WORD GetDataTipDelay();
WORD GetDataTipMaxLines();
// The registered message "Open DataTip" of this module (the variable serves message maps).
extern UINT g_nMsgOpenDataTip;
UINT GetOpenDataTipMessage();
// The path of DialogTip.cfg in the installation's settings folder.
CString GetDialogTipFile();
