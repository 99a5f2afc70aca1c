#include <QApplication>

#include <gtest/gtest.h>

// Widget tests need a QApplication, and so a display; listing the tests (which the build does
// to register them) needs neither.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
