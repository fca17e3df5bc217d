// Display texts of selection conditions and periods.
#pragma once

#include "platform/platform.h"

// "大于10.5", "介于10.5与20之间", ...: kind 0-7 with its two values; other kinds give
// the empty text.
CString ConditionText(int kind, const CString& first, const CString& second);
// "1分钟线" ... "多日线" for periods 1-9 with index period-1; else empty and -1.
CString PeriodText(int period, int& index);
// The period number of a period name (MIN1 ... MONTH, any other text 9).
int PeriodNumber(const CString& name);
