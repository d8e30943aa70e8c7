#pragma once

#include "GameWindow.h"

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class Platform;

// The platform that the test program started on the offscreen display.
Platform& testPlatform();

// Every address that the desktop was asked to open: the tests answer http addresses themselves, so
// no browser is ever started.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    static OpenedAddresses& instance();
    QStringList addresses;

public slots:
    void open(const QUrl& url) { addresses.push_back(url.toString()); }
};

// The window as the game loads it, with a handler table of the test's own that records what it is
// called with. A test that needs sprites on the board makes them in whenCreated(), as the game does.
class LoadedWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void whenCreated(GameWindow&) {}

    GameWindow& game() { return *m_game; }
    QWidget* canvasWidget() const;
    QWindow* windowHandle() const;

    // What the handlers were called with.
    int createdCalls = 0;
    std::vector<int> charInputs;

private:
    std::unique_ptr<GameWindow> m_game;
};

// Dismisses the next message box that opens, from inside its nested loop, with the given action.
void whenABoxOpens(std::function<void(QMessageBox&)> action);
