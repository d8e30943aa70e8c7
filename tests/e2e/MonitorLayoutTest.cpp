#include "tests/e2e/MonitorServer.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto patience = 10s;
// The window centres itself again once the window manager has framed it: this is ample for that.
constexpr auto centringPatience = 3s;

struct Layout {
    const char* name;
    MonitorServer::Joining joining;
    std::vector<MonitorSpec> monitors;
    // The monitor the window is to open on, by its place in the list.
    std::size_t opensOn = 0;
    // A panel along the top of that monitor, taking this many rows from the work area.
    int panelHeight = 0;
    // Monitors marked out on the outputs through RandR 1.5; where there are any, `opensOn` names one of
    // them.
    std::vector<MonitorSpec> logicalMonitors = {};
};

void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

constexpr auto randr = MonitorServer::Joining::RandR;
constexpr auto xinerama = MonitorServer::Joining::Xinerama;

// Monitors of unlike sizes, so that centring on the wrong one, or on the whole desktop, shows in both
// directions. RandR lists its outputs in the order given; the primary one is not always the first.
const Layout layouts[] = {
    {"oneMonitor", randr, {{{0, 0, 1280, 1024}, true}}},
    {"primaryOnTheLeft", randr, {{{1920, 0, 1280, 1024}}, {{0, 0, 1920, 1080}, true}}, 1},
    {"primaryOnTheRight", randr, {{{0, 0, 1280, 1024}}, {{1280, 0, 1920, 1080}, true}}, 1},
    {"primaryBelowTheOther", randr, {{{0, 0, 1280, 1024}}, {{0, 1024, 1920, 1080}, true}}, 1},
    // Xinerama names no primary monitor: its first screen stands for it, here the one on the right.
    {"xineramaOnly", xinerama, {{{1280, 0, 1920, 1080}}, {{0, 0, 1280, 1024}}}},
    {"panelAlongTheTop", randr, {{{0, 0, 1280, 1024}, true}}, 0, 32},
    // One wide output whose left part holds the primary output's origin, its right part marked primary.
    {"oneOutputSplitPrimaryOnTheRight",
     randr,
     {{{0, 0, 3200, 1080}, true}},
     1,
     0,
     {{{0, 0, 1280, 1080}}, {{1280, 0, 1920, 1080}, true}}},
};

class MonitorLayoutTest : public ::testing::TestWithParam<Layout> {};

TEST_P(MonitorLayoutTest, centresTheFrameOnThePrimaryMonitorsWholeArea)
{
    const Layout& layout = GetParam();
    const Rect monitor =
        (layout.logicalMonitors.empty() ? layout.monitors : layout.logicalMonitors)[layout.opensOn].area;
    MonitorServer server(layout.joining, layout.monitors);
    if (!layout.logicalMonitors.empty())
        server.setLogicalMonitors(layout.logicalMonitors);
    XHarness x(server.name().c_str());
    if (layout.panelHeight > 0) {
        ASSERT_TRUE(addTopPanel(x, monitor, layout.panelHeight)) << "the window manager left the work area whole";
    }

    const pid_t pid = x.launch(ZELVOR_BINARY, {}, {{"SDL_AUDIODRIVER", "dummy"}});
    const Window window = x.waitForClientWindow(pid, patience);
    ASSERT_NE(window, NoWindow) << "the game showed no window; it said: " << x.capturedStderr(pid);
    Rect frame;
    const auto offCentre = [&] {
        frame = x.frameRect(window);
        if (frame == x.clientRect(window))
            return monitor.width; // Not framed yet.
        return std::max(std::abs(frame.x - (monitor.x + (monitor.width - frame.width) / 2)),
                        std::abs(frame.y - (monitor.y + (monitor.height - frame.height) / 2)));
    };
    XHarness::waitUntil([&] { return offCentre() <= 1; }, centringPatience);
    EXPECT_LE(offCentre(), 1) << "the frame stands at " << frame.x << "," << frame.y << " (" << frame.width << " x "
                              << frame.height << "); the monitor is at " << monitor.x << "," << monitor.y << " ("
                              << monitor.width << " x " << monitor.height << ")";
    EXPECT_TRUE(monitor.contains(frame));
}

INSTANTIATE_TEST_SUITE_P(Layouts, MonitorLayoutTest, ::testing::ValuesIn(layouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
