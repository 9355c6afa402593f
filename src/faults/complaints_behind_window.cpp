/*
 * Shows, in a top-level window of its own, the complaints behind one outage number. The
 * constructor names the window after the outage, puts a count label above a query grid, ties the
 * label to the grid's loads, and then runs the single query. open() goes through the screen
 * registry with a key made of the same prefix and outage number as the object name.
 */
#include "faults/complaints_behind_window.h"

#include "complaints/complaint_grid.h"
#include "db/outage_links.h"
#include "ui/query_grid.h"
#include "ui/screen_registry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace faults {

ComplaintsBehindWindow::ComplaintsBehindWindow(core::AppContext& app, QString outage, QString now,
                                               QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_outage(std::move(outage))
    , m_now(std::move(now))
    , m_count(new QLabel(this))
    , m_grid(new ui::QueryGrid(this)) {
    // The outage number in the object name keeps windows for different outages apart, and it
    // matches the key open() registers.
    setObjectName(QStringLiteral("ComplaintsBehind") + m_outage);
    setWindowTitle(QStringLiteral("COMPLAINTS BEHIND OUTAGE ") + m_outage);
    resize(1100, 600);
    m_count->setObjectName(QStringLiteral("Label1"));
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    m_grid->setAccessibleName(QStringLiteral("complaints behind outage ") + m_outage);
    complaints::setComplaintColumnWidths(m_grid);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_count);
    layout->addWidget(m_grid);
    ui::followLoads(m_grid, m_count, m_app.dialogs, QStringLiteral("COMPLAINTS: "));
    load();
}

// A long outage has hundreds of thousands of complaints behind it: the
// first of them show at once, the rest follow with the window live.
void ComplaintsBehindWindow::load() {
    // The parameters are bound in this order: first the "now" the board counted at, as a
    // date-time, then the outage as a number.
    m_grid->load(m_app.database, db::complaintsBehindSql(),
                 {db::dateTime(m_now), db::number(m_outage)});
}

ComplaintsBehindWindow* ComplaintsBehindWindow::open(core::AppContext& app, const QString& outage,
                                                     const QString& now) {
    // Without a screen registry no window is built, and the caller gets null.
    if (!app.screens)
        return nullptr;
    return app.screens->open<ComplaintsBehindWindow>(
        QStringLiteral("ComplaintsBehind") + outage,
        [&] {
            auto* window = new ComplaintsBehindWindow(app, outage, now);
            ui::centreOnScreen(window);
            return window;
        },
        ui::ScreenRegistry::Placement::TopLevel);
}

} // namespace faults
