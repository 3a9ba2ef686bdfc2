// One run of bench/gapless: RUNS times, a player sounds a pass of 0.5 s tones into a pipe sink,
// whose FIFO is recorded and judged sample for sample against `sonarith-cli render` of the
// same pass.
//   gapless_probe CLI SETTINGS DIGITS RUNS FIFO SERVER_LOG [pacat]
// The player is `CLI play --loop` (with --stats where it has it): its first pass, the 500 ms
// between passes and the second pass up to an interrupt (SIGINT) at a random moment of it are
// judged; each digit it prints is set against the moment its tone was heard, and the end of
// the sound against the end of the tone heard at the interrupt. With "pacat" the player is
// `pacat --latency-msec=120` of one rendered pass instead, judged for gaps and underruns only.
// Prints a line a run and a last line:
//   runs N gaps N underruns N worst-lag-ms X worst-stop-ms X faults N
// (underruns: those the sound server logged; worst-stop-ms: how long after the end of the tone
// heard at the interrupt the sound went on; faults: runs measured again for a fault of the
// measurement.) GAPLESS_LAGS set prints every digit's lag.
#include "support/passcomparison.h"
#include "support/sinkrecorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

namespace {

constexpr qsizetype kTone = Recording::kRate / 2;  // frames of a 0.5 s tone
constexpr qsizetype kBetween = Recording::kRate / 2;

struct Run
{
    bool measured = true;
    bool gap = false;
    int underruns = 0;
    double worstLagMs = 0;
    double stopMs = 0;
    QString what;
};

[[noreturn]] void die(const QString& why)
{
    std::fprintf(stderr, "gapless_probe: %s\n", qPrintable(why));
    std::exit(2);
}

QByteArray rendered(const QString& cli, const QString& settings, const QString& digits,
                    const QString& file)
{
    QProcess render;
    render.start(cli, {QStringLiteral("render"), QStringLiteral("--settings"), settings,
                       QStringLiteral("--digits"), digits, QStringLiteral("-o"), file});
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        die(QStringLiteral("render failed: ") +
            QString::fromLocal8Bit(render.readAllStandardError()));
    QFile wave(file);
    if (!wave.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read ") + file);
    return wave.readAll();
}

// Ends the recording a little after the player; false, with the run marked, for a recording
// that is no faithful measurement.
bool finished(SinkRecorder& recorder, Recording* heard, Run* run)
{
    QThread::msleep(200);
    *heard = recorder.stop();
    if (heard->measurementFault.isEmpty())
        return true;
    run->measured = false;
    run->what = heard->measurementFault;
    return false;
}

// pacat of one pass, as raw 16-bit stereo.
Run pacatRun(SinkRecorder& recorder, const ExpectedSound& pass, const QByteArray& raw)
{
    QString error;
    if (!recorder.start(&error))
        die(error);
    QProcess pacat;
    pacat.start(QStringLiteral("pacat"),
                {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                 QStringLiteral("--rate=96000"), QStringLiteral("--channels=2"),
                 QStringLiteral("--latency-msec=120")});
    pacat.waitForStarted();
    pacat.write(raw);
    pacat.closeWriteChannel();
    pacat.waitForFinished(30000);
    Run run;
    Recording heard;
    if (!finished(recorder, &heard, &run))
        return run;
    const PassVerdict verdict = comparePass(heard, pass);
    run.gap = !verdict.ok();
    run.underruns = int(heard.underruns.size());
    run.what = verdict.describe();
    return run;
}

Run playRun(SinkRecorder& recorder, const QStringList& play, const ExpectedSound& twice,
            int digitsPerPass)
{
    QString error;
    if (!recorder.start(&error))
        die(error);
    QProcess cli;
    cli.start(play.front(), play.mid(1));
    if (!cli.waitForStarted())
        die(QStringLiteral("the player did not start"));
    QList<double> printed;
    double interruptAt = 0;
    double interruptedAt = 0;
    while (cli.state() == QProcess::Running || cli.canReadLine()) {
        cli.waitForReadyRead(2);
        const double now = SinkRecorder::clock();
        while (cli.canReadLine()) {
            cli.readLine();
            printed << now;
        }
        if (interruptAt == 0 && !printed.isEmpty()) {
            // Somewhere in the second pass, away from its very end.
            const double intoPass = QRandomGenerator::global()->bounded(1.9) + 0.05;
            interruptAt = printed.front() + 2.5 + intoPass;
        }
        if (interruptedAt == 0 && interruptAt > 0 && now >= interruptAt) {
            ::kill(pid_t(cli.processId()), SIGINT);
            interruptedAt = SinkRecorder::clock();
        }
        if (now - (printed.isEmpty() ? now : printed.front()) > 10)
            cli.kill();
    }
    Run run;
    Recording heard;
    if (!finished(recorder, &heard, &run))
        return run;
    const PassVerdict verdict = comparePass(heard, twice);
    run.gap = !verdict.faithful();
    run.underruns = int(heard.underruns.size());
    run.what = verdict.describe();
    if (verdict.start < 0)
        return run;
    // Digit k of the first pass and of the second.
    for (qsizetype k = 0; k < printed.size(); ++k) {
        const qsizetype frame =
            k < digitsPerPass ? k * kTone
                              : digitsPerPass * kTone + kBetween + (k - digitsPerPass) * kTone;
        const double heardAt = heard.heardAt(verdict.recordingFrame(frame));
        run.worstLagMs = std::max(run.worstLagMs, std::abs(printed[k] - heardAt) * 1000);
        if (qEnvironmentVariableIsSet("GAPLESS_LAGS"))
            std::printf("  digit %lld: %+.1f ms\n", qlonglong(k), (printed[k] - heardAt) * 1000);
    }
    // The tone heard at the interrupt, in the second pass, and when it ended.
    const qsizetype second = digitsPerPass * kTone + kBetween;
    const auto interruptFrame =
        qsizetype((interruptedAt - heard.origin) * Recording::kRate) - verdict.start;
    const qsizetype tone =
        std::clamp<qsizetype>((interruptFrame - second) / kTone, 0, digitsPerPass - 1);
    const qsizetype toneEnd = second + (tone + 1) * kTone;
    run.stopMs = double(verdict.heardFrames - toneEnd) * 1000 / Recording::kRate;
    if (!verdict.silencedAfter && !verdict.whole())
        run.stopMs = std::max(run.stopMs, 1000.0);  // sound went on after what was heard
    return run;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 7)
        die(QStringLiteral(
            "usage: gapless_probe CLI SETTINGS DIGITS RUNS FIFO SERVER_LOG [pacat]"));
    const QString cli = arguments[1];
    const QString settings = arguments[2];
    const QString digits = arguments[3];
    const int runs = arguments[4].toInt();
    const bool pacat = arguments.value(7) == QStringLiteral("pacat");
    QTemporaryDir folder;
    const QByteArray wave =
        rendered(cli, settings, digits, folder.filePath(QStringLiteral("pass.wav")));
    QString error;
    const std::optional<ExpectedSound> pass = ExpectedSound::fromWave(wave, &error);
    if (!pass)
        die(error);
    ExpectedSound twice = *pass;
    ExpectedSound between;
    between.left.assign(std::size_t(kBetween), 0);
    between.right.assign(std::size_t(kBetween), 0);
    twice.append(between);
    twice.append(*pass);
    QByteArray raw;
    for (qsizetype i = 0; i < pass->frames(); ++i) {
        for (const std::int16_t sample : {pass->left[std::size_t(i)], pass->right[std::size_t(i)]})
            raw.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
    }

    QProcess help;
    help.start(cli, {QStringLiteral("play"), QStringLiteral("--help")});
    help.waitForFinished();
    QStringList play{cli,
                     QStringLiteral("play"),
                     QStringLiteral("--loop"),
                     QStringLiteral("--settings"),
                     settings,
                     QStringLiteral("--digits"),
                     digits};
    if (help.readAllStandardOutput().contains("--stats"))
        play << QStringLiteral("--stats");

    SinkRecorder recorder(arguments[5], arguments[6]);
    int gaps = 0;
    int underruns = 0;
    int faults = 0;
    double worstLag = 0;
    double worstStop = -1e9;
    for (int k = 0; k < runs; ++k) {
        Run run;
        for (int attempt = 0; attempt < 3; ++attempt) {
            run = pacat ? pacatRun(recorder, *pass, raw)
                        : playRun(recorder, play, twice, int(digits.size()));
            if (run.measured)
                break;
            ++faults;
            std::printf("run %d: measurement fault (%s), measured again\n", k + 1,
                        qPrintable(run.what));
        }
        gaps += run.gap ? 1 : 0;
        underruns += run.underruns;
        worstLag = std::max(worstLag, run.worstLagMs);
        worstStop = std::max(worstStop, run.stopMs);
        if (pacat)
            std::printf("run %d: %s, underruns %d\n", k + 1, run.gap ? "GAP" : "whole",
                        run.underruns);
        else
            std::printf("run %d: %s, underruns %d, lag %.1f ms, stop %.1f ms\n", k + 1,
                        run.gap ? "GAP" : "whole", run.underruns, run.worstLagMs, run.stopMs);
        if (run.gap || run.stopMs < -1 || run.stopMs > 50)
            std::printf("  %s\n", qPrintable(run.what));
        std::fflush(stdout);
    }
    if (pacat)
        std::printf("runs %d gaps %d underruns %d faults %d\n", runs, gaps, underruns, faults);
    else
        std::printf("runs %d gaps %d underruns %d worst-lag-ms %.1f worst-stop-ms %.1f faults %d\n",
                    runs, gaps, underruns, worstLag, worstStop, faults);
    return 0;
}
