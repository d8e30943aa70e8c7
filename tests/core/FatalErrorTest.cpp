#include "core/FatalError.h"
#include "tests/support/FatalExit.h"

#include <gtest/gtest.h>

using namespace zelvor;

// A broken assumption is a fatal run-time error like any other: the same text in the box (on standard
// error here, where no box is installed) and the same status, without the end-of-program hook.
TEST(AssumptionDeathTest, aBrokenOneEndsTheProgramOnTheFatalPathSayingWhatWasAssumedAndWhere)
{
    EXPECT_EXIT(assume(false, "a sprite that exists"), testing::ExitedWithCode(fatalExitStatus),
                "错误信息：assumed a sprite that exists \\(core/FatalErrorTest\\.cpp:");
}
