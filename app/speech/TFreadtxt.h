#pragma once

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>

namespace Ui {
class TFreadtxt;
}
class MainState;
class Player;
class SpeechEngine;
class TextReader;
class Tts;

// The reading dialog "语音朗读": sets speech up (lists the voices), keeps the
// chosen voice, rate and volume, and opens, edits, reads aloud and saves a
// text. It reads with a speech object of its own, on a thread of its own, so
// the window never waits for the speech.
class TFreadtxt : public QDialog {
    Q_OBJECT
  public:
    // How the dialog asks for a file name to save under (tests replace it).
    using SaveChooser = std::function<QString(QWidget* parent, const QString& filter)>;

    TFreadtxt(TextReader& reader, MainState& state, Player& player,
              std::unique_ptr<SpeechEngine> voice, QWidget* parent = nullptr);
    ~TFreadtxt() override;

    void setSaveChooser(SaveChooser choose) { m_chooseSave = std::move(choose); }
    bool unsaved() const { return m_unsaved; }
    // The dialog's own reading is running.
    bool reading() const;

    // Handlers.
    void InitButtonClick(); // "语音初始化"
    void OpenButtonClick(); // "打开文件"
    void ReadButtonClick(); // "朗读"
    void StopButtonClick(); // "停顿朗读"
    void SaveButtonClick(); // "保存文稿"
    void TrackBar1Change(); // volume
    void TrackBar2Change(); // rate

  protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

  private:
    void fillVoices(const QString& speaker);
    void stopReading();
    void readAgain(QObject* slider);

    std::unique_ptr<Ui::TFreadtxt> ui;
    TextReader& m_reader;
    MainState& m_state;
    Player& m_player;
    std::unique_ptr<SpeechEngine> m_voice;
    std::unique_ptr<Tts> m_thread;
    std::atomic<bool> m_stop{false};
    bool m_unsaved = false;
    SaveChooser m_chooseSave;
};
