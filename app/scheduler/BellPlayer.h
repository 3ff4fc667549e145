#pragma once

#include "audio/PlayEntry.h"

#include <QString>

// What the scheduler asks of the players: firing an entry of today's grid,
// the stop action, the state flags that decide whether a tick may stop or
// cut playback, and the starts of the manual audition. The main window's
// player provides them; tests put a recorder in between.
class BellPlayer {
  public:
    virtual ~BellPlayer() = default;

    // Starts the entry in row `row` of today's grid (model row; the id text
    // is column 15 of that row).
    virtual void playmp3file2(const QString& idText, int row) = 0;
    // The stop action: stops and releases any stream, clears the reading and
    // radio flags; harmless when nothing plays.
    virtual void mp3_stopClick() = 0;
    // Stops and releases the stream, if one is open.
    virtual void releaseStream() = 0;

    // How the last timed start went, asked one tick after it. NoOutput: the
    // sound had nowhere to go (no output device); the player has said so in
    // status panel 3, and retryStart() tries the output afresh.
    using Start = StartOutcome;
    virtual Start startOutcome() { return Start::Started; }
    // Plays the stream of the last timed start again from its beginning,
    // trying the output afresh.
    virtual void retryStart() {}

    // Playback was started by the user; the trigger loop then leaves it alone.
    virtual bool manualPlay() const = 0;
    // A text is being read aloud.
    virtual bool textReading() const = 0;
    // The radio player is active.
    virtual bool radioPlaying() const = 0;

    // The starts of the manual audition, all as by hand.
    virtual void readtext(const QString& path, int volume) = 0;
    virtual void playradio(const QString& address, int volume) = 0;
    virtual void playMusicListInOrder() = 0;
    virtual void playFolderInOrder(const QString& folder) = 0;
    // Sets the manual play flag, clears the list's sequential and random
    // flags, plays the file at the volume and enables stop and pause.
    virtual void playFileByHand(const QString& path, int volume) = 0;
};
