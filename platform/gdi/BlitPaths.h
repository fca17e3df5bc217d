// The row-by-row paths of the block transfers can be turned off, so that their pixels can
// be checked against the general per-pixel path on the same surfaces.
#pragma once

namespace gdi {
void UseBlitFastPaths(bool on);
}
