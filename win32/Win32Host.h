/*
 * Passes the game's requests on to a Platform it borrows and a WindowLoader it owns. initPlatform
 * comes first: it creates the WindowLoader that loadWindow, runEventLoop, showMessageBox and
 * window() dereference.
 */
#pragma once

#include "game/Host.h"
#include "win32/platform/Platform.h"
#include "win32/ui/WindowLoader.h"

#include <memory>

namespace zelvor {

// The Windows desktop of ui/ and platform/ as the host the game asks for.
class Win32Host : public Host {
public:
    explicit Win32Host(Platform& platform, DataSource data = findEmbeddedData)
        : m_platform(platform)
        , m_data(std::move(data))
    {
    }

    void initPlatform() override;
    void setEndHook(void (*hook)()) override { m_platform.setEndHook(hook); }
    void loadWindow(std::span<const NamedHandler> handlers) override { m_window->load(handlers); }
    void runEventLoop() override;

    int controlLeft(Control control) const override;
    int controlTop(Control control) const override;
    int showMessageBox(std::string_view text, int flags, std::string_view title) override;

    WindowLoader& window() { return *m_window; }

private:
    // Must outlive this host; main declares the Platform first, so it is destroyed last.
    Platform& m_platform;
    DataSource m_data;
    std::unique_ptr<WindowLoader> m_window;
};

} // namespace zelvor
