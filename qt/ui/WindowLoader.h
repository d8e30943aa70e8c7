#pragma once

#include "canvas/CanvasEvents.h"
#include "canvas/SpriteTemplate.h"
#include "window/DescriptionLoader.h"
#include "window/EmbeddedData.h"

#include <memory>
#include <span>
#include <string_view>

namespace zelvor {

class CanvasWidget;
class DestroyedWindowWatch;
class LinkLabel;
class MainWindow;
class Platform;
class SpriteCanvas;
class UnclippedLabel;

// Loads the main window from its description and holds what it built: the window (a MainWindow),
// its six controls, the three sprite templates with their pictures and sounds, and the routing of
// events to the game.
class WindowLoader : public DescriptionLoader {
public:
    // Reads the window description into memory; data that it names and that is missing is fatal.
    explicit WindowLoader(Platform& platform, DataSource data = findEmbeddedData);
    ~WindowLoader();

    // Creates the window and its controls with event delivery held, binds the game's routines,
    // raises Created and then shows the window, active and with the canvas focused.
    void load(std::span<const NamedHandler> handlers);
    bool isOpen() const;
    // Closes the window as its close box does, and any message box open over it. A window that
    // another program destroys is closed so too.
    void close();

    MainWindow* window() const { return m_window.get(); }
    CanvasWidget* canvasWidget() const { return m_canvas; }
    LinkLabel* homeLink() const { return m_link; }

private:
    void createControls();
    void dressWindow();

    Platform& m_platform;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<DestroyedWindowWatch> m_destroyedWatch;
    CanvasWidget* m_canvas = nullptr;
    LinkLabel* m_link = nullptr;
    UnclippedLabel* m_label = nullptr;
};

} // namespace zelvor
