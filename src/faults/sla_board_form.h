#pragma once

#include "core/app_context.h"
#include "db/screen_db.h"
#include "faults/sla_charts.h"

#include <QWidget>
#include <memory>
#include <vector>

class QLineEdit;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;

namespace Ui {
class SlaBoardForm;
}

namespace faults {

class ComplaintsBehindCounter;

// The NOC's board of OLT and AP outages: the ones not closed, newest first,
// filtered by status, circle and SSA; an outage closed with its reason and
// the party responsible; yesterday's outages; equipment that went down more
// than once in a period, shown in the report window; the export.
class SlaBoardForm : public QWidget {
    Q_OBJECT
public:
    explicit SlaBoardForm(core::AppContext& app, QWidget* parent = nullptr);
    ~SlaBoardForm() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QWidget*> watchedControls() const;
    void load();
    void showNotClosed();
    void showInGrid(const QString& sql, const db::Params& params = {});
    void showCount();
    void filterByStatus();
    void filterByCircle();
    void filterBySsa();
    void lookUpOutage();
    void closeOutage();
    void showYesterday();
    void fillPeriodBound(QLineEdit* box);
    void showRepeatedDown();
    void exportGrid();
    void buildSidePanel();
    void countComplaintsBehind();
    void showComplaintsBehind(int outage, qint64 complaints);
    void listComplaintsBehind(const QModelIndex& index);
    void drawCharts();

    core::AppContext& m_app;
    std::unique_ptr<Ui::SlaBoardForm> m_ui;
    db::ScreenDb m_db;
    // The reason and party the outage record held at the last lookup (or
    // close): a list showing anything else holds the operator's own choice.
    QString m_reasonLeft;
    QString m_partyLeft;
    // Beside the grid: the complaints behind each outage it shows, counted
    // up to m_countedAt on a thread of their own.
    QStandardItemModel* m_behind = nullptr;
    ComplaintsBehindCounter* m_counter = nullptr;
    std::vector<QStandardItem*> m_countCells; // by the outage's row in the grid
    QString m_countedAt;
    // And the outage minutes and availability of what the grid shows.
    SlaCharts m_charts;
};

} // namespace faults
