#pragma once

#include <windows.h>

#include <utility>

namespace zelvor {

// Owns one handle of a kind and frees it the way that kind is freed, once, when the owner goes. Moving
// hands the handle on; the owner moved from holds none.
template<class Kind>
class Owned {
public:
    using Handle = typename Kind::Handle;

    Owned() = default;
    explicit Owned(Handle handle)
        : m_handle(handle)
    {
    }
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept
        : m_handle(other.release())
    {
    }
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Handle get() const { return m_handle; }
    explicit operator bool() const { return m_handle != Kind::none(); }
    void reset(Handle handle = Kind::none())
    {
        if (m_handle != Kind::none())
            Kind::free(m_handle);
        m_handle = handle;
    }
    // Gives the handle up without freeing it: something else freed it, or will.
    Handle release() { return std::exchange(m_handle, Kind::none()); }

private:
    Handle m_handle = Kind::none();
};

// Events, waitable timers, threads and processes.
struct KernelObjectKind {
    using Handle = HANDLE;
    static HANDLE none() { return nullptr; }
    static void free(HANDLE handle) { CloseHandle(handle); }
};
using UniqueHandle = Owned<KernelObjectKind>;

// A waitable timer that keeps time to a fraction of a millisecond: Windows 10 (1803) and later. None on an
// older system, whose waitable timers keep the system's timer resolution.
inline UniqueHandle createHighResolutionTimer()
{
    constexpr DWORD highResolution = 0x00000002; // older headers do not name it
    return UniqueHandle(CreateWaitableTimerExW(nullptr, nullptr, highResolution, TIMER_ALL_ACCESS));
}

struct WindowKind {
    using Handle = HWND;
    static HWND none() { return nullptr; }
    static void free(HWND window) { DestroyWindow(window); }
};
using UniqueWindow = Owned<WindowKind>;

// Fonts, bitmaps, brushes: anything DeleteObject frees.
template<class GdiHandle>
struct GdiObjectKind {
    using Handle = GdiHandle;
    static GdiHandle none() { return nullptr; }
    static void free(GdiHandle object) { DeleteObject(object); }
};
using UniqueFont = Owned<GdiObjectKind<HFONT>>;
using UniqueBitmap = Owned<GdiObjectKind<HBITMAP>>;
using UniqueBrush = Owned<GdiObjectKind<HBRUSH>>;

// Icons and cursors made at run time (a cursor is an icon with a hot spot).
struct IconKind {
    using Handle = HICON;
    static HICON none() { return nullptr; }
    static void free(HICON icon) { DestroyIcon(icon); }
};
using UniqueIcon = Owned<IconKind>;

// A memory device context made with CreateCompatibleDC.
struct MemoryDcKind {
    using Handle = HDC;
    static HDC none() { return nullptr; }
    static void free(HDC dc) { DeleteDC(dc); }
};
using UniqueMemoryDc = Owned<MemoryDcKind>;

// A window's device context, borrowed from the system for as long as this lives.
class WindowDc {
public:
    explicit WindowDc(HWND window)
        : m_window(window)
        , m_dc(GetDC(window))
    {
    }
    ~WindowDc()
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// An object selected into a device context for as long as this lives; the one it replaced comes back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object)
        : m_dc(dc)
        , m_before(SelectObject(dc, object))
    {
    }
    ~Selection() { SelectObject(m_dc, m_before); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_before;
};

} // namespace zelvor
