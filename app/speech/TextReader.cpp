/*
 * Starts the reading of a text file for the player. On the calling thread it checks that speech is
 * set up, that the file's first bytes look like text and that the engine can start; then it stops
 * any earlier reading and sets the player's flags, status and buttons and the engine's voice, rate
 * and volume. Only after that does it start a Tts thread, which opens and decodes the file itself.
 * The thread stops when player.speechstop() turns true, and clears the player's textreading flag
 * when it ends. The voice index is found from the saved speaker name only when a reading first
 * asks for it, unless setChoice has given one.
 */
#include "TextReader.h"

#include "SpeakerSettings.h"
#include "SpeechEngine.h"
#include "TextFile.h"
#include "Tts.h"
#include "audio/Player.h"
#include "base/MainState.h"

// The settings are read once. m_voiceIndex stays -1, so voiceIndex() looks the saved name up
// later.
TextReader::TextReader(Player& player, MainState& state, SpeechEngine& voice, QObject* parent)
    : QObject(parent), m_player(player), m_state(state), m_voice(voice) {
    const SpeakerSettings settings = SpeakerSettings::load();
    m_speaker = settings.speaker;
    m_rate = settings.rate;
    connect(&m_player, &Player::readtextRequested, this, &TextReader::readtext);
}

TextReader::~TextReader() {
    // The reading thread uses the engine and the player by reference, so it is stopped and joined
    // before this object goes.
    stop();
}

void TextReader::setChoice(int voice, int rate) {
    m_voiceIndex = voice;
    // With the name cleared, a voice of -1 stays -1 and is not looked up by name again.
    m_speaker.clear();
    m_rate = rate;
}

int TextReader::voiceIndex() {
    // The voices are listed only when a reading needs them: the synthesiser
    // starts on first use.
    if (m_voiceIndex < 0 && !m_speaker.isEmpty())
        m_voiceIndex = SpeakerSettings::voiceIndex(m_voice.voices(), m_speaker);
    return m_voiceIndex;
}

bool TextReader::reading() const {
    return m_thread && m_thread->isRunning();
}

void TextReader::stop() {
    if (!m_thread)
        return;
    // The player's stop flag is what Tts checks between sentences. silence() ends the sentence
    // being spoken now, so the wait below is short. A thread that has already ended is only joined
    // and dropped.
    if (m_thread->isRunning()) {
        m_player.setspeechstop(true);
        m_voice.silence();
    }
    m_thread->wait();
    m_thread.reset();
}

void TextReader::wait() {
    if (m_thread)
        m_thread->wait();
}

void TextReader::readtext(const QString& path, bool manual, int volume) {
    // This returns before stop(), so a reading that is already running is left alone.
    if (!m_state.speechReady()) {
        // Whatever plays goes on.
        m_player.setStatus(3, QStringLiteral("请先语音初始化"));
        m_player.setstartoutcome(StartOutcome::Unplayable);
        return;
    }
    // Only the first 64 KiB are looked at here. A NUL byte found further in is reported later,
    // from the reading thread.
    switch (TextFile::probe(path)) {
    case TextFile::Missing:
        m_player.setStatus(3, QStringLiteral("文件：") + path + QStringLiteral(" 不存在"));
        m_player.setstartoutcome(StartOutcome::MissingFile);
        return;
    case TextFile::NotText:
        m_player.setStatus(3, QStringLiteral("不能播放:") + path);
        m_player.setstartoutcome(StartOutcome::Unplayable);
        return;
    case TextFile::Read:
        break;
    }
    const QString error = m_voice.startError();
    if (!error.isEmpty()) {
        m_player.setStatus(3, error);
        m_player.setstartoutcome(StartOutcome::Unplayable);
        return;
    }
    // Two readers never run: the one before ends first.
    stop();

    // Sound still playing on the channel is halted, so speech does not play over it.
    if (m_player.channelOpen())
        m_player.haltchannel();
    m_player.settextreading(true);
    m_player.setmanualplayflag(manual);
    m_player.setStatus(2, QStringLiteral("正在朗读：") + path);
    m_voice.setVoice(voiceIndex());
    m_voice.setRate(m_rate);
    m_voice.setVolume(volume);
    // This must come after stop(), which set the flag to true. Otherwise the new thread would see
    // a stop request at once and end.
    m_player.setspeechstop(false);
    m_player.setPlayEnabled(false);
    m_player.setStopEnabled(true);

    Player& player = m_player;
    // The opener and the path are copied into the lambda, so a later setOpener cannot change what
    // the running thread calls.
    const Opener open = m_open;
    // Runs on the reading thread. What only the whole file shows (a NUL byte
    // far in) or what changed since the look above is told as before, from
    // the user-interface thread.
    auto source = [&player, open, path]() -> std::unique_ptr<TextSource> {
        TextFile::Result result = TextFile::Read;
        std::unique_ptr<TextSource> text = open(path, &result);
        if (!text) {
            // The queued call runs on the player's thread, so the status and the outcome are still
            // set from the user-interface thread.
            QMetaObject::invokeMethod(
                &player,
                [&player, path, result] {
                    player.setStatus(3, result == TextFile::Missing
                                            ? QStringLiteral("文件：") + path +
                                                  QStringLiteral(" 不存在")
                                            : QStringLiteral("不能播放:") + path);
                    player.setstartoutcome(result == TextFile::Missing ? StartOutcome::MissingFile
                                                                       : StartOutcome::Unplayable);
                },
                Qt::QueuedConnection);
        }
        return text;
    };
    // The stop test and the end callback both run on the reading thread. The end callback marks
    // the text reading as over.
    m_thread = std::make_unique<Tts>(
        std::move(source), m_voice, [&player] { return player.speechstop(); },
        [&player] { player.settextreading(false); });
    m_thread->start();
}
