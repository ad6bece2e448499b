// The rows of a group frame of radio buttons: the buttons in sight stand
// one a row from the frame's top, and the frame ends under the last.
#pragma once

#include "settings/ui_records.h"

// Moves the radio buttons of each frame that holds radio buttons of one
// setting and nothing else: those in sight take the frame's rows from its
// top in their order, those hidden the rows after them, and the frame ends
// as far under its last button in sight as it did under its last row.
// Positions are taken from where the template placed them, whatever moves
// came before.
void UiCloseFrameRows(PageRecord* page);
