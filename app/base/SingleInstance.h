#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// One Belvora per user session. The lock is a file named after the program in
// the runtime folder; a lock left by a killed process is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name = QStringLiteral("Belvora"));
    // True when this process now holds the lock.
    bool acquire();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
