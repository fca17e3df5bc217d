// The info service's composer side in the simulator: the columns a publisher writes for, the
// items submitted so far (kept in the market model) and the title lists of a column.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class CSimMarket;

// The number of the info column with this GBK name; 0 for none.
int SimInfoColumnOfName(const std::string& gbkName);
// The key text of an info request for a column's items: " ;资讯类别;<column>;ServiceTree.ini".
constexpr char kSimInfoColumnKey[] = ";\xD7\xCA\xD1\xB6\xC0\xE0\xB1\xF0;";  // ;资讯类别;
// The department the simulated user belongs to (the submitted items are listed under it).
constexpr INT32 kSimInfoDepartment = 10000;
// The data of a column's title answer: the 16-byte head, then the 256-byte records of the
// items submitted for the column.
std::vector<BYTE> SimColumnTitleData(CSimMarket& market, int column);
// The text (body answer) of a submitted item by its serial; false for none.
bool SimSubmittedText(CSimMarket& market, INT32 serial, std::string& text);
// The data of an attachment (0-based place in its item); false for none.
bool SimSubmittedAttachment(CSimMarket& market, INT32 serial, size_t index, std::string& data);
// Writes the fields of a 256-byte title entry that the lists carry: the date, the time
// (hhmmss), the title (cut at 63 bytes), the file that names the text (cut at 79) and the
// security's market type.
void SimWriteTitleEntry(BYTE* entry, INT32 date, INT32 time, const std::string& title, const std::string& path,
                        WORD marketType);
