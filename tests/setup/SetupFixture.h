#pragma once

#include "Installer.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// An installer over small carried files of its own, with the shortcuts going
// into a temporary desktop and menu and the final start recorded instead of
// made. The carried program holds every byte value, CR LF and NUL included,
// so that a file not written byte for byte shows.
class SetupFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("payload")));
        QByteArray program("\x7f"
                           "ELF\r\n",
                           6);
        for (int i = 0; i < 512; ++i)
            program += char(i % 256);
        carry("belvora", program);
        carry("belvora_html", "<html>帮助\r\n</html>");
        carry("radio_addr", QByteArray());
        carry("belvora_svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        carry("belvora_ffmpeg", program.right(100));
        QFile templ(QStringLiteral(BELVORA_PROGRAM_DIR "/draft.dat"));
        ASSERT_TRUE(templ.open(QIODevice::ReadOnly));
        carry("draft_dat", templ.readAll());

        installer = std::make_unique<Installer>(path(QStringLiteral("payload")));
        installer->setShortcutFolders(path(QStringLiteral("desktop")),
                                      path(QStringLiteral("menu")));
        installer->setLauncher([this](const QString& program, const QString& folder) {
            launches << program + QLatin1Char('|') + folder;
            return qint64(4242);
        });
    }

    QString path(const QString& relative) const { return QDir(tmp.path()).filePath(relative); }

    QByteArray carried(const char* name) const { return read(path("payload/") + name); }

    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool write(const QString& file, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    QTemporaryDir tmp;
    ScriptedPrompter prompts;
    std::unique_ptr<Installer> installer;
    QStringList launches;

  private:
    void carry(const char* name, const QByteArray& bytes) {
        ASSERT_TRUE(write(path(QStringLiteral("payload/")) + name, bytes));
    }
};
