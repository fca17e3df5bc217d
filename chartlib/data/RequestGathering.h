// Flags of a gathering of a page's requests (`CKPBase::BuildRequest`), beside the ones its
// builders define for themselves.
#pragma once

// A gathering that asks for the page's data again (a data refresh). Chart pages send their own
// requests when they show a security; a gathering otherwise gets only their securities (whose
// pushes its code lists must keep), and their requests only while these have not gone out.
inline constexpr int REQUEST_GATHER_REFRESH = 0x10000;
