// The chart widget every screen's charts go through: what it says about its
// data, saving and copying, the desktop's font, the side pane beside a grid.
#include "support/scripted_dialogs.h"
#include "ui/chart_panel.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two days and two series; the CLOSED series has a fractional value (2.5) to show that fractions
// are kept.
ui::BarChartData twoDays() {
    return {QStringLiteral("Complaints per day"),
            {QStringLiteral("1-Dec-26"), QStringLiteral("2-Dec-26")},
            {{QStringLiteral("LOGGED"), {4, 7}}, {QStringLiteral("CLOSED"), {0, 2.5}}}};
}

} // namespace

class TestChartPanel : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh panel wired to the scripted dialogs, so no answers or chart carry
    // over from one test to the next.
    void init() { m_panel = std::make_unique<ui::ChartPanel>(m_dialogs, QStringLiteral("chart")); }
    void cleanup() {
        // The panel is destroyed before the script is cleared and checked.
        m_panel.reset();
        m_dialogs.clear();
        QCOMPARE(m_dialogs.unanswered(), 0);
    }

    void describesTheData_data() {
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("description");
        QStringList days;
        QList<double> rising;
        // Thirteen days with values 1 to 13: their sum is 13·14/2 = 91 and the highest is 13, on
        // 13-Dec-26, as the rows below expect.
        for (int day = 1; day <= 13; ++day) {
            days << QStringLiteral("%1-Dec-26").arg(day);
            rising << day;
        }
        // With two bars every value is read out; with thirteen bars the text gives the total and
        // the highest; a line of thirteen points gives its lowest and highest.
        QTest::addRow("a few read out")
            << QStringList{QStringLiteral("ACTIVE"), QStringLiteral("DELETED")}
            << QList<double>{5, 0.25} << false << "T. N: ACTIVE 5, DELETED 0.25.";
        QTest::addRow("many bars summed up")
            << days << rising << false << "T. N: 91 in all, highest 13 (13-Dec-26).";
        QTest::addRow("many points of a line")
            << days << rising << true << "T. N: lowest 1 (1-Dec-26), highest 13 (13-Dec-26).";
        // Thirteen equal points: the text says the one value holds throughout.
        QTest::addRow("a flat line")
            << days << QList<double>(13, 99.5) << true << "T. N: 99.5 throughout.";
        QTest::addRow("nothing") << QStringList() << QList<double>() << false
                                 << "T: nothing to show.";
    }
    void describesTheData() {
        QFETCH(QStringList, categories);
        QFETCH(QList<double>, values);
        QFETCH(bool, lines);
        QFETCH(QString, description);
        QCOMPARE(ui::describeChart(QStringLiteral("T"), categories, {{QStringLiteral("N"), values}},
                                   lines),
                 description);
    }

    // The series hold the values given; the view is named by the title and
    // described by the figures, and both follow new data.
    void showsBarsAndSaysWhatTheyShow() {
        m_panel->showBars(twoDays());
        auto* series = qobject_cast<QBarSeries*>(m_panel->chart()->series().value(0));
        QVERIFY(series);
        QCOMPARE(series->barSets().size(), 2);
        // Set 1 is CLOSED, and its second value, for 2-Dec-26, is 2.5.
        QCOMPARE(series->barSets().at(1)->at(1), 2.5);
        QCOMPARE(m_panel->view()->accessibleName(), QStringLiteral("Complaints per day"));
        QCOMPARE(m_panel->description(),
                 QStringLiteral("Complaints per day. LOGGED: 1-Dec-26 4, 2-Dec-26 7. CLOSED: "
                                "1-Dec-26 0, 2-Dec-26 2.5."));
        // New data replaces the series, and the description follows: with no series it reads
        // "nothing to show".
        m_panel->showNothing(QStringLiteral("Nothing yet"));
        QVERIFY(m_panel->chart()->series().isEmpty());
        QCOMPARE(m_panel->description(), QStringLiteral("Nothing yet: nothing to show."));
    }

    void savesWhatTheOperatorNames_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::addRow("png") << "savePng"
                             << "chart.png"
                             << "chart.png";
        // A name without a suffix gets ".png" added, so the file written is chart.png.
        QTest::addRow("png, suffix added") << "savePng"
                                           << "chart"
                                           << "chart.png";
        QTest::addRow("svg") << "saveSvg"
                             << "chart.svg"
                             << "chart.svg";
    }
    void savesWhatTheOperatorNames() {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, written);
        QTemporaryDir dir;
        m_panel->showBars(twoDays());
        m_dialogs.answerFileName(dir.filePath(name));
        m_panel->findChild<QPushButton*>(button)->click();
        // One dialog means only the file-name question was shown; a failure message would be a
        // second one.
        QCOMPARE(m_dialogs.shown().size(), 1); // the question alone, no failure
        const QString path = dir.filePath(written);
        if (written.endsWith(QLatin1String(".png"))) {
            QImageReader reader(path);
            QCOMPARE(reader.format(), QByteArray("png"));
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            // The image is checked only to be at least 640 by 400 pixels.
            QVERIFY(image.width() >= 640 && image.height() >= 400);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray svg = file.readAll();
            QVERIFY(svg.contains("<svg"));
            QVERIFY(svg.contains("Complaints per day"));
        }
    }

    // A file that cannot be written is told; a cancelled question writes nothing.
    void aFailedSaveIsTold() {
        QTemporaryDir dir;
        m_panel->showBars(twoDays());
        // The "missing" folder is never made, so writing the file fails.
        const QString path = dir.filePath(QStringLiteral("missing/chart.png"));
        m_dialogs.answerFileName(path);
        m_panel->askAndSavePng();
        // Two dialogs: the question, then the failure message with the path and the reason after
        // ": ".
        QCOMPARE(m_dialogs.shown().size(), 2);
        QVERIFY(m_dialogs.last().startsWith(QStringLiteral("THE CHART COULD NOT BE SAVED TO ") +
                                            path + QStringLiteral(": ")));
        QCOMPARE(m_dialogs.shown().last().icon, ui::Icon::Critical);

        m_dialogs.clear();
        // An empty file name answers the question as cancelled.
        m_dialogs.answerFileName(QString());
        m_panel->askAndSaveSvg();
        QCOMPARE(m_dialogs.shown().size(), 1);
        // The temporary folder stays empty: the cancelled save wrote nothing.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void copiesThePicture() {
        // The clipboard is cleared first, so an image left there earlier cannot make the test
        // pass.
        QApplication::clipboard()->clear();
        m_panel->showBars(twoDays());
        m_panel->findChild<QPushButton*>(QStringLiteral("copyChart"))->click();
        QVERIFY(!QApplication::clipboard()->image().isNull());
    }

    void followsTheDesktopsFont() {
        const QFont before = QApplication::font();
        m_panel->showBars(twoDays());
        QFont larger = before;
        larger.setPointSize(before.pointSize() + 5);
        QApplication::setFont(larger);
        // The font change is delivered through posted events, which are sent here before the
        // chart's fonts are read.
        QCoreApplication::sendPostedEvents();
        const QFont title = m_panel->chart()->titleFont();
        const QFont labels = m_panel->chart()->axes().first()->labelsFont();
        // The desktop's font is put back before the checks, because a failing QCOMPARE returns at
        // once and would leave the larger font for the later tests.
        QApplication::setFont(before);
        QCOMPARE(title.pointSize(), larger.pointSize());
        QCOMPARE(labels.pointSize(), larger.pointSize());
        QCOMPARE(labels.family(), larger.family());
    }

    // The grid keeps its place in the layout's order, inside a splitter
    // with the tabs; the toggle hides the tabs and shows them again.
    void theChartPaneSitsBesideTheGrid() {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* grid = new QTableView;
        auto* toggle = new QPushButton(QStringLiteral("CHARTS"));
        layout->addWidget(grid);
        layout->addWidget(toggle);
        QTabWidget* tabs = ui::chartTabsBeside(grid, toggle);
        // chartTabsBeside moves the grid into a splitter, which takes the grid's place at index 0
        // of the layout, with the tabs as its second widget.
        auto* splitter = qobject_cast<QSplitter*>(grid->parentWidget());
        QVERIFY(splitter);
        QCOMPARE(layout->indexOf(splitter), 0);
        QCOMPARE(splitter->widget(1), tabs);
        window.show();
        // The toggle starts checked, with the tabs showing; each click hides them or shows them
        // again.
        QVERIFY(toggle->isChecked());
        QVERIFY(tabs->isVisible());
        toggle->click();
        QVERIFY(!tabs->isVisible());
        toggle->click();
        QVERIFY(tabs->isVisible());
    }

private:
    // m_dialogs is declared before m_panel, so it is destroyed after the panel that refers to it.
    support::ScriptedDialogs m_dialogs;
    std::unique_ptr<ui::ChartPanel> m_panel;
};

// QTEST_MAIN makes the QApplication that the widgets, the fonts and the clipboard need.
QTEST_MAIN(TestChartPanel)
#include "tst_chart_panel.moc"
