// Surfaces whose pixels are made on demand.
//
// The screen is the composition of the windows with what screen DCs drew above them.
// Composing all of it for each screen DC would cost the whole screen for an outline of a few
// pixels, so a surface may have a source that makes its pixels a rectangle at a time:
//  - drawing code asks the source for each rectangle before it reads or writes there
//    (gdi::Dc::Prepare), and QSavePng asks for what it writes out;
//  - a DC over the surface holds the source's lock for each call that draws on it, so the
//    source never remakes pixels under a drawing call of another thread.
// Prepare is called with the lock held (the lock is recursive) and with a rectangle inside
// the surface.
#pragma once

#include "platform/gdi/Surface.h"

class QSurfaceSource {
 public:
  virtual void Prepare(const RECT& surfaceRect) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

 protected:
  ~QSurfaceSource() = default;
};

// DCs made from now on over `surface` (known by its bits), and QSavePng of it, go through
// `source`; a null source lets the surface be a plain one again.
void QSetSurfaceSource(const QSurface& surface, QSurfaceSource* source);
QSurfaceSource* QSourceOf(const QSurface& surface);
