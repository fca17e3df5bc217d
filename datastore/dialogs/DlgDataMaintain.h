// The K-line maintenance dialog: corrects the K-lines a technical-analysis chart shows. The
// user picks a bar in the chart, changes, inserts or deletes it, loads the chart's data from
// a file, saves it, deletes the security's local file or uploads the series to the quote
// server. Edits go into the chart's memory; only saving makes them permanent.
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "core/securities/StockKey.h"

struct KLineRecord;
class StockRecord;

// What the dialog needs of the chart it edits: the first element of its data list (the
// holder: the security, the displayed K-lines and the valid ones, which the chart rebuilds
// from every array it is given, keeping bars whose four prices are above 0).
class CMaintainChart {
 public:
  virtual ~CMaintainChart() = default;
  // False when the chart has no data list.
  virtual BOOL HasHolder() const = 0;
  virtual const StockKey& GetHolderKey() const = 0;
  // Null when there is no such array.
  virtual const KLineRecord* GetDisplayed(int& nCount) const = 0;
  virtual const KLineRecord* GetValid(int& nCount) const = 0;
  // 1 one-minute, 2 five-minute, 6 day; others are derived.
  virtual int GetPeriod() const = 0;
  virtual int GetCursorIndex() const = 0;
  // The chart takes a copy of the records as its new array and redraws.
  virtual void TakeRecords(const KLineRecord* pRecords, int nCount) = 0;
  virtual void SetSecurity(StockRecord* pStock) = 0;
  virtual void SetRangeMarkers(int nFirst, int nSecond) = 0;
  // Whether a "Compile Data" record is the chart's own notice of new data (the chart then
  // names itself in its own way rather than by a record whose first field is the chart).
  virtual BOOL IsOwnNotice(LPARAM lParam) const {
    (void)lParam;
    return FALSE;
  }
};

class CDlgDataMaintain : public CQevBaseDialog {
 public:
  // Creates the modeless window; *ppOwner is cleared when it goes.
  CDlgDataMaintain(CMaintainChart* pChart, CWnd* pParent, CDlgDataMaintain** ppOwner);

  BOOL OnInitDialog() override;
  // Selects a bar (-1: the chart's cursor bar) and shows it in the boxes.
  void Select(int nIndex);
  int GetSelection() const { return m_nSelected; }

  afx_msg void OnModify();
  afx_msg void OnInsert();
  afx_msg void OnDelete();
  afx_msg void OnLoad();
  afx_msg void OnSave();
  afx_msg void OnDeleteAll();
  afx_msg void OnUpload();

 protected:
  afx_msg void OnValueChange();
  afx_msg LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void Apply(int nKind);
  void ClearSelection();
  // The data type and sub-folder of the chart's period; FALSE for derived periods.
  BOOL PeriodFolder(WORD& wType, CString& strFolder) const;
  BOOL HasBothArrays() const;
  CString ProposedFile(const StockKey& key, WORD wType, const CString& strFolder) const;

  CMaintainChart* m_pChart;
  BOOL m_bChanged = FALSE;
  BOOL m_bFilling = FALSE;
  const KLineRecord* m_pSelectedArray = nullptr;
  StockKey m_SelectedKey{};
  int m_nSelected = -1;
};

// Request 0x0C01 as the quote server takes it: the 20-byte header with the data length at
// offset 4, count 0xFFFF and the option, then the data padded with zeros to a multiple of 8.
// Empty for a length <= 0.
std::vector<BYTE> BuildBlockRequest(WORD wType, const void* pData, int nLength, WORD wOption);
// Builds the request and sends it on the quote connection; FALSE when nothing was sent.
BOOL SendBlockRequest(WORD wType, const void* pData, int nLength, WORD wOption);
// The upload record: 8 zero bytes, count, data type, key, then the records.
std::vector<BYTE> BuildKLineUpload(const StockKey& key, WORD wDataType, const KLineRecord* pRecords, int nCount);
