// The smallest Qt Widgets program with a window of the game's size and the game's help line at the
// game's place: what start-up costs before the game itself does anything, for startup_bench to compare
// against.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(689, 514);
    window.setWindowTitle(QStringLiteral("bare_qt_window"));
    QLabel label(QStringLiteral("操作说明：空格键 打出炮弹      ←→方向键移动木版"), &window);
    label.setGeometry(5, 498, 312, 16);
    window.show();
    return application.exec();
}
