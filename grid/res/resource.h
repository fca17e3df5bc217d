// Ids of the grid's resources: the marker-button bitmap and the names of the profile keys of
// the default row and column sizes.
#pragma once

#define IDB_GRID_MARKER_BUTTONS 10215
#define IDS_PROFILE_ROW_HEIGHT 30557
#define IDS_PROFILE_COLUMN_WIDTH 30558
#define IDS_PROFILE_HEADER_HEIGHT 30559
