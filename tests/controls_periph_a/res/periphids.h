// Resource ids of the periphery controls' tests.
#define IDB_TEST_STRIP 300
#define ID_TEST_OPEN 32801
#define ID_TEST_SAVE 32802
#define ID_TEST_LONG 32803
