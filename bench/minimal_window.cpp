// The yardstick of bench/startup.sh: a bare Qt Widgets window with the login
// window's controls (two line edits and a button) and nothing else behind it.
#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("MINIMAL"));
    auto* form = new QFormLayout(&window);
    form->addRow(QStringLiteral("USER NAME: "), new QLineEdit);
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("PASSWORD :"), password);
    form->addRow(new QPushButton(QStringLiteral("LOGIN")));
    window.show();
    return QApplication::exec();
}
