// Display names of market sub-types and of the system class lists ("所有A股" and the others).
#pragma once

#include "platform/base/base.h"

struct PageParams;

// The trimmed name of the first sub-type of the market (type with the sub-type nibble
// cleared) whose type code ends in the nibble; empty without a data provider or market.
CString GetMarketClassName(WORD marketType, int subType);
// The class-list name of a page's security key: the system lists 0x1140-0x114F by table,
// any other type its market sub-type's name; empty for null.
CString GetClassListName(const PageParams* params);
