#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// What was heard on the tests' pipe sink, 16-bit stereo at 96,000 frames per second.
struct Recording
{
    static constexpr int kRate = 96000;
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;

    qsizetype frames() const { return qsizetype(left.size()); }
    double seconds(qsizetype frames) const { return double(frames) / kRate; }
    // Takes the frames of raw 16-bit little-endian stereo as a sink or `parec --raw` gives them;
    // a partial frame at the end is left out.
    void setSamples(const QByteArray& raw);
    // The first and last frame whose left sample exceeds threshold in size; -1 for none.
    qsizetype firstSound(int threshold = 1000, qsizetype from = 0) const;
    qsizetype lastSound(int threshold = 1000) const;
    // The frequency of the left channel between two frames, by its rising zero crossings.
    double frequency(qsizetype from, qsizetype to) const;
    // The frames between two frames where the left channel's cycle length changes by more
    // than a fifth: where one tone gives way to another of a clearly different pitch.
    QList<qsizetype> frequencyChanges(qsizetype from, qsizetype to) const;
    // Where each tone of a run between two frames begins, and the run's end: first, every
    // change of pitch, last.
    QList<qsizetype> toneEdges(qsizetype first, qsizetype last) const;
    // The longest run of frames between two frames with every left sample within threshold.
    qsizetype longestQuietRun(qsizetype from, qsizetype to, int threshold = 1000) const;
    // The largest sample size of a channel.
    int peak(const std::vector<std::int16_t>& channel) const;
    // The first and last frame of each stretch of sound, the stretches parted by at least
    // minQuiet frames with every left sample within threshold.
    QList<std::pair<qsizetype, qsizetype>> soundSpans(qsizetype minQuiet,
                                                      int threshold = 1000) const;

    // When a frame was heard, in seconds on SinkRecorder::clock(): the sink writes each block
    // of frames as its time to sound begins, so the first frame of every block is heard no
    // later than the block arrived, and the frames after it follow at the sink's rate.
    double heardAt(qsizetype frame) const { return origin + seconds(frame); }
    double origin = 0;
    // Stretches of the clock, from one read of the sink to the next, in which the recording
    // process got no turn: the machine was held up (a virtual machine's host does that now
    // and then for tens of milliseconds). Nothing timed on the clock then is measured to the
    // millisecond; heldUpAround() tells whether such a stretch touches a moment.
    QList<std::pair<double, double>> heldUp;
    bool heldUpAround(double from, double to, double margin = 0.005) const;

    // Why the recording is not a faithful measurement (frames the sink wrote went missing, or
    // the sound server dropped sound because the FIFO was not read); empty when it is.
    QString measurementFault;
    // The lines the sound server logged while recording about a stream that ran dry; empty
    // also when its log was not available (serverLogRead false).
    QStringList underruns;
    bool serverLogRead = false;
};

// Records the FIFO of a PulseAudio pipe sink, by default the one the test command sets up for
// the tests (sink SONARITH_TEST_SINK writing into SONARITH_TEST_FIFO, its server logging into
// SONARITH_TEST_SERVER_LOG). The sink writes everything it plays, silence included, in real
// time: unlike a monitor, the FIFO holds exactly what a device would have been handed, once.
// One thread per FIFO and process reads it continuously, so that the sink never finds it full.
class SinkRecorder
{
public:
    // The sink's name; empty when the tests run without one.
    static QString sink();
    static QString fifo();
    // Empty when the server's log is not available (a server the tests did not start).
    static QString serverLog();

    // Seconds on the steady clock, the clock that Recording::heardAt() tells.
    static double clock();

    SinkRecorder();
    SinkRecorder(const QString& fifo, const QString& serverLog);
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;
    ~SinkRecorder();

    // Discards everything read so far and starts keeping what arrives; returns once sound
    // data flows. False with the reason otherwise.
    bool start(QString* error);
    // Returns once the recording reaches the moment of the call (the sink delivers in blocks
    // of 1024 frames), with any measurement fault found in it.
    Recording stop();

    struct Take;
    class Reader;

private:
    QString fifo_;
    QString serverLog_;
    Reader* reader_ = nullptr;
    std::shared_ptr<Take> take_;
    qint64 logOffset_ = -1;  // the server log's size as the recording started; -1: no log
};

// Starts the recorder, runs play and stops the recorder. A recording with a measurement fault
// is said so and measured once more (play runs again); the second recording is returned as it
// is, for SONARITH_VERIFY_MEASURED to fail the test with its fault.
Recording measureSound(SinkRecorder& recorder, const std::function<void()>& play);

#define SONARITH_VERIFY_MEASURED(recording)                                                        \
    QVERIFY2((recording).measurementFault.isEmpty(),                                               \
             qPrintable(QStringLiteral("measurement fault: ") + (recording).measurementFault))
