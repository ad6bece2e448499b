// The rows of a page close over the controls it hides: what stands under a
// hidden control in its column of the form moves up into its place, a
// group frame ends under the last row it shows, and a dialog's row of
// buttons stands under its tallest column.
#pragma once

#include "settings/ui_records.h"

// Moves the controls of the page so that no row of its form stays empty
// where hidden controls stood: in each column, a run of rows that holds
// hidden controls only (with nothing in sight beside them) is closed, and
// what stands under it moves up by its height; a frame's lower edge moves
// with the rows it holds.  A control wider than its column stays where it
// is, and so does what stands under it, but for a frame wider than its
// column: its lower edge rises under the lowest row in sight it holds, and
// what stands under it rises with it.  A push button of a row moves left
// over the hidden controls before it when nothing before it is in sight; the
// columns after a column with nothing in sight move left into its place.
// The row of push buttons at the foot moves up under the tallest column; in
// a dialog of its own (not a page of a sheet) the dialog loses the height
// it no longer needs, and where its buttons would leave more than half a
// column empty beside the columns in sight, they take rows as wide as the
// columns (the buttons it closes with on one row) and the dialog narrows.
// In a dialog of its own whose rows closed, the frames and rows at the top
// of a column rise to the foot of the column before it while they fit above
// the foot of the tallest column, and a column they leave empty gives up
// its place (the dialog narrows); where no column is left empty so, the
// columns rise as far as a third of the form's height lower when that
// empties one (the dialog grows taller, and a column narrower); the columns
// of a page of a sheet, which keeps the sheet's size, rise so while they
// fit above the foot of its tallest column.  Rows that belong together rise
// as one: a frame with its rows, a box or label with the inputs under it
// and the buttons that act on it, a picture with the rows around it, and
// the rows of a block of settings/data/row_blocks.tsv.  A text of several
// lines that is only read shows whole lines.
// Places are taken from where the template put each control, whatever moves
// came before, so a control shown again takes its place back.
void UiCloseHiddenRows(PageRecord* page);
