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
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

// What `sonarith-cli play` counts as underruns is what is heard as holes. On a sink that runs at
// a high latency, as a recorder that asks for a second of it makes it (and as wireless and
// network sinks run), a pass is heard whole, in its time, and no underrun is counted, under
// PulseAudio and under PipeWire's PulseAudio server alike; a player held up for longer than its
// queue lasts is heard with a hole, and counted.
class TestUnderruns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void slowSinkHearsThePassWhole_data();
    void slowSinkHearsThePassWhole();
    void aStarvedStreamIsCounted();

private:
    // Each case's folder, and in it settings of four steady tones of clearly different pitches.
    std::unique_ptr<QTemporaryDir> dir_;
    QString flat_;
};

namespace {

const char kSlowSink[] = "sonarith_slow";

// Runs a program to its end in environment; its standard output, trimmed.
QString run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment, int* status)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    *status = process.waitForFinished(10000) ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A PipeWire server of the test's own with its PulseAudio server and session manager, in a
// runtime folder of its own, on a session bus of its own; stopped with all it started.
class PipeWire
{
public:
    bool start(QString* error)
    {
        if (!runtime_.isValid()) {
            *error = QStringLiteral("no folder for PipeWire's runtime");
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        for (const char* name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QLatin1String(name));
        server_.setProcessEnvironment(environment);
        server_.setChildProcessModifier([] { ::setpgid(0, 0); });
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start(
            QStringLiteral("dbus-run-session"),
            {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("pipewire & sleep 0.3; wireplumber & pipewire-pulse & wait")});
        if (!server_.waitForStarted()) {
            *error = QStringLiteral("dbus-run-session could not be started");
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        int status = -1;
        while (waited.elapsed() < 10000) {
            run(QStringLiteral("pactl"), {QStringLiteral("info")}, clientEnvironment(), &status);
            if (status == 0)
                return true;
            QThread::msleep(100);
        }
        *error = QStringLiteral("PipeWire's PulseAudio server did not answer within 10 s");
        return false;
    }

    ~PipeWire()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        ::kill(-pid_t(server_.processId()), SIGTERM);
        if (!server_.waitForFinished(5000)) {
            ::kill(-pid_t(server_.processId()), SIGKILL);
            server_.waitForFinished();
        }
    }

    // Waits until a stream played into sink is taken up and drained: the session manager,
    // which links each new stream to its sink, starts after the server answers.
    bool linksStreamsTo(const QString& sink, QString* error) const
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            QProcess player;
            player.setProcessEnvironment(clientEnvironment());
            player.start(QStringLiteral("pacat"),
                         {QStringLiteral("--device=%1").arg(sink), QStringLiteral("--raw"),
                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=96000"),
                          QStringLiteral("--channels=2")});
            if (!player.waitForStarted()) {
                *error = QStringLiteral("pacat could not be started");
                return false;
            }
            player.write(QByteArray(96000 / 10 * 4, '\0'));
            player.closeWriteChannel();
            if (player.waitForFinished(3000) && player.exitCode() == 0)
                return true;
            player.kill();
            player.waitForFinished();
        }
        *error = QStringLiteral("PipeWire did not play a stream into %1 within 15 s").arg(sink);
        return false;
    }

    // What a client of its PulseAudio server runs with.
    QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("PULSE_RUNTIME_PATH"));
        environment.insert(QStringLiteral("PULSE_SERVER"),
                           QStringLiteral("unix:%1/pulse/native").arg(runtime_.path()));
        return environment;
    }

private:
    QTemporaryDir runtime_;
    QProcess server_;
};

}  // namespace

void TestUnderruns::init()
{
    if (SinkRecorder::sink().isEmpty())
        QSKIP("no sound server of the tests' own to play into");
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    flat_ = dir_->filePath(QStringLiteral("flat.tns"));
    QVERIFY(writeFlatSettings(flat_));
}

void TestUnderruns::slowSinkHearsThePassWhole_data()
{
    QTest::addColumn<bool>("pipeWire");
    QTest::newRow("PulseAudio") << false;
    QTest::newRow("PipeWire's PulseAudio server") << true;
}

void TestUnderruns::slowSinkHearsThePassWhole()
{
    QFETCH(bool, pipeWire);
    const QTemporaryDir& dir = *dir_;
    const QString& flat = flat_;
    int status = 0;
    PipeWire pipeWireServer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (pipeWire) {
        QString error;
        QVERIFY2(pipeWireServer.start(&error), qPrintable(error));
        environment = pipeWireServer.clientEnvironment();
    }

    const QString module = run(QStringLiteral("pactl"),
                               {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                QStringLiteral("sink_name=%1").arg(QLatin1String(kSlowSink)),
                                QStringLiteral("format=s16le"), QStringLiteral("rate=96000"),
                                QStringLiteral("channels=2")},
                               environment, &status);
    QCOMPARE(status, 0);
    const auto unload = qScopeGuard([&] {
        int ignored = 0;
        run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module}, environment,
            &ignored);
    });
    if (pipeWire) {
        QString error;
        QVERIFY2(pipeWireServer.linksStreamsTo(QLatin1String(kSlowSink), &error),
                 qPrintable(error));
    }

    // Into a file: a pipe that nobody reads while the pass plays would hold the recorder up.
    const QString recording = dir.filePath(QStringLiteral("heard.raw"));
    QProcess recorder;
    recorder.setProcessEnvironment(environment);
    recorder.setStandardOutputFile(recording);
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("--device=%1.monitor").arg(QLatin1String(kSlowSink)),
                    QStringLiteral("--latency-msec=1000"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=96000"), QStringLiteral("--channels=2"),
                    QStringLiteral("--raw")});
    QVERIFY(recorder.waitForStarted());
    QThread::msleep(1000);  // the sink has taken on the recorder's latency

    QProcess cli;
    environment.insert(QStringLiteral("PULSE_SINK"), QLatin1String(kSlowSink));
    cli.setProcessEnvironment(environment);
    QElapsedTimer played;
    played.start();
    cli.start(QStringLiteral(SONARITH_CLI),
              {QStringLiteral("play"), QStringLiteral("--settings"), flat,
               QStringLiteral("--digits"), QStringLiteral("4197"), QStringLiteral("--stats")});
    QVERIFY(cli.waitForFinished(30000));
    const qint64 tookMs = played.elapsed();
    const QByteArray said = cli.readAllStandardError();
    QVERIFY2(cli.exitCode() == 0, said.constData());
    QCOMPARE(cli.readAllStandardOutput(), QByteArray("4\n1\n9\n7\n"));
    QVERIFY2(said.startsWith("passes 1 underruns 0 "), said.constData());
    // The recorder gets the sink's sound a second late.
    QThread::msleep(2000);
    recorder.terminate();
    QVERIFY(recorder.waitForFinished(5000));

    QFile recorded(recording);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    Recording heard;
    heard.setSamples(recorded.readAll());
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

// Stopped for 0.8 s as the second tone of a pass is heard, twice as long as its queue lasts:
// the sink runs dry while the rest of that tone waits to be written.
void TestUnderruns::aStarvedStreamIsCounted()
{
    const QString& flat = flat_;
    QProcess cli;
    cli.start(QStringLiteral(SONARITH_CLI),
              {QStringLiteral("play"), QStringLiteral("--settings"), flat,
               QStringLiteral("--digits"), QStringLiteral("41974197"), QStringLiteral("--stats")});
    QVERIFY(cli.waitForStarted());
    QByteArray printed;
    while (printed.count('\n') < 2 && cli.waitForReadyRead(5000))
        printed += cli.readAllStandardOutput();
    ::kill(pid_t(cli.processId()), SIGSTOP);
    QCOMPARE(printed, QByteArray("4\n1\n"));
    QThread::msleep(800);
    ::kill(pid_t(cli.processId()), SIGCONT);
    QVERIFY(cli.waitForFinished(10000));
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray said = cli.readAllStandardError();
    QVERIFY2(said.startsWith("passes 1 underruns ") && !said.startsWith("passes 1 underruns 0 "),
             said.constData());
}

QTEST_GUILESS_MAIN(TestUnderruns)
#include "tst_underruns.moc"
