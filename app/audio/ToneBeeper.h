#pragma once

#include <QObject>
#include <cstdint>

// A short sine tone on a device of its own, so that a beep (the password
// prompt's wrong-entry sound) never interrupts the bell or music playing on the
// main output. The call returns at once; the device closes after the tone.
class ToneBeeper : public QObject {
    Q_OBJECT
public:
    explicit ToneBeeper(QObject* parent = nullptr);
    ~ToneBeeper() override;

    // False when no output could be opened (the caller falls back to the
    // system bell).
    bool beep(int hz = 440, int ms = 200);

private:
    void closeDevice();

    bool m_sdlUp = false;
    uint32_t m_device = 0;
    int m_generation = 0;
};
