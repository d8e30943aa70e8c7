#pragma once

namespace zelvor {

// The game's texts are Simplified Chinese, and Han characters take other forms in other languages: a
// Japanese full-width colon stands in the middle of its box, a Simplified Chinese one at its foot. The
// font library picks the face for them, and the shaping library the forms within a face, each by a
// language it takes from the desktop's locale when first asked. Fixes both for this program before the
// toolkit looks at a font, so that the texts show in Simplified Chinese forms, pixel for pixel the same,
// whatever the desktop's language.
void drawTextsInSimplifiedChinese();

} // namespace zelvor
