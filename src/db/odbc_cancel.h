#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sql.h>
#include <thread>

namespace db {

// Stops an ODBC statement that a grid's read runs once the read's stop flag
// is set. A driver blocks in the statement's execution (a server sorting a
// large answer before its first row) and between rows while the server
// sends them; SQL Server's driver takes SQLCancel from another thread and
// ends the statement at once, with an error the read then meets.
class OdbcCancel {
public:
    explicit OdbcCancel(const std::atomic<bool>& stop);
    // Stops watching; the statement may go once this returns.
    ~OdbcCancel();
    OdbcCancel(const OdbcCancel&) = delete;
    OdbcCancel& operator=(const OdbcCancel&) = delete;

    // The statement now running on the read's connection.
    void watch(SQLHSTMT statement);

    // How often the stop flag is looked at, and a cancel sent again while
    // the statement still runs (one that comes before the driver has sent
    // the statement is lost).
    static constexpr int lookMilliseconds = 50;
    static constexpr int resendMilliseconds = 200;

private:
    void run();

    const std::atomic<bool>& m_stop;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    SQLHSTMT m_statement = nullptr;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace db
