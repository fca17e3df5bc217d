/*
 * Copies a whole pen description, or default pen fields for null.
 */
#include "formula/values/ColorItem.h"

void ColorItem::CopyFrom(const ColorItem* source) {
  if (source) {
    *this = *source;
    return;
  }
  id = -1;
  colour = 0xFFFF00;
  penStyle = 1;
  penWidth = 1;
}
