// The smallest Qt Widgets program with a window of the game's size: what start-up costs before the game
// itself does anything, for startup_bench to compare against.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Bare Qt window"));
    label.setAlignment(Qt::AlignCenter);
    label.setFixedSize(689, 514);
    label.setWindowTitle(QStringLiteral("bare_qt_window"));
    label.show();
    return application.exec();
}
