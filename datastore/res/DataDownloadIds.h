// Ids of the download windows.
#pragma once

#define IDD_DATA_DOWNLOAD 309
#define IDD_DATA_DOWNLOAD_HIDDEN 30882
#define IDC_DOWNLOAD_STATUS_EDIT 10036
