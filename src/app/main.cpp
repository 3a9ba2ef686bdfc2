/*
 * Starts the program. Without a display it refuses to start, unless help or the version is asked
 * for, in which case it runs offscreen. It then parses the command line and either saves pictures
 * of the windows into a folder or shows the console and runs the event loop. Sound is drained
 * before the exit status is returned.
 */
#include "app/program.h"
#include "console/ui/toneform.h"
#include "tonegen/soundoutput.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

namespace {

// Without a display the window system cannot start; say so rather than abort.
bool displayAvailable()
{
    // A set QT_QPA_PLATFORM counts as a display too, so a chosen platform such as offscreen lets
    // the program start without DISPLAY.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// --help and --version need no window.
bool asksForHelpOrVersion(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "--help-all" ||
            argument == "--version" || argument == "-v")
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Exit status 1 means no display; 3 means the screenshots failed.
    if (!displayAvailable() && !asksForHelpOrVersion(argc, argv)) {
        std::fputs("sonarith: no display found (DISPLAY and WAYLAND_DISPLAY are not set); start it "
                   "in a desktop session, or under xvfb-run\n",
                   stderr);
        return 1;
    }

    if (!displayAvailable())
        qputenv("QT_QPA_PLATFORM", "offscreen");  // only to print the help or the version
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonarith"));
    QApplication::setApplicationVersion(QStringLiteral(SONARITH_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Turns text into sound by numerology."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption screenshots(
        QStringLiteral("screenshots"),
        QStringLiteral("Save a picture of every window into <folder> and exit."),
        QStringLiteral("folder"));
    parser.addOption(screenshots);
    // For --help or --version, process() prints and exits here, before any window is built.
    parser.process(app);

    Program program;
    if (parser.isSet(screenshots)) {
        QString error;
        // On failure the pictures saved so far stay in the folder.
        if (!program.saveScreenshots(parser.value(screenshots), &error)) {
            std::fprintf(stderr, "sonarith: %s\n", qPrintable(error));
            return 3;
        }
        return 0;
    }

    program.ToneFrm().show();
    const int status = QApplication::exec();
    // A tone that sounds as the last window closes is heard out, never cut short.
    SoundOutput::instance().drain();
    return status;
}
