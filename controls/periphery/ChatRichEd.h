// CChatRichEd: a rich edit that shows a growing log of coloured lines, each prefixed with
// the time of day when time stamps are on. The log is kept bounded by cutting its oldest
// text; lines can be held back in a queue; clicked links are opened with the shell.
#pragma once

#include "platform/platform.h"
#include "platform/afx/controls/RichEditCtrl.h"
#include "platform/sys/shell/Shell.h"

class CChatRichEd : public CRichEditCtrl {
  DECLARE_DYNAMIC(CChatRichEd)
 public:
  // Above this many characters the log loses its first kCutLength characters before a line.
  static constexpr long kCutThreshold = 125000;
  static constexpr long kCutLength = 50000;
  static constexpr long kTextLimit = 16 * 1024 * 1024;

  CChatRichEd();
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

  // While holding, queues the text (without its colour); otherwise appends it.
  void AddLine(const char* text, COLORREF colour);
  void AppendLine(const char* text, COLORREF colour);
  void Clear();

  DWORD m_dwReserved1 = 0;
  DWORD m_dwReserved2 = 0;
  CStringList m_heldLines{10};
  BOOL m_bHolding = FALSE;
  bool m_bTimeStamps = true;
  CHARFORMAT m_charFormat{};

 protected:
  afx_msg void OnLink(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
