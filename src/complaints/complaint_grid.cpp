#include "complaints/complaint_grid.h"

#include "ui/query_grid.h"

namespace complaints {

// Column 6 (the close date) keeps the grid's default of 1200.
void setComplaintColumnWidths(ui::QueryGrid* grid) {
    grid->setColumnWidthsTwips(
        {800, 2000, 1200, 1200, 2000, 800, 1200, 1200, 1200, 800, 1000, 3000, 2000, 2000});
}

} // namespace complaints
