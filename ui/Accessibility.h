#pragma once

// Gives the window's own widgets their accessible roles: the home link is a link whose value is its
// address, the play field a canvas. The label is a static text already.
void installAccessibleRoles();
