/*
 * Deletes the owned font where CFont is a complete type.
 */
#include "formula/values/FontItem.h"

#include "platform/afx/wnd/GdiObjects.h"

FontItem::~FontItem() { delete font; }
