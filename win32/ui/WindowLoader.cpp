#include "win32/ui/WindowLoader.h"

#include "core/FatalError.h"
#include "win32/platform/Dpi.h"
#include "win32/platform/FatalErrorBox.h"
#include "win32/platform/Icons.h"
#include "win32/platform/MessageBox.h"
#include "win32/platform/Platform.h"
#include "win32/platform/SystemError.h"
#include "win32/platform/TextRendering.h"
#include "win32/platform/UiFont.h"
#include "win32/platform/WebAddress.h"
#include "win32/platform/WideText.h"
#include "win32/ui/CanvasWidget.h"
#include "win32/ui/LinkLabel.h"
#include "win32/ui/MainWindow.h"
#include "win32/ui/UnclippedLabel.h"
#include "window/PictureDecoder.h"
#include "window/WindowDescription.h"

namespace zelvor {

namespace {

using namespace WindowDescription;

// The program's icon, in every size, as the build puts it among the program's resources.
constexpr int programIcon = 1;

Rect windowRect(HWND window)
{
    RECT area;
    GetWindowRect(window, &area);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&area), 2);
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

} // namespace

WindowLoader::WindowLoader(Platform& platform, DataSource data)
    : DescriptionLoader(std::move(data), showFatalErrorBox)
    , m_platform(platform)
{
}

WindowLoader::~WindowLoader()
{
    m_platform.setKeyboardFilter({});
    if (m_canvas)
        m_canvas->canvas().shutDown();
}

void WindowLoader::load(std::span<const NamedHandler> handlers)
{
    bindHandlers(handlers);
    createControls();
    buildTemplates(renderText, m_platform.sound());
    raiseCreated(m_canvas->canvas());
    if (!isOpen())
        return;
    // What the player does not need to see the board (the icon, the link's cursor) waits for its first frame.
    m_canvas->setOnFirstPaint([this] { dressWindow(); });
    m_window->showCentred();
    // The sound device, with its mixing thread, waits for the player's first key, so that a game waiting
    // for its first space costs nothing; it opens on a thread of its own, so that space never waits for it.
    m_canvas->setOnFirstKey([this] { m_platform.sound().startOpening(); });
}

bool WindowLoader::isOpen() const
{
    return m_window && !m_window->isClosed() && m_window->handle();
}

void WindowLoader::close()
{
    if (isOpen())
        m_window->close();
}

int WindowLoader::showMessageBox(std::string_view text, int flags, std::string_view title)
{
    const int answer = zelvor::showMessageBox(text, flags, title);
    // The box disabled the window while it was open, so when it went the system found no window of the
    // program to activate, and the focus went nowhere: keys that only the focused window hears, Esc among
    // them, would be lost until the window manager happened to give the window the focus again.
    if (isOpen())
        m_window->takeFocusBack();
    return answer;
}

void WindowLoader::createControls()
{
    m_window = std::make_unique<MainWindow>(m_platform.keys());
    const HWND window = m_window->handle();
    const int dpi = m_window->dpi();
    m_controls.emplace(Control::MainWindow, window);
    m_window->setOnClose([this] {
        // Once the window is gone no event reaches the game and nothing moves any more.
        m_router.hold();
        m_canvas->canvas().shutDown();
    });
    m_window->setOnActivated([this] {
        // The held keys were read afresh: an arrow still held steers, as a press does.
        if (m_canvas)
            m_canvas->scheduleTick();
    });
    m_window->setOnScaleChanged([this](int newDpi) {
        layOut(newDpi);
        dressWindow();
    });
    m_platform.setKeyboardFilter([this](const MSG& message) { return m_window && m_window->filterKey(message); });

    std::wstring texts = toWide(instructionsText);
    texts += toWide(homeLinkText);
    m_fontDescription = userInterfaceFont(texts);

    for (const ControlDescription& description : controls) {
        const Rect place = scaled(designedPlace(description.control), dpi);
        HWND created = nullptr;
        switch (description.kind) {
        case Kind::LinkLabel:
            m_link = std::make_unique<LinkLabel>(window, place, homeLinkText, homeAddress, openWebAddress);
            m_link->setColours(linkColour, linkVisitedColour, linkHoverColour);
            created = m_link->handle();
            break;
        case Kind::Label:
            m_label = std::make_unique<UnclippedLabel>(window, instructionsText, labelTextColour);
            created = m_label->handle();
            break;
        case Kind::SpriteTemplate:
            m_templateControls.push_back(std::make_unique<HiddenControl>(window, place));
            created = m_templateControls.back()->handle();
            break;
        case Kind::SpriteCanvas: {
            // The canvas keeps the design's size in its own pixels; only its window grows with the scale.
            m_canvas = std::make_unique<CanvasWidget>(window, designedPlace(description.control), m_platform.clock(),
                                                      m_platform.keys(), m_platform.sound(), m_router);
            dressCanvas(m_canvas->canvas());
            m_window->setFocusTarget(m_canvas->handle());
            created = m_canvas->handle();
            break;
        }
        }
        m_controls.emplace(description.control, created);
    }
    layOut(dpi);
    for (const ControlDescription& description : controls) {
        if (description.visible)
            ShowWindow(m_controls.at(description.control), SW_SHOWNA);
    }
}

void WindowLoader::layOut(int dpi)
{
    m_font = createFontAt(m_fontDescription, dpi);
    for (const ControlDescription& description : controls) {
        const Rect place = scaled(designedPlace(description.control), dpi);
        if (description.kind == Kind::Label)
            m_label->setBox(place, m_font.get());
        else if (const HWND control = m_controls.at(description.control); windowRect(control) != place)
            SetWindowPos(control, nullptr, place.left, place.top, place.width, place.height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_link->setFont(m_font.get());
    m_canvas->setScale(scaleRatio(dpi));
}

void WindowLoader::dressWindow()
{
    const int dpi = m_window->dpi();
    const std::vector<DecodedFrame> hand = decodePicture(dataOf(handCursor));
    if (!hand.empty()) {
        m_cursor = makeCursor(scaledPicture(hand.front(), scaleRatio(dpi)), scaled(handCursorHotX, dpi),
                              scaled(handCursorHotY, dpi));
        if (!m_cursor)
            noteLostService(m_cursorFailureSaid, "the link's hand cursor could not be made");
        m_link->setCursor(m_cursor.get());
    }
    // The sizes the system shows at the window's scale, each drawn from the icon's nearest picture.
    const auto iconOfSize = [](int size) {
        return UniqueIcon(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(programIcon),
                                                        IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    };
    m_bigIcon = iconOfSize(GetSystemMetricsForDpi(SM_CXICON, static_cast<UINT>(dpi)));
    m_smallIcon = iconOfSize(GetSystemMetricsForDpi(SM_CXSMICON, static_cast<UINT>(dpi)));
    if (!m_bigIcon || !m_smallIcon)
        noteLostService(m_iconFailureSaid, "the window's icon could not be loaded");
    m_window->setIcons(m_bigIcon.get(), m_smallIcon.get());
}

Rect WindowLoader::controlPlace(Control control) const
{
    const auto found = m_controls.find(control);
    if (found == m_controls.end() || !IsWindow(found->second) || control == Control::MainWindow)
        return designedPlace(control);
    if (control == Control::InstructionsLabel)
        return designed(m_label->box(), m_window->dpi());
    return designed(windowRect(found->second), m_window->dpi());
}

} // namespace zelvor
