#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QScreen;

namespace zelvor {

// The game's top-level window: a client area of 689 x 514 centred on the primary monitor, resizable up to the
// screen's free area but never maximised, and nothing inside moves when it is resized. Esc closes it.
class MainWindow : public QWidget {
public:
    MainWindow();

    // Called once when the window is closed, before anything of it is taken down.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    // Places the frame in the middle of the primary monitor's whole area.
    void centreOnScreen();
    // Shows the window, makes it active and keeps it centred while the window manager settles its frame.
    void showCentred();
    bool isClosed() const { return m_closed; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const QScreen* currentScreen() const;
    // Lets the window be resized no larger than the screen's available area.
    void limitToScreen();
    void keepCentredWhileFramed();

    std::function<void()> m_onClose;
    bool m_closed = false;
    QTimer m_settleTimer;
    int m_settleChecks = 0;
};

} // namespace zelvor
