// Resource ids of the periphery controls' tests.
#define IDB_TEST_STRIP 300
#define ID_TEST_OPEN 32801
#define ID_TEST_SAVE 32802
#define ID_TEST_LONG 32803
#define IDD_PERIPH_DEMO 301
#define IDC_DEMO_TEXT 1001
#define IDC_DEMO_LINK 1002
#define IDC_DEMO_PROGRESS 1003
#define IDC_DEMO_PICTURE 1004
