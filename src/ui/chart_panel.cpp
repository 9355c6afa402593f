/*
 * Builds and shows charts of bars or day lines in a panel that can save or copy them as pictures,
 * and puts that description into words for screen readers. Each `show` method empties the chart of
 * its series and axes, builds new ones, and ends in `describe`, which sets the title, the view's
 * accessible name and description, and the desktop font on the new axes. `describeChart` reads a
 * few values out one by one and sums up longer series. The PNG, SVG and clipboard copies all
 * render the chart's scene at `pictureSize`. `chartTabsBeside` makes the side pane the panels go
 * in.
 */
#include "ui/chart_panel.h"

#include "core/text_formats.h"
#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLayout>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ui {

namespace {

// Beyond a month of days the category labels run into each other; the
// title names the period instead.
constexpr int mostCategoryLabels = 31;
// Of more categories, about this many are named on the axis.
constexpr int mostNamedOfMany = 12;
// Up to this many categories a description reads every value out.
constexpr int mostValuesReadOut = 12;
// Used only when the view is not shown; a visible chart is pictured at its own size.
const QSize leastImageSize(640, 400);

// Uses only as many values as there are both values and categories. Up to 12 reads "Calls: Mon 3,
// Tue 4". Beyond that, bars read e.g. "X: 210 in all, highest 20 (Day 20)" for the values 1 to 20,
// and lines read their lowest and highest.
QString seriesInWords(const QStringList& categories, const ChartSeries& series, bool lines) {
    const QList<double>& v = series.values;
    const qsizetype n = std::min(categories.size(), v.size());
    if (n == 0)
        return series.name + QStringLiteral(": none");
    QStringList words;
    if (n <= mostValuesReadOut) {
        for (qsizetype i = 0; i < n; ++i)
            words << categories.at(i) + QLatin1Char(' ') + chartNumber(v.at(i));
        return series.name + QStringLiteral(": ") + words.join(QStringLiteral(", "));
    }
    const auto begin = v.begin();
    const auto end = begin + n;
    // On ties `std::minmax_element` gives the first lowest and the last highest, so those are the
    // categories named.
    const auto [low, high] = std::minmax_element(begin, end);
    if (*low == *high)
        return series.name + QStringLiteral(": ") + chartNumber(*low) +
               QStringLiteral(" throughout");
    // The iterator's distance from `begin` is the category's index.
    const auto at = [&](auto it) {
        return chartNumber(*it) + QStringLiteral(" (") + categories.at(it - begin) +
               QLatin1Char(')');
    };
    if (lines)
        return series.name + QStringLiteral(": lowest ") + at(low) + QStringLiteral(", highest ") +
               at(high);
    return series.name + QStringLiteral(": ") + chartNumber(std::accumulate(begin, end, 0.0)) +
           QStringLiteral(" in all, highest ") + at(high);
}

} // namespace

// Values within 1e-9 of a whole number print without decimals; others print with two, then lose
// trailing zeros, so 2.5 gives "2.50" and then "2.5".
QString chartNumber(double value) {
    if (std::abs(value - std::round(value)) < 1e-9)
        return QString::number(qint64(std::llround(value)));
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

QString describeChart(const QString& title, const QStringList& categories,
                      const QList<ChartSeries>& series, bool lines) {
    // Either list empty gives e.g. "Tickets: nothing to show.".
    if (categories.isEmpty() || series.isEmpty())
        return title + QStringLiteral(": nothing to show.");
    // The title and each series in turn, joined by ". ", with a final full stop.
    QStringList parts{title};
    for (const ChartSeries& s : series)
        parts << seriesInWords(categories, s, lines);
    return parts.join(QStringLiteral(". ")) + QLatin1Char('.');
}

ChartPanel::ChartPanel(Dialogs& dialogs, QString fileStem, QWidget* parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
    , m_fileStem(std::move(fileStem))
    , m_chart(new QChart)
    , m_view(new QChartView(m_chart, this)) {
    m_view->setRenderHint(QPainter::Antialiasing);
    // Keyboard users reach the chart, and with it what it says.
    m_view->setFocusPolicy(Qt::StrongFocus);
    // With no animation, a picture taken right after new data shows the finished chart, not a
    // frame on the way.
    m_chart->setAnimationOptions(QChart::NoAnimation);
    auto* savePng = new QPushButton(QStringLiteral("SAVE PNG"), this);
    auto* saveSvg = new QPushButton(QStringLiteral("SAVE SVG"), this);
    auto* copy = new QPushButton(QStringLiteral("COPY"), this);
    savePng->setObjectName(QStringLiteral("savePng"));
    saveSvg->setObjectName(QStringLiteral("saveSvg"));
    copy->setObjectName(QStringLiteral("copyChart"));
    connect(savePng, &QPushButton::clicked, this, &ChartPanel::askAndSavePng);
    connect(saveSvg, &QPushButton::clicked, this, &ChartPanel::askAndSaveSvg);
    connect(copy, &QPushButton::clicked, this, &ChartPanel::copyToClipboard);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(savePng);
    buttons->addWidget(saveSvg);
    buttons->addWidget(copy);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    // The description is set from the start, before any data comes.
    showNothing(QString());
}

ChartPanel::~ChartPanel() = default;

QString ChartPanel::title() const {
    return m_chart->title();
}

QString ChartPanel::description() const {
    return m_view->accessibleDescription();
}

// `removeAllSeries` deletes the series, but `removeAxis` only detaches an axis, so each one is
// deleted here.
void ChartPanel::clearChart() {
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
}

void ChartPanel::showBars(const BarChartData& data) {
    clearChart();
    const bool horizontal = data.orientation == Qt::Horizontal;
    // Horizontal bars also swap the sides of the two axes, where they are added below.
    QAbstractBarSeries* series =
        horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries) : new QBarSeries;
    // Bars thinner than their outline would show only the outline.
    const bool crowded = data.categories.size() > mostCategoryLabels;
    if (crowded)
        series->setBarWidth(1.0);
    // Starts at 0, so the value axis always begins at 0 and is at least 0 to 1, even when every
    // value is 0 or negative.
    double highest = 0;
    for (const ChartSeries& s : data.sets) {
        auto* set = new QBarSet(s.name);
        if (crowded)
            set->setPen(Qt::NoPen);
        for (double v : s.values) {
            set->append(v);
            highest = std::max(highest, v);
        }
        series->append(set);
    }
    m_chart->addSeries(series);
    QAbstractAxis* categories = nullptr;
    if (crowded) {
        // An axis item per category costs more than drawing the bars; a
        // dozen of them named, at their bars, say enough.
        auto* some = new QCategoryAxis;
        const qsizetype n = data.categories.size();
        // About 12 names: the step is n/12 rounded up, so 40 categories name every 4th (10 names)
        // and 100 name every 9th (12 names).
        const qsizetype step = (n + mostNamedOfMany - 1) / mostNamedOfMany;
        for (qsizetype i = 0; i < n; i += step)
            some->append(data.categories.at(i), double(i));
        some->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // Bar i is centred on value i, so the range runs half a step beyond the first and the
        // last.
        some->setRange(-0.5, double(n) - 0.5);
        some->setGridLineVisible(false);
        categories = some;
    } else {
        auto* named = new QBarCategoryAxis;
        named->append(data.categories);
        categories = named;
    }
    auto* values = new QValueAxis;
    values->setRange(0, std::max(highest, 1.0));
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%.0f"));
    m_chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    m_chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
    // The legend shows only with two or more sets.
    m_chart->legend()->setVisible(data.sets.size() > 1);
    describe(data.title, describeChart(data.title, data.categories, data.sets, false));
}

void ChartPanel::showDayLines(const DayLineData& data) {
    clearChart();
    // No days: the chart says it has nothing to show, under this title.
    if (data.days.isEmpty()) {
        showNothing(data.title);
        return;
    }
    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("d-MMM"));
    const QDateTime first = data.days.first().startOfDay();
    const QDateTime last = data.days.last().startOfDay();
    // A single day would give a range of no width; it is widened to the next day.
    time->setRange(first, last > first ? last : first.addDays(1));
    auto* values = new QValueAxis;
    m_chart->addAxis(time, Qt::AlignBottom);
    m_chart->addAxis(values, Qt::AlignLeft);
    double low = 0;
    double high = 0;
    bool any = false;
    for (const ChartSeries& s : data.lines) {
        auto* line = new QLineSeries;
        line->setName(s.name);
        line->setPointsVisible(data.days.size() <= mostCategoryLabels);
        // Values beyond the last day, or days beyond the last value, are left out.
        for (qsizetype i = 0; i < std::min(s.values.size(), data.days.size()); ++i) {
            const double v = s.values.at(i);
            line->append(double(data.days.at(i).startOfDay().toMSecsSinceEpoch()), v);
            // The first point sets both bounds; from then on they only widen.
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
        m_chart->addSeries(line);
        line->attachAxis(time);
        line->attachAxis(values);
    }
    // A flat line sits inside the chart, not on its edge.
    if (high - low < 1) {
        low -= 0.5;
        high += 0.5;
    }
    values->setRange(low, high);
    values->applyNiceNumbers();
    // The label format is printf-style, so a `%` in the suffix is doubled: "%" gives "%.1f%%", and
    // a value shows as "12.5%".
    values->setLabelFormat(
        QStringLiteral("%.1f") +
        QString(data.valueSuffix).replace(QLatin1Char('%'), QStringLiteral("%%")));
    m_chart->legend()->setVisible(data.lines.size() > 1);
    QStringList days;
    for (const QDate& day : data.days)
        days << core::formats::shortDate(day);
    // The days are read out in their short date form, and the series summed up as lines.
    describe(data.title, describeChart(data.title, days, data.lines, true));
}

void ChartPanel::showNothing(const QString& title) {
    clearChart();
    // No series, so the legend would be empty.
    m_chart->legend()->setVisible(false);
    describe(title, describeChart(title, {}, {}, false));
}

void ChartPanel::describe(const QString& title, const QString& description) {
    m_chart->setTitle(title);
    m_view->setAccessibleName(title);
    m_view->setAccessibleDescription(description);
    // Axes made since the last call carry the theme's fonts until this runs.
    applyFont();
}

// The chart draws its texts in fonts of its own theme; it takes the
// desktop's font instead, now and whenever that changes.
void ChartPanel::applyFont() {
    const QFont font = QApplication::font();
    QFont titleFont = font;
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    m_chart->legend()->setFont(font);
    for (QAbstractAxis* axis : m_chart->axes()) {
        axis->setLabelsFont(font);
        axis->setTitleFont(font);
    }
}

bool ChartPanel::event(QEvent* event) {
    // Either change reapplies the font; the event still goes on to `QWidget`.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        applyFont();
    return QWidget::event(event);
}

// A chart on a hidden tab may never have been laid out: it is drawn at a
// size of its own then, and takes the view's size again when shown.
QSize ChartPanel::pictureSize() {
    if (m_view->isVisible())
        return m_view->viewport()->size();
    // At least 640 wide and 400 high, each side taken separately.
    const QSize size = m_view->viewport()->size().expandedTo(leastImageSize);
    m_chart->resize(size);
    return size;
}

void ChartPanel::paint(QPainter& painter, const QSize& size) {
    painter.setRenderHint(QPainter::Antialiasing);
    // The chart's own area in the scene is scaled into the picture's whole rectangle.
    m_chart->scene()->render(&painter, QRectF(QPointF(), size), m_chart->geometry());
}

QImage ChartPanel::image() {
    const QSize size = pictureSize();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A white ground, so no part of the picture is left transparent.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paint(painter, size);
    return picture;
}

QString ChartPanel::savePng(const QString& path) {
    const QImage picture = image();
    // `QSaveFile` writes to a temporary file and replaces `path` only on `commit`; `cancelWriting`
    // leaves any file already there as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!picture.save(&file, "PNG")) {
        file.cancelWriting();
        return QStringLiteral("the image could not be written");
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QString ChartPanel::saveSvg(const QString& path) {
    const QSize size = pictureSize();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(), size));
    // The title and the spoken description go into the SVG as well.
    svg.setTitle(title());
    svg.setDescription(description());
    QPainter painter;
    // Drawing starts only once the painter is bound to the generator; otherwise nothing is
    // written.
    if (!painter.begin(&svg)) {
        file.cancelWriting();
        return QStringLiteral("the drawing could not be written");
    }
    paint(painter, size);
    painter.end();
    if (!file.commit())
        return file.errorString();
    return {};
}

void ChartPanel::askAndSavePng() {
    askAndSave(QStringLiteral("png"), QStringLiteral("PNG image (*.png)"));
}

void ChartPanel::askAndSaveSvg() {
    askAndSave(QStringLiteral("svg"), QStringLiteral("SVG drawing (*.svg)"));
}

void ChartPanel::askAndSave(const QString& suffix, const QString& filter) {
    // The suggested file is the stem in the home folder, e.g. the stem plus ".png".
    QString path = m_dialogs.askSaveFileName(
        QStringLiteral("SAVE CHART"), QDir::home().filePath(m_fileStem + QLatin1Char('.') + suffix),
        filter);
    // An empty path means the operator cancelled.
    if (path.isEmpty())
        return;
    // A suffix is added only when there is none: "report" becomes "report.png", but "chart.jpg" is
    // kept, and still gets PNG content.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    const QString error = suffix == QLatin1String("svg") ? saveSvg(path) : savePng(path);
    if (!error.isEmpty())
        m_dialogs.message(QStringLiteral("THE CHART COULD NOT BE SAVED TO %1: %2").arg(path, error),
                          QString(), Icon::Critical);
}

void ChartPanel::copyToClipboard() {
    // The same picture as the PNG, at the same size.
    QApplication::clipboard()->setImage(image());
}

QTabWidget* chartTabsBeside(QWidget* grid, QAbstractButton* toggle) {
    // With no layout in the grid's parent, the splitter is put in no layout.
    QWidget* holder = grid->parentWidget();
    auto* splitter = new QSplitter(Qt::Horizontal, holder);
    auto* tabs = new QTabWidget(splitter);
    tabs->setObjectName(QStringLiteral("charts"));
    tabs->setAccessibleName(QStringLiteral("charts"));
    if (holder && holder->layout())
        delete holder->layout()->replaceWidget(grid, splitter);
    splitter->addWidget(grid);
    splitter->addWidget(tabs);
    // The grid takes three parts of any resize to the tabs' two, and neither side can be dragged
    // shut.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    toggle->setCheckable(true);
    toggle->setChecked(true);
    // Unchecking the toggle hides the whole pane; checking it again shows it.
    QObject::connect(toggle, &QAbstractButton::toggled, tabs, &QWidget::setVisible);
    return tabs;
}

} // namespace ui
