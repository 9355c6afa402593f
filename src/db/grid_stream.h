#pragma once

#include "db/db_settings.h"
#include "db/grid_model.h"
#include "db/values.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace db {

// Reads a query's answer for a grid on a thread and connection of its own, so
// the screen stays live and shows the first rows while the rest is read. The
// answer is counted at the same time on one more connection. A new start()
// or stop() ends the read still running; nothing of it is announced after.
// Every signal comes on the thread the stream belongs to.
class GridStream : public QObject {
    Q_OBJECT
public:
    explicit GridStream(QObject* parent = nullptr);
    // Waits for the reads it started, which stop at once.
    ~GridStream() override;

    void start(const DbSettings& settings, const QString& sql, const Params& params);
    void stop();

    // Rows sent in a block: the first block as soon as a screenful is read,
    // then whatever was read in this many milliseconds.
    static constexpr int firstRows = 256;
    static constexpr int blockMilliseconds = 40;
    // The count starts once the first rows are read, or after this long.
    static constexpr int countWaitMilliseconds = 100;

signals:
    void columnsRead(const QStringList& columns);
    void rowsRead(const db::GridRows& rows);
    // The answer's size, or -1 when it could not be counted.
    void counted(qint64 rows);
    void finished(qint64 rows);
    // The read failed after the rows announced so far.
    void failed(const QString& message);

private:
    struct Read;
    void deliver(int generation, std::function<void()> announce);
    void readRows(const std::shared_ptr<Read>& read, int generation);
    void countRows(const std::shared_ptr<Read>& read, int generation);
    void launch(std::function<void()> work);
    void forgetFinishedThreads();

    std::shared_ptr<Read> m_read;
    std::vector<QThread*> m_threads;
    int m_generation = 0;
};

} // namespace db
