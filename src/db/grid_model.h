#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QStringList>

namespace db {

// Whole rows of an answer, read on another thread and added to a grid in one
// go: the cells' UTF-8 text in one buffer and each cell's end in it.
struct GridRows {
    QByteArray text;
    QList<quint32> ends;
    int rows = 0;
};

// A grid's cells as they were when taken, sharing the grid's buffers: taking
// it copies nothing, and another thread may read it while the grid is filled
// anew or grows (the grid then detaches from what is shared). The rows are
// kept in the blocks they came in, so a growing answer is never copied.
class GridCells {
public:
    GridCells() = default;

    QStringList columns() const { return m_columns; }
    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    QByteArrayView cellUtf8(int row, int column) const;
    QString cell(int row, int column) const;

private:
    friend class GridModel;
    void add(GridRows rows);
    QStringList m_columns;
    QList<GridRows> m_blocks;
    QList<int> m_firstRows; // the first row of each block
    int m_rows = 0;
};

// Where a grid's copy of an answer goes, cell by cell: the grid itself, or the
// blocks a grid that streams is sent.
class CellSink {
public:
    virtual ~CellSink() = default;
    virtual void beginFill(const QStringList& columns) = 0;
    virtual void appendCell(const char* utf8, qsizetype size) = 0;
    virtual void endFill() = 0;
    void appendCell(const QString& text);
};

// A read-only copy of a query's answer for a grid: the header holds the
// column names, every cell is text. Cells are kept as UTF-8 in a few large
// buffers with an offset per cell, so answers of a million rows stay small.
class GridModel : public QAbstractTableModel, public CellSink {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    // Filling at once: beginFill(columns), appendCell() for every cell row by
    // row, endFill(); the view sees the answer only when it is whole.
    void beginFill(const QStringList& columns) override;
    void appendCell(const char* utf8, qsizetype size) override;
    using CellSink::appendCell;
    void endFill() override;
    // Filling as rows arrive: beginStream(columns) shows an empty answer,
    // each appendRows() adds its rows below the others for the view.
    void beginStream(const QStringList& columns);
    void appendRows(GridRows rows);
    void clear();

    QStringList columns() const { return m_cells.m_columns; }
    // The column of this name, matched without regard to case as the
    // servers match them; -1 when the answer has none.
    int columnIndex(QLatin1StringView name) const;
    QString cell(int row, int column) const;
    // The cell as stored, without a copy; valid until the next fill.
    QByteArrayView cellUtf8(int row, int column) const;
    // What the grid holds now, for reading on another thread.
    GridCells cells() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    GridCells m_cells;
    GridRows m_fill; // the rows of a fill at once, until it ends
    bool m_filling = false;
};

} // namespace db
