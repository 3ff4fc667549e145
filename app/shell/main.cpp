#include "audio/MixingEngine.h"
#include "audio/Player.h"
#include "audio/ToneBeeper.h"
#include "data/TDM.h"
#include "base/FunctionUnit.h"
#include "base/MainState.h"
#include "shell/InterfaceFont.h"
#include "shell/MessageBoxPrompter.h"
#include "base/SingleInstance.h"
#include "shell/Tfplayer.h"
#include "system/Tf_password.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {
// Qt aborts when it cannot reach a display; say so plainly instead.
bool haveDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
} // namespace

int main(int argc, char** argv)
{
    if (!haveDisplay()) {
        std::fputs("belvora: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY "
                   "is set); start it from a desktop session\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Belvora"));
    QApplication::setQuitOnLastWindowClosed(false);
    useChineseInterfaceFont();

    // BELVORA_PROMPTER=stderr answers every question No and prints the
    // messages: for running the program without anybody at the screen.
    std::unique_ptr<MessageBoxPrompter> boxes;
    if (qEnvironmentVariable("BELVORA_PROMPTER") != QLatin1String("stderr")) {
        boxes = std::make_unique<MessageBoxPrompter>();
        setprompter(boxes.get());
    }

    SingleInstance instance;
    if (!instance.acquire()) {
        prompter().showerror(QStringLiteral("程序已经在运行中!"), QStringLiteral("Belvora! !"));
        return 1;
    }

    TDM dm;
    if (!dm.open())
        return 1;

    MainState state;
    MixingEngine engine;
    Player player(engine);
    std::unique_ptr<Tfplayer> window;
    {
        // Nothing the start-up has to say may stand between the program and
        // its bell loop: the messages are shown once the event loop runs.
        const DeferMessages later;
        state.loadSettings();
        window = std::make_unique<Tfplayer>(state, player);
    }
    Tfplayer& fplayer = *window;
    Tf_password fpassword;
    ToneBeeper beeper;
    fpassword.setBeeper([&beeper] {
        if (!beeper.beep(440, 200))
            QApplication::beep();
    });
    fplayer.setPasswordCheck([&fpassword] { return fpassword.ask(); });
    fplayer.show();
    const int rc = app.exec();
    setprompter(nullptr);
    return rc;
}
