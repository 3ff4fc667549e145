#pragma once

#include "speech/SpeechEngine.h"

#include <QStringList>
#include <condition_variable>
#include <mutex>

// A speech object that records what it is asked to speak. With hold() each
// speak() waits until the test lets it go (release()) or the speech is
// silenced, so a test can act while a sentence is being spoken.
class FakeSpeech final : public SpeechEngine {
  public:
    QStringList installed{"Afrikaans", "Chinese (Mandarin, latin as English)", "English"};
    QString error;

    QString startError() override { return error; }
    QStringList voices() override { return error.isEmpty() ? installed : QStringList(); }
    bool setVoice(int index) override {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= installed.size())
            return false;
        voice = index;
        return true;
    }
    void setRate(int r) override { rate = r; }
    void setVolume(int v) override { volume = v; }

    bool speak(const QString& text) override {
        std::unique_lock lock(m_mutex);
        m_spoken << text;
        ++m_speaking;
        m_cv.notify_all();
        const unsigned silenced = m_silenced;
        m_cv.wait(lock, [&] { return !m_hold || m_released > 0 || m_silenced != silenced; });
        if (m_released > 0)
            --m_released;
        --m_speaking;
        m_cv.notify_all();
        return m_silenced == silenced;
    }
    void silence() override {
        std::lock_guard lock(m_mutex);
        ++m_silenced;
        m_cv.notify_all();
    }

    // Every speak() waits for a release from now on.
    void hold() {
        std::lock_guard lock(m_mutex);
        m_hold = true;
    }
    // Lets the waiting (or the next) speak() return.
    void release() {
        std::lock_guard lock(m_mutex);
        ++m_released;
        m_cv.notify_all();
    }
    // Waits until `n` texts have been asked for and the last one is being spoken.
    bool waitSpoken(int n) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(5),
                             [&] { return m_spoken.size() >= n && m_speaking > 0; });
    }
    QStringList spoken() {
        std::lock_guard lock(m_mutex);
        return m_spoken;
    }

    int voice = -1;
    int rate = 0;
    int volume = 0;

  private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    QStringList m_spoken;
    bool m_hold = false;
    int m_released = 0;
    int m_speaking = 0;
    unsigned m_silenced = 0;
};
