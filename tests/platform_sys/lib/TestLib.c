/* A tiny library for the dynamic-library tests. */
int QuelboTestAdd(int a, int b) { return a + b; }
