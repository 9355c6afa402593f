#pragma once

#include "core/app_context.h"
#include "db/db_settings.h"

#include <QWidget>

class QLabel;

namespace ui {
class QueryGrid;
}

namespace faults {

// The complaints behind one outage, read-only, in the grid of the open
// complaint board: the same list the board's count was taken from, up to
// the same "now".
class ComplaintsBehindWindow : public QWidget {
    Q_OBJECT
public:
    ComplaintsBehindWindow(core::AppContext& app, QString outage, QString now,
                           QWidget* parent = nullptr);

    // One window per outage; opening it again raises it.
    static ComplaintsBehindWindow* open(core::AppContext& app, const QString& outage,
                                        const QString& now);
    ui::QueryGrid* grid() const { return m_grid; }

private:
    void load();

    core::AppContext& m_app;
    QString m_outage;
    QString m_now;
    QLabel* m_count;
    ui::QueryGrid* m_grid;
};

} // namespace faults
