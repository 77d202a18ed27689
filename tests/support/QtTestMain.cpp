// The main of every widget test: GoogleTest runs inside a QApplication, on Qt's
// offscreen platform unless the environment names another one.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The test list is also read at build time, where no display may exist.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
