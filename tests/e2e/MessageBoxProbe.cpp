// A program of the end-to-end tests: shows one message box with the style bits given as its argument, as
// the platform shows the game's, and ends with the code of the button that closed it. Each close request
// that reaches a window is told on standard output, so that a test knows it has arrived.
#include "qt/platform/MessageBox.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

using namespace zelvor;

namespace {

class CloseRequests : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && watched->isWidgetType()) {
            std::puts("close");
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    CloseRequests closeRequests;
    application.installEventFilter(&closeRequests);
    return showMessageBox("probe", argc > 1 ? std::atoi(argv[1]) : 0, "probe");
}
