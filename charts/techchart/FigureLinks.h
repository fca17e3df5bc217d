// What the painter asks of the objects around its figure: the signal object of a main chart,
// the two extreme-price marks and the analysis object of a pane. The figures answer them
// through CKPMinuteFigure's queries; the objects themselves belong to the K-line pane.
#pragma once

#include "formula/values/SeriesValue.h"
#include "platform/base/base.h"

// The signal (buy/sell mark) object of a main chart. Its flags choose the hit band of a
// signal bar (0x2 below, 0x4 by the item, 0x8 below) and take the hit codes.
class CFigureSignalObject {
 public:
  virtual ~CFigureSignalObject() = default;
  virtual DWORD GetSignalFlags() const = 0;
  virtual int GetSignalCount() const = 0;
  virtual void AddSignalFlags(DWORD dwBits) = 0;
};

// One of the two extreme-price marks of a main chart (0 the lowest bar, 1 the highest):
// whether it labels a record, and the bar and price it labels (ValueAtIndex of the series).
class CFigureExtremeMark {
 public:
  virtual ~CFigureExtremeMark() = default;
  virtual BOOL AcceptsRecord(int nIndex) const = 0;
  virtual ValueAtIndex GetValue() const = 0;
};

class FormulaLineData;

// The analysis object of a pane, as far as the painter reads it: its state, its formula's
// kind flags (1 indicator, 2 condition selection, 4 trading system, 8 coloured K-line) and its
// output lines.
class CFigureAnalysisObject {
 public:
  virtual ~CFigureAnalysisObject() = default;
  // State bits; 0xE0000000 mark a focused or selected object.
  virtual DWORD GetStateBits() const = 0;
  virtual DWORD GetKindFlags() const { return 1; }
  virtual BOOL IsKLineObject() const { return FALSE; }
  virtual int GetLineCount() const { return 0; }
  virtual FormulaLineData* GetLine(int) const { return nullptr; }
};

// A point of a special chart with its icon: the value is the horizontal value, the number of
// its extension the vertical one.
class CFigureIconItem {
 public:
  virtual ~CFigureIconItem() = default;
  // The icon's index in the shared image list.
  virtual int GetIconIndex() const = 0;
  SeriesValue point;
};

// Flags of a formula link (FormulaLink::flags; the low byte is the formula's kind).
enum : WORD {
  LINK_ALT_CAPTION = 0x100,
  LINK_NO_CAPTION = 0x200,
  LINK_TITLE_FLAG = 0x400,
  LINK_INDICATOR = 0x800,
  LINK_PENDING = 0x1000,
  LINK_WRONG_PERIOD = 0x2000,
};

// The ends of a value range not yet computed.
constexpr double RANGE_NO_HIGH = -2147483648.0;
constexpr double RANGE_NO_LOW = 2147483647.0;

// The hit codes a signal object takes.
enum : DWORD {
  SIGNAL_HIT_BELOW = 0x20000000,
  SIGNAL_HIT_LOWER = 0x40000000,
  SIGNAL_HIT_ITEM = 0x80000000,
};
