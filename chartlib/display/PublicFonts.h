// The public data's fonts that have no entry on the font page but that windows share.
#pragma once

class CFont;

// The list font of the program's own list boxes (the index list, the view lists of the
// settings list); null before the public data exists.
CFont* GetPublicListFont();
