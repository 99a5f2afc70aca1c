#include <unistd.h>

#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

// Widget tests need a QApplication, and so a display; listing the tests (which the build does
// to register them) needs neither.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // WebEngine's sandbox refuses to run as root, and there is no GPU under Xvfb. Set before
    // the first view starts the engine, also for the program the tests start.
    if (geteuid() == 0) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
