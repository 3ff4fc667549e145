#include <gtest/gtest.h>

// One application object for every test of an executable: a QApplication
// (offscreen) for tests of the windows, a QCoreApplication for the others.
#ifdef BELVORA_WIDGET_TESTS
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    // Test discovery runs the executables outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sound goes nowhere unless a test asks for a real output.
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    // The machine's own logind is never asked for anything: tests that need
    // one start a fake on a private bus and point this variable at it.
    if (qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"))
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/belvora-tests-have-no-system-bus");
    // Decoder plugins come from the build's program folder, as the program
    // finds them beside itself.
    if (qEnvironmentVariableIsEmpty("BELVORA_PLUGINS"))
        qputenv("BELVORA_PLUGINS", BELVORA_PROGRAM_DIR "/lib");
    ::testing::InitGoogleTest(&argc, argv);
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
