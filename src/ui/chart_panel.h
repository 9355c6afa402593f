#pragma once

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QChart;
class QChartView;
class QPainter;
class QTabWidget;

namespace ui {

class Dialogs;

// One named row of values of a chart: a set of bars or a line, one value
// for each category (day, operator, state) in order.
struct ChartSeries {
    QString name;
    QList<double> values;
};

struct BarChartData {
    QString title;
    QStringList categories;
    QList<ChartSeries> sets;
    // Horizontal bars keep long names (equipment) readable.
    Qt::Orientation orientation = Qt::Vertical;
};

// Lines over consecutive days.
struct DayLineData {
    QString title;
    QList<QDate> days;
    QList<ChartSeries> lines;
    QString valueSuffix; // "%": what the value axis counts
};

// What a chart shows, in words, for a screen reader: the title, then each
// series. A few categories are read out one by one; many are summed up:
// bars by their total and highest value, lines by their lowest and highest.
QString describeChart(const QString& title, const QStringList& categories,
                      const QList<ChartSeries>& series, bool lines);

// A number as a chart's description reads it: whole numbers without
// decimals, others with at most two.
QString chartNumber(double value);

// The one chart widget of every screen: a chart in the desktop's font that
// the operator can save as PNG or SVG (the file asked through Dialogs) or
// copy to the clipboard. Its accessible name is the chart's title and its
// accessible description says what it shows, kept up to date with the data.
class ChartPanel : public QWidget {
    Q_OBJECT
public:
    // `fileStem` names the suggested file ("complaints-per-day").
    ChartPanel(Dialogs& dialogs, QString fileStem, QWidget* parent = nullptr);
    ~ChartPanel() override;

    void showBars(const BarChartData& data);
    void showDayLines(const DayLineData& data);
    // Nothing to show: the chart empties and says so.
    void showNothing(const QString& title);

    QChart* chart() const { return m_chart; }
    QChartView* view() const { return m_view; }
    QString title() const;
    QString description() const;

    // The chart as a picture, at least 640 x 400 while it is not on screen.
    QImage image();
    // Writes the chart to `path`; empty on success, else what went wrong.
    QString savePng(const QString& path);
    QString saveSvg(const QString& path);
    // The operator's commands: ask for the file, write it, tell a failure.
    void askAndSavePng();
    void askAndSaveSvg();
    void copyToClipboard();

protected:
    bool event(QEvent* event) override;

private:
    void clearChart();
    QSize pictureSize();
    void paint(QPainter& painter, const QSize& size);
    void applyFont();
    void describe(const QString& title, const QString& description);
    void askAndSave(const QString& suffix, const QString& filter);

    Dialogs& m_dialogs;
    QString m_fileStem;
    QChart* m_chart;
    QChartView* m_view;
};

// Puts a side pane of chart tabs beside `grid`: the grid and the tabs share
// a splitter in the grid's place in its layout; the grid itself, its
// columns and everything around it stay as they were. `toggle` becomes
// checkable and checked, and hides and shows the pane again.
QTabWidget* chartTabsBeside(QWidget* grid, QAbstractButton* toggle);

} // namespace ui
