// The reference for the idle figures: a Qt window that does nothing but run
// a precise 100 ms timer, shown or (with "hidden") never shown.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare timer"));
    window.resize(1118, 641);
    if (argc < 2 || std::strcmp(argv[1], "hidden") != 0)
        window.show();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(100);
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start();
    return app.exec();
}
