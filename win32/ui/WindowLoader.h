#pragma once

#include "canvas/CanvasEvents.h"
#include "canvas/SpriteTemplate.h"
#include "win32/platform/Handles.h"
#include "window/DescriptionLoader.h"
#include "window/EmbeddedData.h"

#include <windows.h>

#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace zelvor {

class CanvasWidget;
class HiddenControl;
class LinkLabel;
class MainWindow;
class Platform;
class UnclippedLabel;

// Loads the main window from its description and holds what it built: the window (a MainWindow), its six
// controls, the three sprite templates with their pictures and sounds, the routing of events to the game,
// and the font, icons and cursor at the window's scale.
class WindowLoader : public DescriptionLoader {
public:
    // Reads the window description into memory; data that it names and that is missing is fatal.
    explicit WindowLoader(Platform& platform, DataSource data = findEmbeddedData);
    ~WindowLoader();

    // Creates the window and its controls with event delivery held, binds the game's routines, raises
    // Created and then shows the window, active and with the canvas focused.
    void load(std::span<const NamedHandler> handlers);
    bool isOpen() const;
    // Closes the window as its close box does.
    void close();
    // Shows a message box as the platform does, then hands the activation and the focus back to the window.
    int showMessageBox(std::string_view text, int flags, std::string_view title);

    // The place and size of a control on the client area, in the design's pixels whatever the scale; the
    // description's values for a control that does not exist.
    Rect controlPlace(Control control) const;

    MainWindow* window() const { return m_window.get(); }
    CanvasWidget* canvasWidget() const { return m_canvas.get(); }
    LinkLabel* homeLink() const { return m_link.get(); }
    UnclippedLabel* label() const { return m_label.get(); }
    HCURSOR linkCursor() const { return m_cursor.get(); }

private:
    void createControls();
    // Gives the window its icon and the link its hand cursor, at the window's scale.
    void dressWindow();
    // Places every control, and makes the font, at the window's scale.
    void layOut(int dpi);

    Platform& m_platform;
    LOGFONTW m_fontDescription{};
    // The window and its controls use these: they go after them.
    UniqueFont m_font;
    UniqueIcon m_bigIcon;
    UniqueIcon m_smallIcon;
    UniqueIcon m_cursor;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<LinkLabel> m_link;
    std::unique_ptr<UnclippedLabel> m_label;
    std::vector<std::unique_ptr<HiddenControl>> m_templateControls;
    std::unique_ptr<CanvasWidget> m_canvas;
    std::map<Control, HWND> m_controls;
    // A picture that could not be made costs only its look: said once on the debugger's output.
    bool m_iconFailureSaid = false;
    bool m_cursorFailureSaid = false;
};

} // namespace zelvor
