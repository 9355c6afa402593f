#pragma once

namespace ui {
class QueryGrid;
}

namespace complaints {

// The column widths of a grid of whole complaint rows, as the open
// complaint board shows them; every list of complaints looks the same.
void setComplaintColumnWidths(ui::QueryGrid* grid);

} // namespace complaints
