// One coloured value of a chart title line: figures compose their titles from these items,
// in the rise, fall or level colour of the catalogue.
#pragma once

#include "platform/platform.h"

struct TitleTextItem {
  TitleTextItem() = default;
  TitleTextItem(const TitleTextItem& source) = default;
  TitleTextItem& operator=(const TitleTextItem& source) = default;

  CString m_strText;
  double m_dValue = 0;
  COLORREF m_crColor = 0;
  SHORT m_nDigits = 2;
  BYTE m_cFlag = 0;
};
