#include "qt/platform/Platform.h"
#include "tests/widgets/WindowTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace zelvor;

namespace {

Platform* s_platform = nullptr;

} // namespace

Platform& zelvor::testPlatform()
{
    return *s_platform;
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The window opens its sound device once it is shown; these tests want no sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Platform platform(argc, argv);
    platform.start();
    s_platform = &platform;
    // Each test closes its window; that must not end the application for the tests that follow.
    QApplication::setQuitOnLastWindowClosed(false);
    OpenedAddresses::installFakeOpener();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    return status;
}
