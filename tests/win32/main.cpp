// The Windows shell's tests. Run as `win32_tests --child=<name> ...` it is one of the child programs that
// some cases start and watch from outside (tests/win32/ChildPrograms.cpp).
#include "tests/win32/ChildPrograms.h"
#include "tests/win32/Win32TestSupport.h"
#include "win32/platform/Platform.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace zelvor;

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]).starts_with(childOption))
        return runChildProgram(std::string_view(argv[1]).substr(childOption.size()), argc - 2, argv + 2);
    testPlatform().start();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
