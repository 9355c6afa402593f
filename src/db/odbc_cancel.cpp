/*
 * A thread, started by the constructor, checks the read's stop flag every lookMilliseconds; while
 * the flag is set and watch() has given a statement, it sends SQLCancel every resendMilliseconds
 * until the destructor ends the loop.
 */
#include "db/odbc_cancel.h"

#include <chrono>
#include <sqlext.h>

namespace db {

// m_thread is declared last, so run() starts only once the flag reference, mutex, wake-up and
// statement already exist.
OdbcCancel::OdbcCancel(const std::atomic<bool>& stop)
    : m_stop(stop)
    , m_thread([this] { run(); }) {}

OdbcCancel::~OdbcCancel() {
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void OdbcCancel::watch(SQLHSTMT statement) {
    const std::lock_guard lock(m_mutex);
    m_statement = statement;
}

// The cancel is sent under the lock, so the statement cannot go meanwhile.
void OdbcCancel::run() {
    std::unique_lock lock(m_mutex);
    while (!m_done) {
        const bool stopping = m_stop && m_statement;
        if (stopping)
            SQLCancel(m_statement);
        m_wake.wait_for(lock, std::chrono::milliseconds(stopping ? resendMilliseconds
                                                                 : lookMilliseconds));
    }
}

} // namespace db
