/*
 * Records each message and question in the order shown, and answers questions from two queues the
 * test fills in advance: one for yes/no answers and one for file names. A question that finds its
 * queue empty records a test failure and returns no, or an empty name.
 */
#include "support/scripted_dialogs.h"

#include <QTest>

namespace support {

void ScriptedDialogs::message(const QString& text, const QString& title, ui::Icon icon) {
    m_shown.append({text, title, icon, false});
}

bool ScriptedDialogs::askYesNo(const QString& text, const QString& title) {
    m_shown.append({text, title, ui::Icon::Question, true});
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__,
                     __LINE__);
        return false;
    }
    return m_answers.dequeue();
}

QString ScriptedDialogs::askSaveFileName(const QString& title, const QString& suggested,
                                         const QString&) {
    // The suggested name is stored as the record's text, so texts() lists it where a question's
    // wording would otherwise be.
    m_shown.append({suggested, title, ui::Icon::Question, true});
    if (m_fileNames.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected file question: ") + title), __FILE__,
                     __LINE__);
        return {};
    }
    return m_fileNames.dequeue();
}

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.text;
    return out;
}

} // namespace support
