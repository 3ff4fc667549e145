#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

// Test sounds made on the spot with sox and lame (never downloaded), in a
// folder that lives as long as the object.
class SoundFiles {
  public:
    // Bin k of the 1024-point FFT at 44100 Hz is centred on k * 44100 / 1024 Hz.
    static double binHz(int bin) { return bin * 44100.0 / 1024.0; }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    const QTemporaryDir& dir() const { return m_dir; }

    // A 16-bit 44100 Hz sine; `peak` 1.0 is full scale.
    QString tone(const QString& name, double seconds, double hz, int channels = 2,
                 double peak = 1.0) const {
        const QString out = path(name);
        run("sox", {"-n", "-r", "44100", "-c", QString::number(channels), "-b", "16", out, "synth",
                    QString::number(seconds, 'f', 6), "sine", QString::number(hz, 'f', 6), "gain",
                    "-n", QString::number(20.0 * std::log10(peak), 'f', 3)});
        return out;
    }

    // Tones one after another, each `seconds` long.
    QString tones(const QString& name, double seconds, const QList<double>& hz) const {
        QStringList parts;
        for (int i = 0; i < hz.size(); ++i)
            parts << tone(QStringLiteral("part%1-%2").arg(i).arg(name), seconds, hz[i]);
        const QString out = path(name);
        run("sox", parts + QStringList{out});
        return out;
    }

    QString mp3(const QString& wav, const QString& name, const QStringList& options = {}) const {
        const QString out = path(name);
        run("lame", QStringList{"--quiet"} + options + QStringList{wav, out});
        return out;
    }

    QString write(const QString& name, const QByteArray& bytes) const {
        const QString out = path(name);
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(out);
        f.write(bytes);
        return out;
    }

    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        ASSERT_TRUE(p.waitForFinished(60000)) << qPrintable(program);
        ASSERT_EQ(p.exitCode(), 0) << qPrintable(program) << " " << qPrintable(args.join(' '))
                                   << ": " << p.readAllStandardError().constData();
    }

  private:
    QTemporaryDir m_dir;
};
