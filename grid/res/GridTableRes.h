// Resource ids of the report table: its cursors, the header's column-set menu and its commands.
#pragma once

#define IDC_GRID_DRAG_INSIDE 28542   // a row or column dragged inside the grid
#define IDC_GRID_DRAG_OUTSIDE 28543  // a security dragged out of the grid
#define IDC_GRID_DRAG_NONE 28545     // nowhere to drop

#define IDR_GRID_COLUMN_SETS 26016   // "字段分组选择"
#define ID_GRID_SHOW_FIELDS 27442    // "设置显示字段"
