#include "win32/ui/ScaledFrame.h"

namespace zelvor {

namespace {

// Draws rows of 32-bit pixels, the first of them the area's top row, `stride` pixels apart.
void drawRows(HDC dc, const Rect& area, const std::uint32_t* firstRow, int stride, int firstColumn)
{
    // Top-down rows (a negative height) that begin at the area's top row: the source's rows are then
    // the same whichever corner the system counts them from.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = stride;
    info.bmiHeader.biHeight = -area.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(area.width), static_cast<DWORD>(area.height),
                      firstColumn, 0, 0, static_cast<UINT>(area.height), firstRow, &info, DIB_RGB_COLORS);
}

} // namespace

ScaledFrame::ScaledFrame(const FrameBuffer& frame)
    : m_frame(frame)
{
}

const FrameSampling& ScaledFrame::samplingAt(double ratio)
{
    if (!m_sampling || m_sampling->ratio() != ratio)
        m_sampling.emplace(m_frame.width(), m_frame.height(), ratio);
    return *m_sampling;
}

Rect ScaledFrame::deviceArea(const Rect& frameArea, double ratio)
{
    return samplingAt(ratio).deviceArea(frameArea);
}

void ScaledFrame::draw(HDC dc, const Rect& deviceArea, double ratio)
{
    const FrameSampling& sampling = samplingAt(ratio);
    const Rect area = deviceArea.intersected({0, 0, sampling.deviceWidth(), sampling.deviceHeight()});
    if (area.isEmpty())
        return;
    const std::uint32_t* pixels = m_frame.pixels().data();
    if (ratio == 1) {
        drawRows(dc, area, pixels + static_cast<std::ptrdiff_t>(area.top) * m_frame.width(), m_frame.width(),
                 area.left);
        return;
    }
    m_scaled.resize(static_cast<std::size_t>(area.width) * area.height);
    sampling.sample(pixels, m_frame.width(), area, m_scaled.data(), area.width);
    drawRows(dc, area, m_scaled.data(), area.width, 0);
}

} // namespace zelvor
