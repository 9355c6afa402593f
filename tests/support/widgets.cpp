/*
 * Helpers that drive a screen's controls for the tests. Each one looks the control up by
 * objectName through findWidget or the find template, reports a test failure through QTest::qFail
 * when the control is missing, of the wrong kind or refuses the action, and otherwise acts on it.
 * The focus helpers call activate first and then pump the event loop, so the screen's focus-in and
 * focus-out handlers have run before the helper returns.
 */
#include "support/widgets.h"

#include "ui/clickable_label.h"
#include "ui/query_grid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace support {

namespace {

// Focus moves only inside the active window; make the screen's window it.
void activate(QWidget* w) {
    QWidget* top = w->window();
    if (!top->isVisible())
        top->show();
    // Only a window that is not yet active is switched; the processEvents delivers the activation
    // before the caller sets the focus.
    if (QApplication::activeWindow() != top) {
        QApplication::setActiveWindow(top);
        top->activateWindow();
        QCoreApplication::processEvents();
    }
}

} // namespace

QWidget* findWidget(QWidget* root, const QString& name) {
    // findChild searches only descendants, so root itself is tested first.
    if (root->objectName() == name)
        return root;
    QWidget* w = root->findChild<QWidget*>(name);
    if (!w)
        QTest::qFail(qPrintable(QStringLiteral("no control named ") + name), __FILE__, __LINE__);
    return w;
}

void type(QWidget* root, const QString& name, const QString& text) {
    QWidget* w = findWidget(root, name);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
        // setText does not emit textEdited, so it is emitted here to run handlers wired to what a
        // person types.
        emit edit->textEdited(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setEditText(text);
    } else {
        QTest::qFail(qPrintable(name + QStringLiteral(" takes no typing")), __FILE__, __LINE__);
    }
}

void choose(QWidget* root, const QString& name, const QString& entry) {
    auto* combo = find<QComboBox>(root, name);
    const int at = combo->findText(entry, Qt::MatchExactly);
    if (at < 0) {
        QTest::qFail(qPrintable(name + QStringLiteral(" has no entry ") + entry), __FILE__,
                     __LINE__);
        return;
    }
    // As a person does it: open the list, move to the entry, press Enter.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The index uses the combo's model column and root index, so it names the same row the combo
    // shows even when its model has several columns or levels.
    list->setCurrentIndex(combo->model()->index(at, combo->modelColumn(), combo->rootModelIndex()));
    QTest::keyClick(list, Qt::Key_Return);
    // After Enter the popup must close and the current index must be the chosen row; if either is
    // not so, the pick did not go through.
    if (list->isVisible() || combo->currentIndex() != at)
        QTest::qFail(qPrintable(name + QStringLiteral(": the list did not take the pick")),
                     __FILE__, __LINE__);
}

void click(QWidget* root, const QString& name) {
    auto* button = find<QAbstractButton>(root, name);
    // click() does nothing on a disabled button, so a disabled button is reported as a failure.
    if (!button->isEnabled())
        QTest::qFail(qPrintable(name + QStringLiteral(" is disabled")), __FILE__, __LINE__);
    button->click();
}

void clickLabel(QWidget* root, const QString& name, bool doubleClick) {
    auto* label = find<ui::ClickableLabel>(root, name);
    if (doubleClick)
        QTest::mouseDClick(label, Qt::LeftButton);
    else
        QTest::mouseClick(label, Qt::LeftButton);
}

void focusIn(QWidget* root, const QString& name) {
    QWidget* w = findWidget(root, name);
    activate(w);
    w->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
}

void leave(QWidget* root, const QString& name) {
    QWidget* w = findWidget(root, name);
    // Without focus on the control first, moving the focus away would send no focus-out.
    if (!w->hasFocus())
        focusIn(root, name);
    // Focus goes to the window itself, which is no control with a handler.
    w->window()->setFocus(Qt::TabFocusReason);
    // If the focus stayed on the control, clearing it still sends the focus-out.
    if (w->hasFocus())
        w->clearFocus();
    QCoreApplication::processEvents();
}

void pressEnter(QWidget* root, const QString& name) {
    QWidget* w = findWidget(root, name);
    activate(w);
    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w, Qt::Key_Return);
}

QString textOf(QWidget* root, const QString& name) {
    QWidget* w = findWidget(root, name);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    // Any other control is read through a "text" property, if it has one.
    return w->property("text").toString();
}

QStringList entries(QWidget* root, const QString& name) {
    auto* combo = find<QComboBox>(root, name);
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QStringList sortedEntries(QWidget* root, const QString& name) {
    QStringList out = entries(root, name);
    out.sort();
    return out;
}

void waitForGrid(QWidget* root, const QString& name) {
    auto* grid = find<ui::QueryGrid>(root, name);
    // The wait gives up after 30000 ms, half a minute.
    if (grid && !QTest::qWaitFor([grid] { return !grid->isLoading(); }, 30000))
        QTest::qFail(qPrintable(name + QStringLiteral(" is still loading")), __FILE__, __LINE__);
}

} // namespace support
