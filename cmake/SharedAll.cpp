// quelbo_all holds the program's own libraries for the tests, which carry the program's resources
// themselves: the marker makes the libraries' code find those resources as the program's
// (see QGetModuleInstance).
extern "C" [[gnu::visibility("default"), gnu::used]] const int QuelboProgramPart = 1;
