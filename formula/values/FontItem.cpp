#include "formula/values/FontItem.h"

#include "platform/afx/GdiObjects.h"

FontItem::~FontItem() { delete font; }
