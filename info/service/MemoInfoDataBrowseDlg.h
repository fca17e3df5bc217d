// The memo browser ("备忘录浏览器"): dated notes per security, each with a title, a date and a
// free text. The notes of one security are listed; the user writes, edits, deletes and browses
// them and switches to another security through the code box. One modeless window per
// process.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "core/securities/StockKey.h"
#include "info/service/MemoNotes.h"
#include "platform/platform.h"

class CMemoInfoDataBrowseDlg : public CQevBaseDialog {
 public:
  CMemoInfoDataBrowseDlg(CWnd* pParent, CMemoInfoDataBrowseDlg** ppOwner);
  ~CMemoInfoDataBrowseDlg() override;

  // Switches to the key's notes (none: the key kept); the shown note is saved first when
  // changed or new, and the index written.
  void SwitchMemoSecurity(const StockKey* pKey);
  // A new note holding the text; its title is the given one or the text's first line.
  void AddMemoFromText(LPCSTR pszTitle, LPCSTR pszContent);
  // Saves the shown note (keeping its date when asked).
  void SaveMemo(BOOL bKeepDate);
  void WriteMemoIndex();
  // Saves the note the editors hold when it is changed or new.
  void SaveShownWhenChanged();
  void NewMemo();
  void DeleteSelectedMemo(BOOL bAsk);
  void SelectRow(int nRow);
  void ToggleList();

  const StockKey& GetKey() const { return m_Key; }
  int GetRowCount() const { return m_List.GetSafeHwnd() ? m_List.GetItemCount() : 0; }
  int GetSelectedRow() const;
  MemoNoteRecord* GetRowNote(int nRow) const;
  CString GetTitleText() const;
  CString GetContentText() const;
  void SetTitleText(LPCSTR pszText);
  void SetContentText(LPCSTR pszText);
  BOOL IsListCollapsed() const { return m_bCollapsed != 0; }
  CQevListCtrlBase& GetList() { return m_List; }
  CComboBox& GetCodeBox() { return m_CodeBox; }
  CDateTimeCtrl& GetDatePicker() { return m_DatePicker; }

  static CMemoInfoDataBrowseDlg* s_pWindow;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override;
  void PostNcDestroy() override;
  void FillCodeBox();
  void AddCodeToBox(const CString& strCode);
  void ReadIndex();
  void ShowNote(MemoNoteRecord* pRecord);
  void UpdateButtons(const MemoNoteRecord* pRecord);
  int RowOf(const MemoNoteRecord* pRecord) const;
  void Layout();
  void SetRowTexts(int nRow, const MemoNoteRecord& record);
  int InsertNoteRow(MemoNoteRecord* pRecord);
  INT32 PickerDate();
  void SetPickerDate(INT32 lDate);
  void RefreshActivePage();
  afx_msg LRESULT OnListReport(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDragData(WPARAM wParam, LPARAM lParam);
  afx_msg void OnEdited();
  afx_msg void OnDateChanged(NMHDR*, LRESULT* pResult);
  afx_msg void OnCodeChosen();
  afx_msg void OnNewButton() { NewMemo(); }
  afx_msg void OnSaveButton() { SaveMemo(FALSE); }
  afx_msg void OnDeleteButton() { DeleteSelectedMemo(TRUE); }
  afx_msg void OnPrevButton();
  afx_msg void OnNextButton();
  afx_msg void OnMoreButton() { ToggleList(); }
  DECLARE_MESSAGE_MAP()

  CMemoInfoDataBrowseDlg** m_ppOwner;
  CRichEditCtrl m_ContentView;
  CRichEditCtrl m_TitleView;
  CQevListCtrlBase m_List;
  CDateTimeCtrl m_DatePicker;
  CComboBox m_CodeBox;
  StockKey m_Key{};
  CPtrArray m_Notes;  // MemoNoteRecord*, owned
  WORD m_bCollapsed = 0;
  CString m_strShownText;
  MemoNoteRecord* m_pShown = nullptr;  // the note the editors hold
  BOOL m_bFilling = FALSE;  // programmatic changes are no edits
};

// The one memo browser: made when missing, switched to the key (none keeps the default
// "000001") and shown, or hidden when asked.
CMemoInfoDataBrowseDlg* ShowStockMemoDialog(CWnd* pParent, const StockKey* pKey, BOOL bHide);
