// A long pass of 30-second tones exported to a file: how long it took, the longest wait between
// two progress reports (a Cancel takes effect at the next report, so this bounds how long a
// Cancel waits), how soon a Cancel made halfway ended the export, and the process's peak
// resident memory. Usage: export_progress_probe [FORMAT [MINUTES]] (default: ogg 30).
#include "console/exportpass.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char* argv[])
{
    const std::optional<soundfile::Format> format =
        soundfile::formatOfSuffix(QString::fromLocal8Bit(argc > 1 ? argv[1] : "ogg"));
    const int minutes = argc > 2 ? std::max(QByteArray(argv[2]).toInt(), 1) : 30;
    if (!format) {
        std::fprintf(stderr, "usage: export_progress_probe [wav|flac|ogg|opus|mp3 [MINUTES]]\n");
        return 2;
    }
    ConsoleSettings settings = ConsoleSettings::builtInDefaults();
    settings.durationSeconds = 30;
    const QString digits(minutes * 2, u'7');
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.") + soundfile::suffixOf(*format));

    exportpass::Request request;
    request.format = *format;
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
    const soundfile::Written written = exportpass::exportPassTo(path, digits, settings, request);
    const qint64 total = clock.elapsed();
    longest = std::max(longest, total - last);
    if (!written.ok()) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(written.error));
        return 1;
    }

    // The same export cancelled halfway: from the Cancel to the end of the export.
    qint64 cancelledAt = -1;
    request.progress = [&](double done) {
        if (done < 0.5)
            return true;
        if (cancelledAt < 0)
            cancelledAt = clock.elapsed();
        return false;
    };
    clock.restart();
    exportpass::exportPassTo(path, digits, settings, request);
    const qint64 cancelMs = clock.elapsed() - cancelledAt;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d-minute %s export: %.1f s, %d progress reports, longest wait %lld ms, "
                "cancel took %lld ms, peak resident memory %.0f MB, file %.0f MB\n",
                minutes, qPrintable(soundfile::nameOf(*format)), double(total) / 1000, reports,
                static_cast<long long>(longest), static_cast<long long>(cancelMs),
                double(usage.ru_maxrss) / 1024, double(QFileInfo(path).size()) / 1e6);
    return 0;
}
