/*
 * Gives the ring-0 dock bar its run-time class information, based on CTkDockBar's.
 */
#include "toolkit/bars/TkDockOuterBar.h"

IMPLEMENT_DYNAMIC(CTkDockOuterBar, CTkDockBar)
