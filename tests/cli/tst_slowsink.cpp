#include "cli/flatsettings.h"
#include "support/sinkrecorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cmath>

// A sink that runs at a high latency, as a recorder that asks for a second of it makes it (and
// as wireless and network sinks run): a pass played there is heard whole, in its time.
class TestSlowSink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passIsHeardWhole();
};

namespace {

const char kSlowSink[] = "sonarith_slow";

QString run(const QString& program, const QStringList& arguments, int* status)
{
    QProcess process;
    process.start(program, arguments);
    *status = process.waitForFinished(10000) ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace

void TestSlowSink::passIsHeardWhole()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no sound server of the tests' own to add a sink to");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString flat = dir.filePath(QStringLiteral("flat.tns"));
    QVERIFY(writeFlatSettings(flat));
    int status = 0;

    const QString module = run(QStringLiteral("pactl"),
                               {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                QStringLiteral("sink_name=%1").arg(QLatin1String(kSlowSink)),
                                QStringLiteral("format=s16le"), QStringLiteral("rate=96000"),
                                QStringLiteral("channels=2")},
                               &status);
    QCOMPARE(status, 0);
    const auto unload = qScopeGuard([&] {
        int ignored = 0;
        run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module}, &ignored);
    });

    // Into a file: a pipe that nobody reads while the pass plays would hold the recorder up.
    const QString recording = dir.filePath(QStringLiteral("heard.raw"));
    QProcess recorder;
    recorder.setStandardOutputFile(recording);
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("--device=%1.monitor").arg(QLatin1String(kSlowSink)),
                    QStringLiteral("--latency-msec=1000"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=96000"), QStringLiteral("--channels=2"),
                    QStringLiteral("--raw")});
    QVERIFY(recorder.waitForStarted());
    QThread::msleep(1000);  // the sink has taken on the recorder's latency

    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SINK"), QLatin1String(kSlowSink));
    cli.setProcessEnvironment(environment);
    QElapsedTimer played;
    played.start();
    cli.start(QStringLiteral(SONARITH_CLI),
              {QStringLiteral("play"), QStringLiteral("--settings"), flat,
               QStringLiteral("--digits"), QStringLiteral("4197")});
    QVERIFY(cli.waitForFinished(30000));
    const qint64 tookMs = played.elapsed();
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(cli.readAllStandardOutput(), QByteArray("4\n1\n9\n7\n"));
    // The recorder gets the sink's sound a second late.
    QThread::msleep(2000);
    recorder.terminate();
    QVERIFY(recorder.waitForFinished(5000));

    QFile recorded(recording);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    const QByteArray raw = recorded.readAll();
    Recording heard;
    const auto* samples = reinterpret_cast<const std::int16_t*>(raw.constData());
    for (qsizetype i = 0; i + 1 < raw.size() / 2; i += 2) {
        heard.left.push_back(samples[i]);
        heard.right.push_back(samples[i + 1]);
    }
    // The sink rewinds what it has rendered as its latency changes, which its monitor does not
    // take back: the recording is judged by its stretches of sound and their pitches, not
    // sample for sample. The pass is one stretch, without a hole, ending on the tones in order,
    // reckoned back from its end. (The sink's change of latency as the stream starts still
    // costs the first tone up to a fifth of a second of its beginning, as it costs any player's
    // first sound there, pacat's included.)
    const QList<std::pair<qsizetype, qsizetype>> spans = heard.soundSpans(Recording::kRate / 200);
    QCOMPARE(spans.size(), 1);
    const auto [first, last] = spans.front();
    QVERIFY2(heard.seconds(last - first + 1) > 1.7,
             qPrintable(QString::number(heard.seconds(last - first + 1))));
    const double pitches[] = {1000, 1500, 2000, 3000};
    for (int tone = 0; tone < 4; ++tone) {
        const qsizetype to = last - (3 - tone) * Recording::kRate / 2 - Recording::kRate / 50;
        const qsizetype from = to - Recording::kRate / 10;
        const double hz = heard.frequency(from, to);
        QVERIFY2(std::abs(hz - pitches[tone]) < 5,
                 qPrintable(QStringLiteral("tone %1: %2 Hz").arg(tone).arg(hz)));
    }
    // Two seconds of sound, and the command ends with it (not many seconds later).
    QVERIFY2(tookMs < 4000, qPrintable(QString::number(tookMs)));
}

QTEST_GUILESS_MAIN(TestSlowSink)
#include "tst_slowsink.moc"
