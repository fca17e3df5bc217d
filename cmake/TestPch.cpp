// The object that compiles the test programs' shared precompiled header (quelbo_test_pch in
// cmake/Quelbo.cmake); the header itself is all it brings.
