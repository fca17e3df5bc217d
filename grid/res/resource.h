// Ids of the grid's resources: the marker-button bitmap.
#pragma once

#define IDB_GRID_MARKER_BUTTONS 10215
