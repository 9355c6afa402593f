/*
 * Copies the label's palette, turns only its window text red and sets it back, then shows the text
 * unformatted.
 */
#include "ui/red_text.h"

#include <QLabel>

namespace ui {

void showInRed(QLabel* label, const QString& text) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(palette);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

} // namespace ui
