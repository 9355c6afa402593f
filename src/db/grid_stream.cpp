#include "db/grid_stream.h"

#include "db/dialect.h"
#include "db/error.h"
#include "db/screen_db.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <exception>
#include <sys/resource.h>
#include <unistd.h>

namespace db {

namespace {

struct Stopped {};

// Cuts the cells a grid is sent into blocks of whole rows: the first block
// once a screenful is read, the next ones at a steady pace, so the screen
// neither waits for its first rows nor gets more than it can add at once.
class BlockSink : public CellSink {
public:
    BlockSink(const std::atomic<bool>& stop, std::function<void(QStringList)> columns,
              std::function<void(GridRows)> rows)
        : m_stop(stop)
        , m_sendColumns(std::move(columns))
        , m_sendRows(std::move(rows)) {}

    void beginFill(const QStringList& columns) override {
        m_columns = int(columns.size());
        m_sendColumns(columns);
        m_clock.start();
    }

    void appendCell(const char* utf8, qsizetype size) override {
        m_block.text.append(utf8, size);
        m_block.ends.append(quint32(m_block.text.size()));
        if (++m_cellsInRow < m_columns)
            return;
        m_cellsInRow = 0;
        if (++m_block.rows % 64 != 0)
            return;
        if (m_stop)
            throw Stopped{};
        if (m_sent == 0 ? m_block.rows >= GridStream::firstRows
                        : m_clock.elapsed() >= GridStream::blockMilliseconds)
            flush();
    }

    void endFill() override { flush(); }

    // Sends the whole rows read so far; a row read in part is dropped.
    void flush() {
        m_block.ends.resize(qsizetype(m_block.rows) * m_columns);
        m_block.text.truncate(m_block.ends.isEmpty() ? 0 : m_block.ends.last());
        m_cellsInRow = 0;
        // The grid keeps the block as it is sent: no room to spare.
        m_block.text.squeeze();
        m_block.ends.squeeze();
        if (m_block.rows > 0) {
            m_sent += m_block.rows;
            m_sendRows(std::move(m_block));
        }
        m_block = GridRows();
        m_clock.restart();
    }

    qint64 sent() const { return m_sent; }

private:
    const std::atomic<bool>& m_stop;
    std::function<void(QStringList)> m_sendColumns;
    std::function<void(GridRows)> m_sendRows;
    GridRows m_block;
    int m_columns = 0;
    int m_cellsInRow = 0;
    qint64 m_sent = 0;
    QElapsedTimer m_clock;
};

// The first cell of an answer: a count read the way a grid reads, so
// that it stops with the grid's read.
class OneCell : public CellSink {
public:
    void beginFill(const QStringList&) override {}
    void appendCell(const char* utf8, qsizetype size) override {
        if (!m_read)
            m_text = QByteArray(utf8, size);
        m_read = true;
    }
    void endFill() override {}
    const QByteArray& text() const { return m_text; }

private:
    QByteArray m_text;
    bool m_read = false;
};

// A read runs below the screen's thread, so that the screen gets a core
// whenever it has something to draw while a large answer streams in.
// (QThread's priorities do nothing under Linux's ordinary scheduling.)
void giveWayToTheScreen() {
#ifdef __linux__
    setpriority(PRIO_PROCESS, gettid(), 10);
#endif
}

} // namespace

struct GridStream::Read {
    DbSettings settings;
    QString sql;
    Params params;
    std::atomic<bool> stop = false;
    // Opened once the first rows are read, or the read has ended: the count
    // waits for it (for a while at most, as a server may sort for long
    // before its first row), so that it takes no time from the first rows.
    QSemaphore firstRowsRead;
    std::atomic<bool> firstRowsReadOpen = false;
    void openFirstRowsRead() {
        if (!firstRowsReadOpen.exchange(true))
            firstRowsRead.release();
    }
};

GridStream::GridStream(QObject* parent)
    : QObject(parent) {}

GridStream::~GridStream() {
    stop();
    for (QThread* thread : m_threads) {
        thread->wait();
        delete thread;
    }
}

void GridStream::stop() {
    ++m_generation;
    if (m_read)
        m_read->stop = true;
    m_read.reset();
}

void GridStream::start(const DbSettings& settings, const QString& sql, const Params& params) {
    stop();
    forgetFinishedThreads();
    auto read = std::make_shared<Read>();
    read->settings = settings;
    read->sql = sql;
    read->params = params;
    m_read = read;
    const int generation = m_generation;
    launch([this, read, generation] { countRows(read, generation); });
    launch([this, read, generation] { readRows(read, generation); });
}

void GridStream::launch(std::function<void()> work) {
    QThread* thread = QThread::create([work = std::move(work)] {
        giveWayToTheScreen();
        work();
    });
    m_threads.push_back(thread);
    thread->start();
}

void GridStream::forgetFinishedThreads() {
    std::erase_if(m_threads, [](QThread* thread) {
        if (!thread->isFinished())
            return false;
        thread->wait();
        delete thread;
        return true;
    });
}

// Announcements cross to the stream's thread and are dropped there when the
// read they belong to has been stopped or replaced since.
void GridStream::deliver(int generation, std::function<void()> announce) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, announce = std::move(announce)] {
            if (generation == m_generation)
                announce();
        },
        Qt::QueuedConnection);
}

void GridStream::readRows(const std::shared_ptr<Read>& read, int generation) {
    BlockSink sink(
        read->stop,
        [&](QStringList columns) {
            deliver(generation, [this, columns] { emit columnsRead(columns); });
        },
        [&](GridRows rows) {
            deliver(generation, [this, rows = std::move(rows)] { emit rowsRead(rows); });
            read->openFirstRowsRead();
        });
    const auto openAtEnd = qScopeGuard([&] { read->openFirstRowsRead(); });
    try {
        ScreenDb db(read->settings);
        db.setStopFlag(&read->stop);
        db.open();
        db.bindGrid(sink, read->sql, read->params);
        db.close();
        deliver(generation, [this, rows = sink.sent()] { emit finished(rows); });
    } catch (const Stopped&) {
    } catch (const std::exception& e) {
        // Nothing may escape the thread; what went wrong is the grid's to tell.
        if (read->stop)
            return;
        sink.flush();
        deliver(generation,
                [this, message = QString::fromStdString(e.what())] { emit failed(message); });
    }
}

void GridStream::countRows(const std::shared_ptr<Read>& read, int generation) {
    qint64 rows = -1;
    try {
        ScreenDb db(read->settings);
        db.setStopFlag(&read->stop);
        db.open();
        OneCell count;
        read->firstRowsRead.tryAcquire(1, countWaitMilliseconds);
        db.bindGrid(count, countSql(read->sql), read->params);
        db.close();
        bool ok = false;
        rows = count.text().toLongLong(&ok);
        if (!ok)
            rows = -1;
    } catch (const std::exception&) {
        // The rows' own read reports what is wrong; the count follows them.
    }
    if (!read->stop)
        deliver(generation, [this, rows] { emit counted(rows); });
}

} // namespace db
