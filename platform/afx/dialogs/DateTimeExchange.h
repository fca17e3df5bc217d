// Dialog data exchange of a date-time picker's time.
#pragma once

class CDataExchange;
class CTime;

// Loading shows the time in the picker; saving keeps the value when the picker shows none.
void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);
