// GoogleTest entry of the test binaries, built three times (see
// tests/support/CMakeLists.txt) for the application object the tests need:
// a core application (files, SQL, events), a GUI application
// (KESTROVA_TEST_GUI: drawing labels, barcodes and pages) or a widgets
// application (KESTROVA_TEST_WIDGETS: windows). Drawing and windows run on
// the offscreen platform unless QT_QPA_PLATFORM names another.
#include <gtest/gtest.h>

#if defined(KESTROVA_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(KESTROVA_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
#if defined(KESTROVA_TEST_WIDGETS) || defined(KESTROVA_TEST_GUI)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
