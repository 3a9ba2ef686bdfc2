// A 30-minute pass (60 digits of 30 seconds) exported as Ogg Vorbis, the slowest format to
// encode: how long the export took and the longest wait between two progress reports, the
// start and the end counted as reports.
#include "console/exportpass.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

int main()
{
    ConsoleSettings settings = ConsoleSettings::builtInDefaults();
    settings.durationSeconds = 30;
    exportpass::Request request;
    request.format = soundfile::Format::Ogg;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int reports = 0;
    request.progress = [&](double) {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++reports;
        return true;
    };
    clock.start();
    const soundfile::Written written = exportpass::exportPass(QString(60, u'7'), settings, request);
    const qint64 total = clock.elapsed();
    longest = std::max(longest, total - last);
    if (!written.ok()) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(written.error));
        return 1;
    }
    std::printf("30-minute Ogg Vorbis export: %.1f s, %d progress reports, longest wait %lld ms\n",
                double(total) / 1000, reports, static_cast<long long>(longest));
    return 0;
}
