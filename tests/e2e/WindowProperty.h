#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <string_view>

namespace e2e {

// One property of an X window as the server hands it over, freed when this goes: up to maxItems items
// of the given type (any when None). Empty when the window has no such property or is gone.
class WindowProperty {
public:
    WindowProperty(Display* display, Window window, Atom property, long maxItems, Atom type = AnyPropertyType)
    {
        unsigned long remaining = 0;
        if (XGetWindowProperty(display, window, property, 0, maxItems, False, type, &m_type, &m_format, &m_count,
                               &remaining, &m_data) != Success)
            m_count = 0;
    }
    WindowProperty(const WindowProperty&) = delete;
    WindowProperty& operator=(const WindowProperty&) = delete;
    ~WindowProperty()
    {
        if (m_data)
            XFree(m_data);
    }

    Atom type() const { return m_type; }
    bool empty() const { return !m_data; }
    // Items of 32 bits, which Xlib hands over as C longs, whatever their size on this machine; none
    // when the property's items are of another size.
    std::size_t longCount() const { return m_data && m_format == 32 ? m_count : 0; }
    const long* longs() const { return reinterpret_cast<const long*>(m_data); }
    std::string_view bytes() const
    {
        return m_data ? std::string_view(reinterpret_cast<const char*>(m_data), m_count) : std::string_view();
    }

private:
    Atom m_type = None;
    int m_format = 0;
    unsigned long m_count = 0;
    unsigned char* m_data = nullptr;
};

} // namespace e2e
