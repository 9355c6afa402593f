#pragma once

#include <QString>

class QLabel;

namespace ui {

// Shows a warning the operator must not miss: the text, as plain text, in
// pure red (255, 0, 0), the colour the screens give a site that is down.
void showInRed(QLabel* label, const QString& text);

} // namespace ui
