/*
 * Exports passes of digits in each sound format and reads them back with tools the program does
 * not use: soundcheck's decoders and synthesizer for audio, midireader for MIDI. The test object
 * shares one temporary folder and one ConsoleSettings between all its tests. initTestCase tunes
 * that settings object, exported turns it and a digit string into a file's bytes through
 * exportpass, and written saves the bytes so that file-based checkers can open them. Tests that
 * change a setting set it back by hand, so later tests see the initTestCase values again.
 */
#include "console/exportpass.h"
#include "console/render.h"
#include "soundfile/midifile.h"
#include "support/midireader.h"
#include "support/soundcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using soundfile::Format;

// A pass written in every format, read back by decoders and a synthesizer the program does not
// use.
class TestExportPass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void flacIsTheWaveExactly();
    void lossyKeepsPitchAndLength_data();
    void lossyKeepsPitchAndLength();
    void qualityTradesSize_data();
    void qualityTradesSize();
    void tagsNameTheTextAndDigits_data();
    void tagsNameTheTextAndDigits();
    void midiHoldsExactPitchesAndLengths_data();
    void midiHoldsExactPitchesAndLengths();
    void midiPlaysTheSlotsPitches();
    void midiRestLongerThanADeltaTime();
    void progressIsToldAndCancelStops();
    void tooLongIsRefused_data();
    void tooLongIsRefused();
    void fileIsReplacedWholeOrNotAtAll_data();
    void fileIsReplacedWholeOrNotAtAll();

private:
    // Builds a Request of format, quality, progress and tags and hands it to
    // exportpass::exportPass. The tags carry the padded title " Mary Lee ", which the tag and MIDI
    // checks expect back trimmed, together with the digits and the settings' method. An empty
    // progress means no reports are asked for.
    soundfile::Written exported(const QString& digits, Format format, int quality = 5,
                                const soundfile::Progress& progress = {}) const;
    // Saves the bytes under name in the shared folder and returns the path. It returns an empty
    // string if the file cannot be opened or is written short, and the checker that gets that path
    // then reports its own error.
    QString written(const soundfile::Written& file, const QString& name) const;

    QTemporaryDir folder_;
    // Starts from the built-in defaults, then initTestCase overrides the frequencies, the tone
    // length and the wave.
    ConsoleSettings settings_ = ConsoleSettings::builtInDefaults();
};

void TestExportPass::initTestCase()
{
    QVERIFY(folder_.isValid());
    // Slot frequencies between the keys, so that every note needs its bend.
    settings_.frequencies = {200, 250, 333, 415, 500, 640, 777, 880, 1000, 1234};
    // Each tone lasts 0.4 s, so the MIDI notes below fall on multiples of 400 ticks and ten digits
    // make 4 s of sound.
    settings_.durationSeconds = 0.4;
    // Wave item 0 is the sine, as the MIDI data rows show.
    settings_.waveItem = 0;
}

soundfile::Written TestExportPass::exported(const QString& digits, Format format, int quality,
                                            const soundfile::Progress& progress) const
{
    exportpass::Request request;
    request.format = format;
    request.quality = quality;
    request.tags = exportpass::tagsOf(QStringLiteral(" Mary Lee "), digits, settings_.method);
    request.progress = progress;
    return exportpass::exportPass(digits, settings_, request);
}

QString TestExportPass::written(const soundfile::Written& file, const QString& name) const
{
    const QString path = folder_.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size())
        return {};
    return path;
}

void TestExportPass::flacIsTheWaveExactly()
{
    const QString digits = QStringLiteral("4197 P25");
    QString error;
    // renderPass yields a WAVE file whose first 44 bytes are its header. The FLAC file's decoded
    // 16-bit samples must equal the rest of it byte for byte.
    const QByteArray wave = renderPass(digits, settings_, &error).value_or(QByteArray());
    QVERIFY2(!wave.isEmpty(), qPrintable(error));
    const soundfile::Written flac = exported(digits, Format::Flac);
    QVERIFY2(flac.ok(), qPrintable(flac.error));
    const QString path = written(flac, QStringLiteral("pass.flac"));
    const std::optional<soundcheck::Decoded> decoded = soundcheck::decode(path, &error);
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(decoded->rate, 96000);
    const std::optional<QByteArray> samples = soundcheck::decode16(path, &error);
    QVERIFY2(samples, qPrintable(error));
    QCOMPARE(samples->size(), wave.size() - 44);
    QVERIFY(*samples == wave.sliced(44));
    // Lossless, yet under half the WAVE's size on these steady tones.
    QVERIFY(flac.bytes.size() < wave.size() / 2);
}

void TestExportPass::lossyKeepsPitchAndLength_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("rate");  // of the file
    for (const int quality : {0, 5, 10}) {
        QTest::addRow("Ogg Vorbis, quality %d", quality) << Format::Ogg << quality << 96000;
        QTest::addRow("Opus, quality %d", quality) << Format::Opus << quality << 48000;
        QTest::addRow("MP3, quality %d", quality) << Format::Mp3 << quality << 48000;
    }
}

// Each tone is heard at its slot's frequency within 1 %, and the pass is as long as the WAVE's
// within 60 ms.
void TestExportPass::lossyKeepsPitchAndLength()
{
    QFETCH(Format, format);
    QFETCH(int, quality);
    QFETCH(int, rate);
    const QString digits = QStringLiteral("0123456789");
    const soundfile::Written file = exported(digits, format, quality);
    QVERIFY2(file.ok(), qPrintable(file.error));
    QString error;
    const std::optional<soundcheck::Decoded> sound = soundcheck::decode(
        written(file, QStringLiteral("pass.") + soundfile::suffixOf(format)), &error);
    QVERIFY2(sound, qPrintable(error));
    QCOMPARE(sound->rate, rate);
    // The decoders drop the coders' delay and padding: the pass is as long as the WAVE's, to the
    // frame, so a tail the resampler or the coder kept back would show.
    QCOMPARE(qsizetype(sound->samples.size()), qsizetype(4 * rate));
    for (int slot = 0; slot < 10; ++slot) {
        // The middle of the tone, clear of its attack, its release and any shift of the coder.
        const double hz = soundcheck::pitchOf(*sound, qsizetype((slot * 0.4 + 0.1) * rate),
                                              qsizetype(0.2 * rate));
        const double expected = settings_.frequencies[std::size_t(slot)];
        QVERIFY2(
            std::abs(hz / expected - 1) <= 0.01,
            qPrintable(
                QStringLiteral("digit %1: %2 Hz, its slot %3 Hz").arg(slot).arg(hz).arg(expected)));
    }
}

void TestExportPass::qualityTradesSize_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("Ogg Vorbis") << Format::Ogg;
    QTest::newRow("Opus") << Format::Opus;
    QTest::newRow("MP3") << Format::Mp3;
}

void TestExportPass::qualityTradesSize()
{
    QFETCH(Format, format);
    const QString digits = QStringLiteral("0123456789");
    const qsizetype smallest = exported(digits, format, 0).bytes.size();
    const qsizetype middle = exported(digits, format, 5).bytes.size();
    const qsizetype best = exported(digits, format, 10).bytes.size();
    // Qualities 0, 5 and 10 must give strictly growing sizes, and the smallest must not be empty.
    QVERIFY2(smallest > 0 && smallest < middle && middle < best,
             qPrintable(QStringLiteral("%1 < %2 < %3").arg(smallest).arg(middle).arg(best)));
}

void TestExportPass::tagsNameTheTextAndDigits_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QStringList>("expected");
    const QString title = QStringLiteral("TITLE=Mary Lee");
    // The comment tag is the digit string followed by the settings' method in parentheses, which
    // the built-in defaults give as Pythagorean.
    const QString comment = QStringLiteral("COMMENT=4197 (Pythagorean)");
    const QString software = QStringLiteral("Sonarith " SONARITH_VERSION);
    QTest::newRow("FLAC") << Format::Flac
                          << QStringList{title, comment, QStringLiteral("SOFTWARE=") + software};
    QTest::newRow("Ogg Vorbis") << Format::Ogg
                                << QStringList{title, comment,
                                               QStringLiteral("SOFTWARE=") + software};
    QTest::newRow("Opus") << Format::Opus
                          << QStringList{title, comment, QStringLiteral("ENCODER=") + software};
    // MP3's encoder tag is the encoder's own.
    QTest::newRow("MP3") << Format::Mp3 << QStringList{title, comment};
}

void TestExportPass::tagsNameTheTextAndDigits()
{
    QFETCH(Format, format);
    QFETCH(QStringList, expected);
    const soundfile::Written file = exported(QStringLiteral("4197"), format);
    QVERIFY2(file.ok(), qPrintable(file.error));
    const QStringList tags =
        soundcheck::tags(written(file, QStringLiteral("tags.") + soundfile::suffixOf(format)));
    for (const QString& tag : expected) {
        // The library adds its own name to the software's.
        const bool found = std::any_of(tags.begin(), tags.end(),
                                       [&](const QString& t) { return t.startsWith(tag); });
        QVERIFY2(found, qPrintable(tag + QStringLiteral(" not among: ") + tags.join(u'|')));
    }
}

void TestExportPass::midiHoldsExactPitchesAndLengths_data()
{
    QTest::addColumn<int>("waveItem");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("slot7");      // slot 7's frequency
    QTest::addColumn<double>("heard7");  // what a synthesizer sounds for it
    QTest::addColumn<QString>("warning");
    // Each row sets a wave item, the MIDI program it must map to, and slot 7's frequency. The
    // square row puts that slot low, at 20 Hz, and the triangle row high, at 14000 Hz, and both
    // are still heard exactly.
    QTest::newRow("sine") << 0 << 79 << 777 << 777.0 << "";
    QTest::newRow("square") << 1 << 80 << 20 << 20.0 << "";
    QTest::newRow("triangle") << 2 << 73 << 14000 << 14000.0 << "";
    // A tone of 16000 Hz lies above key 127 even with the bend. The expected pitch is key 127 with
    // the full upward bend of 8191 over a range of 2 semitones: 440·2^((58 + 1.9998)/12) ≈ 14080
    // Hz, as the warning says.
    QTest::newRow("sawtooth, beyond MIDI's reach")
        << 3 << 81 << 16000 << 440 * std::exp2((127 - 69 + 2 * 8191 / 8192.0) / 12)
        << "digit 7's frequency of 16000 Hz is out of MIDI's reach; its notes sound at 14080 Hz";
}

// One note per digit: the slot's frequency by key and bend, as long as the tone; pauses are
// rests and blanks nothing.
void TestExportPass::midiHoldsExactPitchesAndLengths()
{
    QFETCH(int, waveItem);
    QFETCH(int, program);
    QFETCH(int, slot7);
    QFETCH(double, heard7);
    QFETCH(QString, warning);
    settings_.waveItem = waveItem;
    settings_.frequencies[7] = slot7;
    // "41P7 x7p0" gives notes 4, 1, 7, 7, 0 starting at 0, 400, 1200, 1600 and 2400 ms. P and p
    // each add one tone's length of rest, while the space and the x add no time.
    const soundfile::Written file = exported(QStringLiteral("41P7 x7p0"), Format::Midi);
    // The settings are put back before any check, so a failing comparison cannot leave slot 7 or
    // the wave changed for later tests.
    settings_ = ConsoleSettings::builtInDefaults();
    initTestCase();
    QVERIFY(file.ok());
    QCOMPARE(file.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});

    QString error;
    const std::optional<midireader::File> midi = midireader::read(file.bytes, &error);
    QVERIFY2(midi, qPrintable(error));
    QCOMPARE(midi->format, 0);
    QCOMPARE(midi->tracks, 1);
    QCOMPARE(midi->trackName, QStringLiteral("Mary Lee"));
    QCOMPARE(midi->texts.value(0), QStringLiteral("41P7 x7p0 (Pythagorean)"));
    QCOMPARE(midi->texts.value(1), QStringLiteral("Sonarith " SONARITH_VERSION));
    // A tick is a millisecond.
    QCOMPARE(midi->microsecondsPerQuarter * 1.0 / midi->division, 1000.0);

    const QList<int> heardSlots{4, 1, 7, 7, 0};
    const QList<qint64> starts{0, 400, 1200, 1600, 2400};
    QCOMPARE(midi->notes.size(), heardSlots.size());
    for (qsizetype i = 0; i < heardSlots.size(); ++i) {
        const midireader::Note& note = midi->notes[i];
        const midireader::Channel& channel = midi->channels[note.channel];
        QCOMPARE(channel.program, program);
        QCOMPARE(channel.bendRange, 2);
        QVERIFY(note.channel != 9);  // the drums' channel
        QCOMPARE(note.startTick, starts[i]);
        QCOMPARE(note.lengthTicks, 400);
        QVERIFY(note.velocity > 0);
        // Pitch from key and bend: 440·2^((key − 69 + range·bend/8192)/12). It must lie within
        // 0.05 cents of the slot.
        const double hz =
            440 * std::exp2((note.key - 69 + channel.bendRange * note.bend / 8192.0) / 12);
        const double expected =
            heardSlots[i] == 7 ? heard7 : settings_.frequencies[std::size_t(heardSlots[i])];
        QVERIFY2(
            std::abs(soundcheck::cents(hz, expected)) < 0.05,
            qPrintable(
                QStringLiteral("note %1: %2 Hz, expected %3 Hz").arg(i).arg(hz).arg(expected)));
    }
    // Each note has a channel of its own for as long as its release may ring.
    QVERIFY(midi->notes[0].channel != midi->notes[1].channel);
    // Last note's start of 2400 plus its 400 ticks.
    QCOMPARE(midi->endTick, 2800);
}

// fluidsynth, with the General MIDI sound font, plays every slot's own frequency.
void TestExportPass::midiPlaysTheSlotsPitches()
{
    // The square lead's samples are the font's best tuned (within 4 cents of their keys); its
    // ocarina is up to 11 cents off its own.
    settings_.waveItem = 1;
    const soundfile::Written file = exported(QStringLiteral("0P1P2P3P4P5P6P7P8P9"), Format::Midi);
    QVERIFY(file.ok());
    QString error;
    const std::optional<soundcheck::Decoded> sound =
        soundcheck::synthesize(written(file, QStringLiteral("pass.mid")), folder_.path(), &error);
    QVERIFY2(sound, qPrintable(error));
    // fluidsynth renders at 48000 Hz.
    QCOMPARE(sound->rate, 48000);
    for (int slot = 0; slot < 10; ++slot) {
        const double hz = soundcheck::pitchOf(*sound, qsizetype((slot * 0.8 + 0.1) * 48000),
                                              qsizetype(0.25 * 48000));
        const double expected = settings_.frequencies[std::size_t(slot)];
        QVERIFY2(
            std::abs(soundcheck::cents(hz, expected)) <= 10,
            qPrintable(
                QStringLiteral("digit %1: %2 Hz, its slot %3 Hz").arg(slot).arg(hz).arg(expected)));
    }
    settings_.waveItem = 0;
}

// A pause of days is still a file every reader takes: no delta time beyond what the format holds.
void TestExportPass::midiRestLongerThanADeltaTime()
{
    // A tone length of 3e5 s makes the pause 300,000,000 ticks at 1 ms per tick. That is more than
    // MIDI's largest delta time of 268,435,455, so the rest must be split.
    settings_.durationSeconds = 3e5;
    const soundfile::Written file = exported(QStringLiteral("1P1"), Format::Midi);
    settings_.durationSeconds = 0.4;
    QVERIFY(file.ok());
    QString error;
    const std::optional<midireader::File> midi = midireader::read(file.bytes, &error);
    QVERIFY2(midi, qPrintable(error));
    QCOMPARE(midi->notes.size(), 2);
    // The expected ticks show each note lasting 32767 ticks while the rest keeps its full length.
    // The second note starts at 300,032,767 and ends at 300,065,534.
    QCOMPARE(midi->notes[1].startTick, 32767 + qint64(300000000));
    QCOMPARE(midi->endTick, 2 * 32767 + qint64(300000000));
}

void TestExportPass::progressIsToldAndCancelStops()
{
    settings_.durationSeconds = 2;
    const QString digits = QStringLiteral("0123456789");
    QList<double> told;
    const soundfile::Written whole = exported(digits, Format::Ogg, 5, [&](double done) {
        told << done;
        return true;
    });
    QVERIFY(whole.ok());
    // Ten tones of 2 s make 20 s of sound, and a report for each 0.1 s makes 200.
    QCOMPARE(told.size(), 200);  // a report for each tenth of a second of sound
    QVERIFY(std::is_sorted(told.begin(), told.end()));
    QCOMPARE(told.back(), 1.0);

    int reports = 0;
    const soundfile::Written stopped =
        exported(digits, Format::Ogg, 5, [&](double) { return ++reports < 3; });
    settings_.durationSeconds = 0.4;
    QVERIFY(stopped.cancelled);
    QVERIFY(!stopped.ok());
    QVERIFY(stopped.bytes.isEmpty());
    QCOMPARE(reports, 3);
}

void TestExportPass::tooLongIsRefused_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<bool>("refused");
    QTest::newRow("WAVE") << Format::Wav << true;
    QTest::newRow("FLAC") << Format::Flac << false;
    QTest::newRow("MP3") << Format::Mp3 << false;
}

// A pass longer than a WAVE file can hold (a pause of nine hours) is refused as WAVE only: the
// other formats have no such limit, and are made until cancelled.
void TestExportPass::tooLongIsRefused()
{
    QFETCH(Format, format);
    QFETCH(bool, refused);
    // Nine hours at 96000 Hz in 16-bit samples is about 6.2 GB even for one channel, beyond the
    // 32-bit sizes of a WAVE header.
    settings_.durationSeconds = 9 * 3600;
    int reports = 0;
    const soundfile::Written file =
        exported(QStringLiteral("P"), format, 5, [&](double) { return ++reports < 3; });
    settings_.durationSeconds = 0.4;
    QVERIFY(file.bytes.isEmpty());
    if (refused) {
        QCOMPARE(file.error, QStringLiteral("the sound would be longer than a WAVE file can hold"));
        // WAVE refuses before making any sound, so no progress is reported.
        QCOMPARE(reports, 0);
    } else {
        QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
        QVERIFY(file.cancelled);
        // The other formats run until the third report cancels them, which leaves no error but
        // sets cancelled.
        QCOMPARE(reports, 3);
    }
}

void TestExportPass::fileIsReplacedWholeOrNotAtAll_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<Format>("format");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("error");  // empty: written
    QTest::newRow("FLAC, written") << "4197" << Format::Flac << false << "";
    QTest::newRow("WAVE, written") << "4P1" << Format::Wav << false << "";
    QTest::newRow("MIDI, written") << "41" << Format::Midi << false << "";
    QTest::newRow("cancelled") << "4197" << Format::Ogg << true << "";
    // " abc " holds neither a digit nor a pause, so there is nothing to write.
    QTest::newRow("nothing to export") << " abc " << Format::Flac << false
                                       << "there is nothing to export: the digit string holds no "
                                          "digit and no pause";
    QTest::newRow("a named pipe") << "4197" << Format::Wav << false
                                  << "it is not a regular file (a device or a pipe)";
}

// The file at the path is replaced by the whole new file, keeping its permissions, or not at
// all; a named pipe there stays a pipe.
void TestExportPass::fileIsReplacedWholeOrNotAtAll()
{
    QFETCH(QString, digits);
    QFETCH(Format, format);
    QFETCH(bool, cancel);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pass.") + soundfile::suffixOf(format));
    // The pipe row is recognised by its expected error text.
    const bool pipe = error.contains(u"pipe");
    const QFileDevice::Permissions kept =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    if (pipe) {
        // A FIFO takes the place of the earlier file, and the export must refuse it and leave it a
        // pipe.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier sound");
        earlier.close();
        // Owner read and write plus group read, which the replacement must keep.
        QVERIFY(earlier.setPermissions(kept));
    }

    exportpass::Request request;
    request.format = format;
    // Returning !cancel stops the cancelled row at its first report and lets every other row run
    // whole.
    request.progress = [cancel](double) { return !cancel; };
    const soundfile::Written written = exportpass::exportPassTo(path, digits, settings_, request);
    QCOMPARE(written.error, error);
    QCOMPARE(written.cancelled, cancel);
    // exportPassTo writes to the path and hands back no bytes, whatever the outcome.
    QVERIFY(written.bytes.isEmpty());
    const QFileInfo now(path);
    if (pipe) {
        QVERIFY(now.exists() && !now.isFile());
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (cancel || !error.isEmpty()) {
        QCOMPARE(file.readAll(), QByteArray("the earlier sound"));
    } else {
        request.progress = {};
        // With progress cleared, a fresh exportPass of the same input must equal what was written
        // to the file.
        QCOMPARE(file.readAll(), exportpass::exportPass(digits, settings_, request).bytes);
    }
    // Only the nine permission bits are compared, so other flags QFileInfo reports do not count.
    QCOMPARE(now.permissions() &
                 (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                  QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
             kept);
    // No file of the export's own is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(path).fileName()});
}

QTEST_GUILESS_MAIN(TestExportPass)
#include "tst_exportpass.moc"
