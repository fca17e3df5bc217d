// A list box of strings that keeps a copy of its items (text and data) beside the control:
// moving thousands of securities from one list to another then reads them without two or
// three messages per item.
#pragma once

#include <vector>

#include "platform/platform.h"

class CKeptListBox : public CListBox {
 public:
  struct Item {
    CString text;
    DWORD_PTR data = 0;
  };
  // The items in list order; null when the copy cannot be trusted to match the control (an
  // owner-drawn list without strings, or a change it does not follow, until the list is
  // emptied).
  const std::vector<Item>* KeptItems() const;

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::vector<Item> m_items;
  bool m_bStrings = true;  // a list of strings (the only kind it keeps)
  bool m_bLost = false;    // a change not followed since the list was last emptied
};
