#include "support/sinkrecorder.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

bool Recording::heldUpAround(double from, double to, double margin) const
{
    return std::any_of(heldUp.begin(), heldUp.end(), [&](const auto& stretch) {
        return stretch.first <= to + margin && stretch.second >= from - margin;
    });
}

qsizetype Recording::firstSound(int threshold, qsizetype from) const
{
    for (qsizetype i = from; i < frames(); ++i) {
        if (std::abs(int(left[std::size_t(i)])) > threshold)
            return i;
    }
    return -1;
}

qsizetype Recording::lastSound(int threshold) const
{
    for (qsizetype i = frames() - 1; i >= 0; --i) {
        if (std::abs(int(left[std::size_t(i)])) > threshold)
            return i;
    }
    return -1;
}

double Recording::frequency(qsizetype from, qsizetype to) const
{
    qsizetype first = -1;
    qsizetype last = -1;
    qsizetype crossings = 0;
    for (qsizetype i = std::max<qsizetype>(from, 1); i <= to && i < frames(); ++i) {
        if (left[std::size_t(i - 1)] < 0 && left[std::size_t(i)] >= 0) {
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    }
    if (crossings == 0)
        return 0;
    return double(crossings) * kRate / double(last - first);
}

QList<qsizetype> Recording::frequencyChanges(qsizetype from, qsizetype to) const
{
    QList<qsizetype> changes;
    qsizetype previous = -1;
    qsizetype period = 0;
    for (qsizetype i = std::max<qsizetype>(from, 1); i <= to && i < frames(); ++i) {
        if (!(left[std::size_t(i - 1)] < 0 && left[std::size_t(i)] >= 0))
            continue;
        if (previous >= 0) {
            const qsizetype length = i - previous;
            // The change lies within the cycle that ended at the previous crossing.
            if (period > 0 && std::abs(length - period) * 5 > period) {
                changes << previous;
                period = 0;
            } else {
                period = length;
            }
        }
        previous = i;
    }
    return changes;
}

QList<qsizetype> Recording::toneEdges(qsizetype first, qsizetype last) const
{
    QList<qsizetype> edges{first};
    edges << frequencyChanges(first, last) << last;
    return edges;
}

qsizetype Recording::longestQuietRun(qsizetype from, qsizetype to, int threshold) const
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (qsizetype i = from; i <= to && i < frames(); ++i) {
        run = std::abs(int(left[std::size_t(i)])) <= threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

int Recording::peak(const std::vector<std::int16_t>& channel) const
{
    int largest = 0;
    for (const std::int16_t v : channel)
        largest = std::max(largest, std::abs(int(v)));
    return largest;
}

QList<std::pair<qsizetype, qsizetype>> Recording::soundSpans(qsizetype minQuiet,
                                                             int threshold) const
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    qsizetype quiet = 0;
    for (qsizetype i = 0; i < frames(); ++i) {
        if (std::abs(int(left[std::size_t(i)])) <= threshold) {
            ++quiet;
            continue;
        }
        if (spans.isEmpty() || quiet >= minQuiet)
            spans.append({i, i});
        else
            spans.back().second = i;
        quiet = 0;
    }
    return spans;
}

namespace {

constexpr qsizetype kBlockFrames = 1024;  // what the pipe sink writes at a time
constexpr int kFrameBytes = 4;
constexpr double kHeldUp = 0.03;

}  // namespace

// One recording in progress, filled by the reader's thread under the reader's lock.
struct SinkRecorder::Take
{
    bool started = false;  // set by the reader once it has emptied the FIFO
    double startedAt = 0;
    QByteArray data;
    // The first frame of each read arrived no later than clock() then: each read gives one
    // bound on when frame 0 was heard, origin is the tightest.
    double origin = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, qsizetype>> arrivals;  // (clock, frames held then)

    qsizetype frames() const { return data.size() / kFrameBytes; }
    double covered() const { return origin + double(frames()) / Recording::kRate; }
};

// The one reader of a FIFO in this process: keeps it drained from its first use on and hands
// what arrives to the takes in progress.
class SinkRecorder::Reader
{
public:
    explicit Reader(const QString& path) : path_(QFile::encodeName(path)) {}
    ~Reader()
    {
        quit_.store(true);
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }

    static Reader& of(const QString& path)
    {
        static std::mutex registryMutex;
        static std::map<QString, std::unique_ptr<Reader>> registry;
        const std::lock_guard lock(registryMutex);
        std::unique_ptr<Reader>& reader = registry[path];
        if (!reader)
            reader = std::make_unique<Reader>(path);
        return *reader;
    }

    bool open(QString* error)
    {
        const std::lock_guard lock(mutex_);
        if (thread_.joinable())
            return true;
        if (!openFifo(error))
            return false;
        thread_ = std::thread([this] { run(); });
        return true;
    }

    void add(const std::shared_ptr<Take>& take)
    {
        const std::lock_guard lock(mutex_);
        takes_.push_back(take);
    }

    void remove(const std::shared_ptr<Take>& take)
    {
        const std::lock_guard lock(mutex_);
        takes_.erase(std::remove(takes_.begin(), takes_.end(), take), takes_.end());
    }

    // Waits until ready holds for the take, or until the deadline on clock(); whether it holds.
    bool waitFor(const std::function<bool()>& ready, double deadline)
    {
        std::unique_lock lock(mutex_);
        while (!ready()) {
            const double left = deadline - clock();
            if (left <= 0)
                return false;
            arrived_.wait_for(lock, std::chrono::duration<double>(std::min(left, 0.05)));
        }
        return true;
    }

private:
    bool openFifo(QString* error)
    {
        const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            *error = QStringLiteral("cannot open the sink's FIFO %1: %2")
                         .arg(QFile::decodeName(path_), QString::fromLocal8Bit(strerror(errno)))
                         .trimmed();
            return false;
        }
        // Room for seconds of sound, so that a reader held up briefly loses nothing.
        ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
        struct stat status;
        inode_ = ::fstat(fd, &status) == 0 ? status.st_ino : 0;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
        return true;
    }

    // A server that ended cleanly removed its FIFO, and the next one made a new one.
    void reopenIfReplaced()
    {
        struct stat status;
        if (::stat(path_.constData(), &status) != 0 || status.st_ino == inode_)
            return;
        QString error;
        openFifo(&error);
    }

    void run()
    {
        std::vector<char> buffer(1 << 18);
        while (!quit_.load()) {
            pollfd ready{fd_, POLLIN, 0};
            ::poll(&ready, 1, 20);
            bool writerGone = false;
            for (;;) {
                const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
                const double now = clock();
                if (got > 0) {
                    hand(buffer.data(), qsizetype(got), now);
                    continue;
                }
                writerGone = got == 0;
                break;
            }
            // The FIFO is empty now: takes that asked to start begin here.
            {
                const std::lock_guard lock(mutex_);
                for (const auto& take : takes_) {
                    if (!take->started) {
                        take->started = true;
                        take->startedAt = clock();
                    }
                }
            }
            arrived_.notify_all();
            if (writerGone) {
                // No server holds the FIFO (it was stopped or killed): wait for the next one.
                reopenIfReplaced();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

    void hand(const char* bytes, qsizetype size, double now)
    {
        {
            const std::lock_guard lock(mutex_);
            for (const auto& take : takes_) {
                if (!take->started)
                    continue;
                // The sink writes each block as its time to sound begins, and the block sounds
                // on for its length: the first frame of what arrives is heard now.
                const qsizetype before = take->frames();
                take->data.append(bytes, size);
                const qsizetype frames = take->frames();
                take->origin = std::min(take->origin, now - double(before) / Recording::kRate);
                take->arrivals.emplace_back(now, frames);
            }
        }
        arrived_.notify_all();
    }

    const QByteArray path_;
    int fd_ = -1;
    ino_t inode_ = 0;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::shared_ptr<Take>> takes_;
};

QString SinkRecorder::sink()
{
    return qEnvironmentVariable("SONARITH_TEST_SINK");
}

QString SinkRecorder::fifo()
{
    return qEnvironmentVariable("SONARITH_TEST_FIFO");
}

QString SinkRecorder::serverLog()
{
    return qEnvironmentVariable("SONARITH_TEST_SERVER_LOG");
}

double SinkRecorder::clock()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SinkRecorder::SinkRecorder() : SinkRecorder(fifo(), serverLog()) {}

SinkRecorder::SinkRecorder(const QString& fifo, const QString& serverLog)
    : fifo_(fifo), serverLog_(serverLog)
{}

SinkRecorder::~SinkRecorder()
{
    if (reader_ && take_)
        reader_->remove(take_);
}

namespace {

qint64 fileSize(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? qint64(status.st_size) : -1;
}

}  // namespace

bool SinkRecorder::start(QString* error)
{
    if (fifo_.isEmpty()) {
        *error = QStringLiteral("no FIFO of a pipe sink to record (SONARITH_TEST_FIFO)");
        return false;
    }
    reader_ = &Reader::of(fifo_);
    if (!reader_->open(error))
        return false;
    if (take_)
        reader_->remove(take_);
    take_ = std::make_shared<Take>();
    reader_->add(take_);
    // Two blocks written after the FIFO was emptied: whatever the server logged about sound
    // it dropped before (while nobody read) is in its log by now, before this recording.
    const std::shared_ptr<Take> take = take_;
    if (!reader_->waitFor([take] { return take->frames() >= 2 * kBlockFrames; }, clock() + 3)) {
        *error = QStringLiteral("the pipe sink delivers nothing into %1").arg(fifo_);
        reader_->remove(take_);
        take_.reset();
        return false;
    }
    logOffset_ = serverLog_.isEmpty() ? -1 : fileSize(serverLog_);
    return true;
}

Recording SinkRecorder::stop()
{
    Recording recording;
    if (!take_) {
        recording.measurementFault = QStringLiteral("the recording was not started");
        return recording;
    }
    const double stoppedAt = clock();
    const std::shared_ptr<Take> take = take_;
    const bool reached =
        reader_->waitFor([take, stoppedAt] { return take->covered() >= stoppedAt; }, stoppedAt + 1);
    reader_->remove(take_);
    take_.reset();

    QStringList faults;
    if (!reached) {
        faults << QStringLiteral("the sink delivered nothing for the last %1 ms")
                      .arg(qRound((stoppedAt - take->covered()) * 1000));
    } else {
        // The sink writes continuously: the frames held fall short of the time recorded only
        // when some went missing. The bound from the last reads is the tightest one of them.
        const double lastRead = take->arrivals.back().first;
        double endOrigin = std::numeric_limits<double>::infinity();
        for (const auto& [at, frames] : take->arrivals) {
            if (at >= lastRead - 0.2)
                endOrigin = std::min(endOrigin, at - double(frames) / Recording::kRate);
        }
        const double missing = (endOrigin - take->startedAt) * Recording::kRate;
        if (missing > 2 * kBlockFrames)
            faults << QStringLiteral("%1 frames missing from the %2 ms recorded")
                          .arg(qRound64(missing))
                          .arg(qRound((lastRead - take->startedAt) * 1000));
    }

    if (logOffset_ >= 0) {
        QFile log(serverLog_);
        if (log.open(QIODevice::ReadOnly)) {
            recording.serverLogRead = true;
            // A server started again may have begun its log anew.
            log.seek(log.size() >= logOffset_ ? logOffset_ : 0);
            const QList<QByteArray> lines = log.readAll().split('\n');
            for (const QByteArray& line : lines) {
                if (line.contains("Pipe-sink") && line.contains("dropped"))
                    faults << QStringLiteral("the sound server dropped sound: ") +
                                  QString::fromLocal8Bit(line.trimmed());
                // A stream that ran dry: "Implicit underrun of 'Tones'" (or "Actual ...").
                // The server also says "Requesting rewind due to end of underrun" whenever a
                // stream starts, which is no underrun.
                else if (line.contains(" underrun of "))
                    recording.underruns << QString::fromLocal8Bit(line.trimmed());
            }
        }
    }
    if (!recording.serverLogRead) {
        static bool said = false;
        if (!said)
            qInfo("the sound server's log is not available: only missing frames tell that the "
                  "recording lost sound");
        said = true;
    }
    recording.measurementFault = faults.join(QStringLiteral("; "));

    recording.origin = take->origin;
    // The sink hands a block every 10.67 ms: a longer wait for the next one means that this
    // process, and with it every clock reading it took meanwhile, was held up.
    for (std::size_t i = 1; i < take->arrivals.size(); ++i) {
        const double from = take->arrivals[i - 1].first;
        const double to = take->arrivals[i].first;
        if (to - from > kHeldUp)
            recording.heldUp.append({from, to});
    }
    recording.setSamples(take->data);
    return recording;
}

void Recording::setSamples(const QByteArray& raw)
{
    const qsizetype frames = raw.size() / kFrameBytes;
    left.resize(std::size_t(frames));
    right.resize(std::size_t(frames));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw.constData());
    for (qsizetype i = 0; i < frames; ++i) {
        const std::uint8_t* frame = bytes + kFrameBytes * i;
        left[std::size_t(i)] = std::int16_t(std::uint16_t(frame[0] | frame[1] << 8));
        right[std::size_t(i)] = std::int16_t(std::uint16_t(frame[2] | frame[3] << 8));
    }
}

Recording measureSound(SinkRecorder& recorder, const std::function<void()>& play)
{
    Recording heard;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString error;
        if (recorder.start(&error)) {
            play();
            heard = recorder.stop();
        } else {
            heard = Recording();
            heard.measurementFault = error;
        }
        if (heard.measurementFault.isEmpty() || attempt == 1)
            break;
        qWarning("measurement fault: %s, measuring again", qPrintable(heard.measurementFault));
    }
    return heard;
}
