#pragma once

namespace zelvor {

// Gives the window's own widgets their accessible roles: the window is a frame that holds the controls
// that show, the home link is a link whose value is its address and whose press action opens it, the
// play field a canvas. The label is a static text already.
void installAccessibleRoles();

} // namespace zelvor
