// The program's entry: the Qt desktop of ui/ and platform/ is handed to the game as its host.
#include "Game.h"
#include "GameWindow.h"
#include "Host.h"
#include "MessageBox.h"
#include "Platform.h"

#include <memory>

namespace {

// Translates the game's enum value into the name the window looks controls up by. The views point
// at string literals, so they stay valid for the whole run; a value outside the list gives an
// empty name.
std::string_view controlName(Control control)
{
    switch (control) {
    case Control::MainWindow: return "mainWindow";
    case Control::HomeLink: return "homeLink";
    case Control::InstructionsLabel: return "instructionsLabel";
    case Control::PaddleTemplate: return "paddleTemplate";
    case Control::BlockTemplate: return "blockTemplate";
    case Control::BallTemplate: return "ballTemplate";
    case Control::Canvas: return "canvas";
    }
    return {};
}

// Forwards the game's calls to the platform and the window. The window pointer is null until
// initPlatform has run, so that call must come before loading, the event loop and every control
// query.
class QtHost : public Host {
public:
    explicit QtHost(Platform& platform)
        : m_platform(platform)
    {
    }

    void initPlatform() override
    {
        // Creates the QApplication, which Qt requires before any widget is constructed.
        m_platform.start();
        m_window = std::make_unique<GameWindow>(m_platform);
    }
    void setEndHook(void (*hook)()) override { m_platform.setEndHook(hook); }
    void loadWindow(std::span<const NamedHandler> handlers) override { m_window->load(handlers); }
    void runEventLoop() override
    {
        // Once the window is closed, no later closing of it could end the loop, so the loop is not
        // entered.
        if (m_window->isOpen())
            m_platform.runEventLoop();
    }

    int controlLeft(Control control) const override { return m_window->controlLeft(controlName(control)); }
    int controlTop(Control control) const override { return m_window->controlTop(controlName(control)); }
    int controlWidth(Control control) const override { return m_window->controlWidth(controlName(control)); }
    int controlHeight(Control control) const override { return m_window->controlHeight(controlName(control)); }

    int showMessageBox(std::string_view text, int flags, std::string_view title) override
    {
        // The leading :: selects the free function; without it the method would call itself
        // endlessly.
        return ::showMessageBox(text, flags, title);
    }

    SpriteCanvas& canvas() override { return m_window->canvas(); }
    const SpriteTemplate& spriteTemplate(Control control) const override
    {
        return m_window->spriteTemplate(controlName(control));
    }

private:
    Platform& m_platform;
    std::unique_ptr<GameWindow> m_window;
};

} // namespace

int main(int argc, char** argv)
{
    // Declared before the host so that it is destroyed after it: the window goes first, then the
    // QApplication.
    Platform platform(argc, argv);
    QtHost host(platform);
    const int status = startProgram(host);
    return platform.finish(status);
}
