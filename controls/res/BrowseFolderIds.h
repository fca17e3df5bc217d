// Ids of the browse-folder dialog.
#pragma once

#define IDD_BROWSE_FOLDER 26114
#define IDC_BROWSE_TREE 26115
#define IDC_BROWSE_PATH 26116
#define IDC_BROWSE_NEWFOLDER 26117
