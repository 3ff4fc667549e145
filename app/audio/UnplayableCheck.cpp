#include "UnplayableCheck.h"

#include "AudioEngine.h"
#include "Player.h"
#include "base/FunctionUnit.h"

#include <QDir>
#include <QMetaObject>

UnplayableCheck::UnplayableCheck(AudioEngine& engine, Player* player, QObject* parent)
    : QObject(parent), m_engine(engine), m_player(player) {}

UnplayableCheck::~UnplayableCheck() {
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join(); // after the file being tried
}

QStringList UnplayableCheck::soundfiles(const QString& folder) {
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    // Name filters match without regard to case: a.MP3, b.Wav and c.mp3 all count.
    return dir.entryList({QStringLiteral("*.mp3"), QStringLiteral("*.wav")},
                         QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

QString UnplayableCheck::resultText(bool unplayable) {
    return unplayable ? QStringLiteral("以下文件不能播放，请删除!")
                      : QStringLiteral("没有发现不能播放的音乐!");
}

void UnplayableCheck::start(const QString& folder, const QStringList& names) {
    if (names.isEmpty() || m_running)
        return;
    if (m_thread.joinable())
        m_thread.join();
    // Trying the files used to go through the player's own stream, so a check
    // silences what plays. The probes are separate streams now: a bell that
    // starts during a long check is not cut off by the next file.
    if (m_player)
        m_player->releasestream();
    QStringList paths;
    for (const QString& name : names)
        paths << addslash(folder) + name;
    m_running = true;
    m_cancel = false;
    m_thread = std::thread([this, paths] { run(paths); });
}

void UnplayableCheck::run(QStringList paths) {
    QStringList failed;
    for (const QString& path : paths) {
        if (m_cancel)
            return;
        QMetaObject::invokeMethod(
            this, [this, path] { Q_EMIT testing(path); }, Qt::QueuedConnection);
        const StreamHandle h = m_engine.streamCreateFile(path);
        if (h) {
            m_engine.streamFree(h);
        } else {
            failed << path;
            QMetaObject::invokeMethod(
                this, [this, path] { Q_EMIT unplayable(path); }, Qt::QueuedConnection);
        }
    }
    QMetaObject::invokeMethod(
        this,
        [this, failed] {
            m_running = false;
            Q_EMIT finished(failed);
        },
        Qt::QueuedConnection);
}
