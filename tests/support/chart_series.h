#pragma once

#include "ui/chart_panel.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QStringList>

// What a chart panel draws, read back from its series, so a test compares
// the chart with the grid or labels it stands beside.
namespace support {

// The bar categories (days, operators, states) in axis order; a chart of
// more than a month's bars names only some on its axis, and gives none here.
inline QStringList barCategories(const ui::ChartPanel* panel) {
    for (QAbstractAxis* axis : panel->chart()->axes())
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            return categories->categories();
    return {};
}

// Each bar set's values, by the set's name.
inline QMap<QString, QList<double>> barValues(const ui::ChartPanel* panel) {
    QMap<QString, QList<double>> values;
    for (QAbstractSeries* series : panel->chart()->series())
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
            for (const QBarSet* set : bars->barSets())
                for (int i = 0; i < set->count(); ++i)
                    values[set->label()] << set->at(i);
    return values;
}

// Each line's values (y), by the line's name.
inline QMap<QString, QList<double>> lineValues(const ui::ChartPanel* panel) {
    QMap<QString, QList<double>> values;
    for (QAbstractSeries* series : panel->chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(series))
            for (const QPointF& point : line->points())
                values[line->name()] << point.y();
    return values;
}

} // namespace support
