#pragma once

#include "EventHandlers.h"
#include "EventRouter.h"
#include "SpriteTemplate.h"

#include <QRect>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class CanvasWidget;
class LinkLabel;
class MainWindow;
class Platform;
class QWidget;
class SpriteCanvas;
class UnclippedLabel;

// The main window built from its description: the window, its six controls, the three sprite
// templates with their pictures and sounds, and the routing of events to the game.
class GameWindow {
public:
    // Reads the window description into memory; missing embedded data is fatal.
    explicit GameWindow(Platform& platform);
    ~GameWindow();

    // Creates the window and its controls with event delivery held, binds the game's routines,
    // raises Created and then shows the window, active and with the canvas focused.
    void load(std::span<const NamedHandler> handlers);
    bool isOpen() const;
    // Closes the window as its close box does, and any message box open over it.
    void close();

    // The current place and size of a control relative to the client area; the description's
    // values for a control that does not exist.
    int controlLeft(std::string_view control) const;
    int controlTop(std::string_view control) const;
    int controlWidth(std::string_view control) const;
    int controlHeight(std::string_view control) const;

    SpriteCanvas& canvas();
    const SpriteTemplate& spriteTemplate(std::string_view control) const;

    MainWindow* window() const { return m_window.get(); }
    CanvasWidget* canvasWidget() const { return m_canvas; }
    LinkLabel* homeLink() const { return m_link; }

private:
    void createControls();
    void prepareTemplates();
    void dressWindow();
    QWidget* control(std::string_view name) const;
    QRect controlRect(std::string_view name) const;

    Platform& m_platform;
    EventRouter m_router;
    std::unique_ptr<MainWindow> m_window;
    CanvasWidget* m_canvas = nullptr;
    LinkLabel* m_link = nullptr;
    UnclippedLabel* m_label = nullptr;
    std::map<std::string, QWidget*, std::less<>> m_controls;
    std::map<std::string, SpriteTemplate, std::less<>> m_templates;
};
