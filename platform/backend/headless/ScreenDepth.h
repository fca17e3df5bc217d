// The screen's colour depth, for tests (it works with any backend). The screen starts at 32 bits
// a pixel; a test changes it as a user sets another display mode while the program runs:
// GetDeviceCaps(BITSPIXEL) answers the new depth (1, 4, 8, 16, 24 or 32; others are refused),
// and every top-level window hears WM_DISPLAYCHANGE with it and the screen's size.
#pragma once

void QChangeScreenDepth(int bitsPerPixel);
