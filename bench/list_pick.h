#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QWidget>

namespace bench {

// Open the list, move to the entry, press Enter: a pick from the list, as
// the screens' list handlers expect it.
inline bool choose(QWidget* screen, const char* box, const QString& entry) {
    auto* combo = screen->findChild<QComboBox*>(QString::fromLatin1(box));
    const int at = combo ? combo->findText(entry, Qt::MatchExactly) : -1;
    if (at < 0)
        return false;
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    list->setCurrentIndex(combo->model()->index(at, combo->modelColumn(), combo->rootModelIndex()));
    QTest::keyClick(list, Qt::Key_Return);
    return combo->currentIndex() == at;
}

} // namespace bench
