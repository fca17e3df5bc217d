// Resource ids of the outlook bar: the header glyphs.
#define IDB_OUTBAR_ONE_HEADER 28618
#define IDB_OUTBAR_ALL_HEADERS 28619
