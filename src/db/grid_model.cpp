/*
 * Holds a query's answer as UTF-8 blocks of whole rows, each cell found through its end offset
 * within its block. A grid is filled either at once, inside one model reset (beginFill,
 * appendCell, endFill), or by streaming (beginStream, then appendRows with row-insert
 * notifications). While a fill is open, views see no rows and cell reads are empty.
 */
#include "db/grid_model.h"

#include "db/error.h"

#include <algorithm>
#include <limits>

namespace db {

// Lets each sink implement only the byte overload.
void CellSink::appendCell(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    appendCell(utf8.constData(), utf8.size());
}

void GridCells::add(GridRows rows) {
    // Empty blocks are skipped, so m_firstRows stays strictly increasing for the upper_bound
    // lookup.
    if (rows.rows <= 0)
        return;
    m_firstRows.append(m_rows);
    m_rows += rows.rows;
    m_blocks.append(std::move(rows));
}

QByteArrayView GridCells::cellUtf8(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return {};
    // The block holding the row: the last one starting at or before it.
    const qsizetype b =
        m_blocks.size() == 1
            ? 0
            : std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row) - m_firstRows.begin() -
                  1;
    const GridRows& block = m_blocks.at(b);
    const qsizetype at = qsizetype(row - m_firstRows.at(b)) * m_columns.size() + column;
    // Offsets restart at 0 in each block; a cell's start is the previous cell's end.
    const quint32 begin = at == 0 ? 0 : block.ends.at(at - 1);
    return QByteArrayView(block.text.constData() + begin, block.ends.at(at) - begin);
}

QString GridCells::cell(int row, int column) const {
    return QString::fromUtf8(cellUtf8(row, column));
}

GridModel::GridModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void GridModel::beginFill(const QStringList& columns) {
    beginResetModel();
    m_filling = true;
    m_cells = GridCells();
    m_cells.m_columns = columns;
    m_fill = GridRows();
}

void GridModel::appendCell(const char* utf8, qsizetype size) {
    m_fill.text.append(utf8, size);
    // Offsets are quint32, so text past 4 GiB cannot be addressed; the grid is emptied before
    // throwing.
    if (quint64(m_fill.text.size()) > std::numeric_limits<quint32>::max()) {
        clear();
        throw Error(QStringLiteral("The answer is too large to show in a grid."));
    }
    m_fill.ends.append(quint32(m_fill.text.size()));
}

void GridModel::endFill() {
    const qsizetype columns = m_cells.m_columns.size();
    // A trailing partial row is dropped: 3 columns and 7 cells give 2 rows and 6 ends. With no
    // columns there are 0 rows, which add ignores.
    m_fill.rows = columns == 0 ? 0 : int(m_fill.ends.size() / columns);
    m_fill.ends.resize(qsizetype(m_fill.rows) * columns);
    m_fill.ends.squeeze();
    m_cells.add(std::exchange(m_fill, GridRows()));
    m_filling = false;
    endResetModel();
}

void GridModel::beginStream(const QStringList& columns) {
    beginFill(columns);
    endFill();
}

// The block is kept as it came: nothing is copied however large the answer grows.
void GridModel::appendRows(GridRows rows) {
    if (rows.rows <= 0 || m_cells.m_columns.isEmpty())
        return;
    if (rows.ends.size() != qsizetype(rows.rows) * m_cells.m_columns.size())
        throw Error(QStringLiteral("The rows read do not fit the grid's columns."));
    // Example: with 150 rows held and 64 new, rows 150 to 213 are announced.
    beginInsertRows({}, m_cells.m_rows, m_cells.m_rows + rows.rows - 1);
    m_cells.add(std::move(rows));
    endInsertRows();
}

void GridModel::clear() {
    // A fill has already begun a reset, so a second begin would unbalance endResetModel.
    if (!m_filling)
        beginResetModel();
    m_cells = GridCells();
    m_fill = GridRows();
    m_filling = false;
    endResetModel();
}

QByteArrayView GridModel::cellUtf8(int row, int column) const {
    return m_filling ? QByteArrayView() : m_cells.cellUtf8(row, column);
}

int GridModel::columnIndex(QLatin1StringView name) const {
    const QStringList& columns = m_cells.m_columns;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

GridCells GridModel::cells() const {
    // The copy shares the buffers through Qt's implicit sharing; during a fill it is empty.
    return m_filling ? GridCells() : m_cells;
}

QString GridModel::cell(int row, int column) const {
    return QString::fromUtf8(cellUtf8(row, column));
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || m_filling ? 0 : m_cells.m_rows;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || m_filling ? 0 : int(m_cells.m_columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    return cell(index.row(), index.column());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        const QStringList& columns = m_cells.m_columns;
        return section >= 0 && section < columns.size() ? QVariant(columns.at(section))
                                                        : QVariant();
    }
    // Row headers number rows from 1.
    return section + 1;
}

} // namespace db
