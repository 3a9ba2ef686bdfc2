/*
 * Runs the command-line programs ffprobe, ffmpeg and fluidsynth through run(), which hands back
 * their standard output or puts their error output into error. decode() asks ffprobe for the first
 * audio stream's rate, then has ffmpeg give that stream's first channel as raw floats.
 * synthesize() renders a MIDI file to a wave file in the work folder and decodes that file the
 * same way. pitchOf() works only on decoded samples: a normalised self-difference picks the
 * period, and powerAt() then finds the spectral peak near it.
 */
#include "support/soundcheck.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <numbers>

namespace soundcheck {

namespace {

// Collects standard output in 100 ms waits until the program ends, however long that takes, then
// reads what is left. It returns none on a failed start, a crash or a non-zero exit code. error is
// written unchecked in those cases, so it must not be null.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        *error = program + QStringLiteral(" did not start");
        return std::nullopt;
    }
    // With its input closed, a program that reads standard input sees its end instead of waiting
    // for more.
    process.closeWriteChannel();
    QByteArray out;
    while (!process.waitForFinished(100))
        out += process.readAllStandardOutput();
    out += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error =
            program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError());
        return std::nullopt;
    }
    return out;
}

// ffprobe prints the first audio stream's sample rate as a bare number. Failure, or output that is
// not a number, gives 0; in the second case error is left as it was.
int rateOf(const QString& path, QString* error)
{
    const std::optional<QByteArray> rate =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
             QStringLiteral("a:0"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=sample_rate"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
             path},
            error);
    return rate ? rate->trimmed().toInt() : 0;
}

// The power of the sound's stretch at one frequency, under a Hann window.
double powerAt(const float* x, qsizetype count, int rate, double hz)
{
    double re = 0;
    double im = 0;
    const double step = 2 * std::numbers::pi * hz / rate;
    for (qsizetype i = 0; i < count; ++i) {
        const double window =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(count));
        re += window * x[i] * std::cos(step * double(i));
        im -= window * x[i] * std::sin(step * double(i));
    }
    return re * re + im * im;
}

}  // namespace

std::optional<Decoded> decode(const QString& path, QString* error)
{
    Decoded sound;
    sound.rate = rateOf(path, error);
    if (sound.rate <= 0)
        return std::nullopt;
    const std::optional<QByteArray> raw =
        run(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
             QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-af"),
             QStringLiteral("pan=mono|c0=c0"), QStringLiteral("-f"), QStringLiteral("f32le"),
             QStringLiteral("-")},
            error);
    if (!raw)
        return std::nullopt;
    // A partial float at the end is dropped.
    sound.samples.resize(std::size_t(raw->size()) / sizeof(float));
    std::memcpy(sound.samples.data(), raw->constData(), sound.samples.size() * sizeof(float));
    return sound;
}

// Gives every channel, interleaved, at the file's own rate.
std::optional<QByteArray> decode16(const QString& path, QString* error)
{
    return run(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")},
               error);
}

// Failure gives a one-line list holding the error. For example, the line "TAG:artist=Foo" becomes
// "ARTIST=Foo", and lines without TAG: are skipped.
QStringList tags(const QString& path)
{
    QString error;
    const std::optional<QByteArray> listed =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format_tags:stream_tags"), QStringLiteral("-of"),
             QStringLiteral("default=noprint_wrappers=1"), path},
            &error);
    QStringList lines;
    if (!listed)
        return {error};
    static const QRegularExpression tag(QStringLiteral("^TAG:([^=]+)=(.*)$"));
    for (const QString& line : QString::fromUtf8(*listed).split(u'\n')) {
        const QRegularExpressionMatch match = tag.match(line);
        if (match.hasMatch())
            lines << match.captured(1).toUpper() + u'=' + match.captured(2);
    }
    return lines;
}

std::optional<Decoded> synthesize(const QString& midiPath, const QString& workFolder,
                                  QString* error)
{
    const QString wave = workFolder + QStringLiteral("/fluidsynth.wav");
    // Runs with no MIDI input, no shell and quiet output. Reverb and chorus are off, and the
    // render goes at 48,000 Hz into the wave file.
    if (!run(QStringLiteral("fluidsynth"),
             {QStringLiteral("-n"), QStringLiteral("-i"), QStringLiteral("-q"),
              QStringLiteral("-R"), QStringLiteral("0"), QStringLiteral("-C"), QStringLiteral("0"),
              QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-F"), wave,
              QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2"), midiPath},
             error))
        return std::nullopt;
    return decode(wave, error);
}

// At 48,000 Hz the lags run from 9 to 800, so count must exceed 800 samples. span keeps x[i + lag]
// inside the stretch. A stretch out of range gives 0.
double pitchOf(const Decoded& sound, qsizetype from, qsizetype count)
{
    const float* x = sound.samples.data() + from;
    const int minLag = sound.rate / 5000;
    const int maxLag = sound.rate / 60;
    const qsizetype span = count - maxLag;
    if (from < 0 || span <= 0 || from + count > qsizetype(sound.samples.size()))
        return 0;
    // The cumulative mean normalised difference; the first dip under 0.15 is the period, which
    // a sound rich in overtones does not mistake for one of its overtones'.
    std::vector<double> d(std::size_t(maxLag) + 1, 1.0);
    double sum = 0;
    for (int lag = 1; lag <= maxLag; ++lag) {
        double difference = 0;
        for (qsizetype i = 0; i < span; ++i) {
            const double delta = double(x[i]) - double(x[i + lag]);
            difference += delta * delta;
        }
        sum += difference;
        d[std::size_t(lag)] = sum > 0 ? difference * lag / sum : 1.0;
    }
    int period = 0;
    // After the first lag under 0.15, it slides down to the local minimum. Setting period stops
    // the outer loop.
    for (int lag = minLag; lag <= maxLag && !period; ++lag) {
        if (d[std::size_t(lag)] < 0.15) {
            while (lag < maxLag && d[std::size_t(lag) + 1] < d[std::size_t(lag)])
                ++lag;
            period = lag;
        }
    }
    // With no dip under 0.15, it falls back to the lowest value of the whole lag range.
    if (!period) {
        period = minLag;
        for (int lag = minLag; lag <= maxLag; ++lag) {
            if (d[std::size_t(lag)] < d[std::size_t(period)])
                period = lag;
        }
    }
    // The spectrum's peak near that period's frequency: the highest of a fine grid, then within
    // a step of it by golden section.
    const double first = sound.rate / (period + 1.0) * 0.99;
    const double last = sound.rate / (period - 1.0) * 1.01;
    const double step = (last - first) / 200;
    double best = first;
    double bestPower = -1;
    for (int k = 0; k <= 200; ++k) {
        const double power = powerAt(x, count, sound.rate, first + k * step);
        if (power > bestPower) {
            bestPower = power;
            best = first + k * step;
        }
    }
    // Assumes a single peak within one step of the grid's best. Each round keeps one of the two
    // inner powers and computes only one new one, until the bracket is narrower than 0.001 Hz.
    double low = best - step;
    double high = best + step;
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double a = high - golden * (high - low);
    double b = low + golden * (high - low);
    double pa = powerAt(x, count, sound.rate, a);
    double pb = powerAt(x, count, sound.rate, b);
    while (high - low > 0.001) {
        if (pa > pb) {
            high = b;
            b = a;
            pb = pa;
            a = high - golden * (high - low);
            pa = powerAt(x, count, sound.rate, a);
        } else {
            low = a;
            a = b;
            pa = pb;
            b = low + golden * (high - low);
            pb = powerAt(x, count, sound.rate, b);
        }
    }
    return (low + high) / 2;
}

// Positive when hz is above reference; 880 Hz against 440 Hz gives 1200.
double cents(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

}  // namespace soundcheck
