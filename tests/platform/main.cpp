#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Damaged pictures make the image readers complain on every decode; the tests look at results, not
// at those complaints.
void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(dropMessages);
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
