/*
 * Drives the NOC PERFORMANCE report through the open-complaint board on a fixture database. Each
 * case types a period into the board's two period boxes, clicks Command1 and inspects the window
 * registered as Form6. The checks cover the per-operator grid of closures, the three total labels,
 * the two bar charts, how unreadable period text is handled, the sharing of the report window with
 * other lists, and export to a workbook and the clipboard. init gives every test a fresh context,
 * fixture and board; cleanup closes every screen and runs deferred deletes before destroying them.
 */
#include "complaints/noc_report_form.h"
#include "complaints/open_complaint_board_form.h"
#include "db/screen_db.h"
#include "support/chart_series.h"
#include "support/strings.h"
#include "support/test_context.h"
#include "support/widgets.h"
#include "ui/query_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QScreen>
#include <QTest>

#include <numeric>

namespace {

// Around 4 December 2021: ASHA closes two complaints that day, RAVI one (and
// one more on the 5th), MEENA one; 4 and 5 were logged earlier and are still
// open, 6 was logged that day and is still open.
void addReportFixture(const support::TestDb& db) {
    // Only id, issue date, status, close date and ne vary between rows, so the rows differ only in
    // what the report counts; ne holds the name the grid shows as the operator.
    const QString insert = QStringLiteral(
        "INSERT INTO complain (id, name, mobile, [issue date], description, status, "
        "[close date], ssa, fe, [fe mob], pending, address, [user id], circle, ap, ne, cat, srv) "
        "VALUES (?, 'SUNITA', '9800000001', ?, 'NO NET', ?, ?, 'SSA1', 'RAJ', '9811100000', 0, "
        "'MG ROAD', 'sunita01', 'NORTH', 'AP1', ?, 'NA', 'FTTH')");
    // Open rows carry this far-past close date instead of none, so no period around 2021 counts
    // them as closed.
    const char* open = "1990-04-04 00:00:00";
    const QList<QList<const char*>> rows = {
        {"1", "2021-12-03 10:00:00", "CLOSED", "2021-12-04 09:00:00", "ASHA"},
        {"2", "2021-12-04 08:00:00", "CLOSED", "2021-12-04 10:00:00", "ASHA"},
        {"3", "2021-12-04 09:00:00", "CLOSED", "2021-12-04 11:00:00", "RAVI"},
        {"4", "2021-12-02 09:00:00", "OPEN", open, "MEENA"},
        {"5", "2021-12-01 09:00:00", "NEW", open, "MEENA"},
        {"6", "2021-12-04 12:00:00", "NEW", open, "MEENA"},
        {"7", "2021-12-01 09:00:00", "CLOSED", "2021-12-05 10:00:00", "RAVI"},
    };
    for (const QList<const char*>& row : rows) {
        QVariantList values;
        // Each value is bound as text, in the order of the five placeholders.
        for (const char* value : row)
            values << QString::fromLatin1(value);
        db.exec(insert, values);
    }
}

// Flattens the grid to its heading line followed by one '|'-joined line per row, so a whole grid
// compares as one list.
QStringList gridRows(const ui::QueryGrid* grid) {
    QStringList rows{grid->gridModel().columns().join(QLatin1Char('|'))};
    for (int row = 0; row < grid->gridModel().rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->gridModel().columnCount(); ++column)
            cells << grid->cellText(row, column);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The three total labels, in the order logged, closed, carried forward.
QStringList labels(QWidget* report) {
    return {support::textOf(report, QStringLiteral("Label1")),
            support::textOf(report, QStringLiteral("Label2")),
            support::textOf(report, QStringLiteral("Label3"))};
}

// RAVI's single closure on the 4th counts in the total of 3 but gets no row; only ASHA, with ids 1
// and 2, appears.
const QStringList fourthOfDecemberGrid = support::strings({"OPERATOR|COMPLAIN CLOSED", "ASHA|2"});
// For 4 December, logged counts ids 2, 3 and 6 by issue date and closed counts 1, 2 and 3 by close
// date. Carried forward counts 4 and 5, issued earlier and not CLOSED. Id 7, which was open that
// day and closed only on the 5th, is left out.
const QStringList fourthOfDecemberLabels = support::strings(
    {"TOTAL COMPLAIN LOGGED 3", "TOTAL COMPLAIN CLOSED 3", "CARRY FORWARDED BY PREVIOUS DAY 2"});

} // namespace

class TestNocReport : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Each test starts from a fresh context and fixture, with the board built on that
        // context's application.
        m_ctx = std::make_unique<support::TestContext>();
        addReportFixture(m_ctx->db());
        m_board = std::make_unique<complaints::OpenComplaintBoardForm>(m_ctx->app());
    }
    void cleanup() {
        // Screens are closed and their deferred deletes run first, so no report window outlives
        // the board or the context it was built from.
        m_ctx->screens().closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The board goes before the context whose application it holds.
        m_board.reset();
        m_ctx.reset();
    }

    // A closure counts by its close date, a logging by its issue date, both
    // ends included; the carried-forward count ignores later updates.
    void aPeriodGivesItsFourFigures() {
        // The board's own time format, with unpadded minutes, is accepted for both ends.
        QWidget* report =
            runReport(QStringLiteral("4-Dec-21 12:0 AM"), QStringLiteral("4-Dec-21 11:59 PM"));
        QVERIFY(report);
        QVERIFY(report->isWindow());
        QCOMPARE(report->windowTitle(), QStringLiteral("NOC PERFORMANCE"));
        QCOMPARE(gridRows(gridOf(report)), fourthOfDecemberGrid);
        QCOMPARE(labels(report), fourthOfDecemberLabels);

        // A second period replaces everything, in the same window.
        QCOMPARE(
            runReport(QStringLiteral("2021-12-05 00:00:01"), QStringLiteral("2021-12-05 10:00:00")),
            report);
        // The 5th from 00:00:01 to 10:00 holds only RAVI's closure of 7 at exactly 10:00, so the
        // end is included. The grid keeps just its heading, and carried forward rises to 3 for ids
        // 4, 5 and 6.
        QCOMPARE(gridRows(gridOf(report)), support::strings({"OPERATOR|COMPLAIN CLOSED"}));
        QCOMPARE(labels(report),
                 support::strings({"TOTAL COMPLAIN LOGGED 0", "TOTAL COMPLAIN CLOSED 1",
                                   "CARRY FORWARDED BY PREVIOUS DAY 3"}));
        // Neither period raises a dialog.
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
    }

    // The per-day bars come from one aggregate of their own; for any period
    // they add up to the two totals beside them, day by day as logged and
    // closed. The per-operator bars are the grid's rows.
    void theChartsAgreeWithTheFigures_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QList<double>>("logged");
        QTest::addColumn<QList<double>>("closed");
        QTest::addRow("one day") << "4-Dec-21 12:0 AM"
                                 << "4-Dec-21 11:59 PM" << support::strings({"4-Dec-21"})
                                 << QList<double>{3} << QList<double>{3};
        // Logged by issue day: 5 and 7 on the 1st, 4 on the 2nd, 1 on the 3rd, and 2, 3 and 6 on
        // the 4th. Closed: 1, 2 and 3 on the 4th, and 7 at 10:00 on the 5th, the end time itself.
        QTest::addRow("five days, ends included")
            << "2021-12-01 00:00:00"
            << "2021-12-05 10:00:00"
            << support::strings({"1-Dec-21", "2-Dec-21", "3-Dec-21", "4-Dec-21", "5-Dec-21"})
            << QList<double>{2, 1, 1, 3, 0} << QList<double>{0, 0, 0, 3, 1};
        // The 6th and 7th have no complaints yet still get bars, at zero.
        QTest::addRow("quiet days keep their place")
            << "5-Dec-21 12:0 AM"
            << "7-Dec-21 11:59 PM" << support::strings({"5-Dec-21", "6-Dec-21", "7-Dec-21"})
            << QList<double>{0, 0, 0} << QList<double>{1, 0, 0};
    }
    void theChartsAgreeWithTheFigures() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, days);
        QFETCH(QList<double>, logged);
        QFETCH(QList<double>, closed);
        // The window found as Form6 is the report form itself, so the cast reaches its charts and
        // grid.
        auto* report = static_cast<complaints::NocReportForm*>(runReport(start, end));
        QVERIFY(report);
        const ui::ChartPanel* perDay = report->perDayChart();
        QCOMPARE(support::barCategories(perDay), days);
        const auto bars = support::barValues(perDay);
        QCOMPARE(bars.value(QStringLiteral("LOGGED")), logged);
        QCOMPARE(bars.value(QStringLiteral("CLOSED")), closed);
        const auto sum = [](const QList<double>& v) {
            // QString::number prints a sum of 3.0 as '3', matching the integer text in the labels.
            return QString::number(std::accumulate(v.begin(), v.end(), 0.0));
        };
        QCOMPARE(labels(report).mid(0, 2),
                 QStringList({QStringLiteral("TOTAL COMPLAIN LOGGED ") + sum(logged),
                              QStringLiteral("TOTAL COMPLAIN CLOSED ") + sum(closed)}));
        // The chart's text description must name the first day with its logged count, such as
        // '4-Dec-21 3'.
        QVERIFY2(perDay->description().contains(days.first() + QLatin1Char(' ') +
                                                QString::number(logged.first())),
                 qPrintable(perDay->description()));

        // The per-operator bars must mirror the grid row by row, taking names from column 0 and
        // heights from column 1.
        const ui::QueryGrid* grid = report->grid();
        QStringList operators;
        QList<double> counts;
        for (int row = 0; row < grid->gridModel().rowCount(); ++row) {
            operators << grid->cellText(row, 0);
            counts << grid->cellText(row, 1).toDouble();
        }
        QCOMPARE(support::barCategories(report->perOperatorChart()), operators);
        QCOMPARE(support::barValues(report->perOperatorChart()).value(QStringLiteral("CLOSED")),
                 counts);
    }

    // Each statement stands alone: one whose period text is no date leaves its
    // grid or label as it was, without a word, and the others still run.
    void aTextThatIsNoDateKeepsWhatWasShown_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("carriedForward");
        // 'START DATE' and 'END DATE' are the boxes' initial texts, neither of them a date, so
        // every figure stays as it was.
        QTest::addRow("initial texts") << QStringLiteral("START DATE") << QStringLiteral("END DATE")
                                       << fourthOfDecemberLabels.at(2);
        // With a readable start and no end, only the carried-forward count is redone, because it
        // needs only the start. Ids 4, 5 and 6 were issued before the 5th and are not CLOSED,
        // which gives 3.
        QTest::addRow("no end") << QStringLiteral("5-Dec-21 12:0 AM") << QStringLiteral("")
                                << QStringLiteral("CARRY FORWARDED BY PREVIOUS DAY 3");
        // An unreadable start with a readable end changes nothing; the carried-forward label keeps
        // the 4 December figure.
        QTest::addRow("no start") << QStringLiteral("5 December") << QStringLiteral("5-Dec-21")
                                  << fourthOfDecemberLabels.at(2);
    }
    void aTextThatIsNoDateKeepsWhatWasShown() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, carriedForward);
        // A good period runs first, so there is something to keep.
        auto* first = static_cast<complaints::NocReportForm*>(
            runReport(QStringLiteral("4-Dec-21 12:0 AM"), QStringLiteral("4-Dec-21 11:59 PM")));
        const QString perDay = first->perDayChart()->description();
        QWidget* report = runReport(start, end);
        QVERIFY(report);
        // Read through the first window's pointer, the per-day chart must still give the 4
        // December description.
        QCOMPARE(first->perDayChart()->description(), perDay);
        QCOMPARE(gridRows(gridOf(report)), fourthOfDecemberGrid);
        QCOMPARE(labels(report), QStringList({fourthOfDecemberLabels.at(0),
                                              fourthOfDecemberLabels.at(1), carriedForward}));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
    }

    // The SLA board shows its own list in the same window first; the report
    // then takes the window over. Closing it ends what it showed.
    void theWindowIsShared() {
        auto* first = complaints::NocReportForm::open(m_ctx->app());
        QVERIFY(first);
        const QRect screen = first->screen()->availableGeometry();
        // The window opens centred in its screen's available area, allowing two pixels for
        // rounding.
        QVERIFY((first->geometry().center() - screen.center()).manhattanLength() <= 2);
        // A separate ScreenDb on the application's database binds its own query into the report's
        // grid model.
        db::ScreenDb other(m_ctx->app().database);
        // Another list in the window's grid, as the SLA board gives it.
        const auto showAnotherList = [&] {
            other.open();
            // Binding replaces the grid's columns and rows with this four-column list; the
            // equipment name is passed as a bound parameter.
            other.bindGrid(first->grid()->gridModel(),
                           QStringLiteral("select circle, ssa, ? as equipment, 2 from complain "
                                          "where id = 1"),
                           {db::text(QStringLiteral("OLT-1"))});
            other.close();
        };
        showAnotherList();
        const int dpi = first->grid()->logicalDpiX();
        // This list's first column is set to 4000 twips, converted at the grid's own logical DPI.
        QCOMPARE(first->grid()->columnWidth(0), ui::twipsToPixels(4000, dpi));
        // Opening again returns the same window and leaves the bound list and the labels' initial
        // texts alone.
        QCOMPARE(complaints::NocReportForm::open(m_ctx->app()), first);
        // The heading plus the single row for id 1.
        QCOMPARE(gridRows(first->grid()).size(), 2);
        QCOMPARE(labels(first), support::strings({"Label1", "Label2", "Label3"}));
        // The board's list is no list of operators.
        QVERIFY(support::barCategories(first->perOperatorChart()).isEmpty());

        QCOMPARE(runReport(QStringLiteral("4-Dec-21 12:0 AM"), QStringLiteral("4-Dec-21 11:59 PM")),
                 first);
        QCOMPARE(gridRows(first->grid()), fourthOfDecemberGrid);
        QCOMPARE(labels(first), fourthOfDecemberLabels);
        QCOMPARE(support::barCategories(first->perOperatorChart()), support::strings({"ASHA"}));
        showAnotherList();
        // Binding another list after a report clears the per-operator chart again.
        QVERIFY(support::barCategories(first->perOperatorChart()).isEmpty());

        first->close();
        // Runs the pending deleteLater, so the closed window is gone before open is asked again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* again = complaints::NocReportForm::open(m_ctx->app());
        // A new window starts with its labels' own names as text and an empty grid.
        QCOMPARE(labels(again), support::strings({"Label1", "Label2", "Label3"}));
        QCOMPARE(again->grid()->gridModel().rowCount(), 0);
    }

    void exportHandsTheReportToTheSpreadsheetProgram() {
        QWidget* report =
            runReport(QStringLiteral("4-Dec-21 12:0 AM"), QStringLiteral("4-Dec-21 11:59 PM"));
        // The report's Command1 starts one program on a new .xlsx file and also puts the grid on
        // the clipboard.
        support::click(report, QStringLiteral("Command1"));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
        QCOMPARE(m_ctx->programs().started().size(), 1);
        const QString workbook = m_ctx->programs().started().first().url.toLocalFile();
        QVERIFY(workbook.endsWith(QLatin1String(".xlsx")));
        QVERIFY(QFile::exists(workbook));
        // The workbook is removed, so a run leaves no file behind.
        QFile::remove(workbook);
        // Cells are tab-separated and each row ends in a carriage return only, with none after the
        // last row.
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("OPERATOR\tCOMPLAIN CLOSED\rASHA\t2"));
    }

private:
    // The board's "NOC PERFORMANCE" with the period typed in.
    QWidget* runReport(const QString& start, const QString& end) {
        // Text7 is the board's start box and Text5 its end box.
        support::type(m_board.get(), QStringLiteral("Text7"), start);
        support::type(m_board.get(), QStringLiteral("Text5"), end);
        support::click(m_board.get(), QStringLiteral("Command1"));
        // The report is found by its registered name, so a null result means no report window is
        // open.
        return m_ctx->screens().find(QStringLiteral("Form6"));
    }
    static ui::QueryGrid* gridOf(QWidget* report) {
        return support::find<ui::QueryGrid>(report, QStringLiteral("MSHFlexGrid1"));
    }

    // Declared before the board; cleanup resets the board first.
    std::unique_ptr<support::TestContext> m_ctx;
    std::unique_ptr<complaints::OpenComplaintBoardForm> m_board;
};

QTEST_MAIN(TestNocReport)
#include "tst_noc_report.moc"
