/*
 * Implements the render and play commands, which share their inputs through PassOptions. The
 * settings come from a file or the built-in defaults, adjusted by --method and --space-blank. The
 * digits come either from one TEXT converted by the letter table or from --digits as given. render
 * checks the format and the quality, writes the pass to a file, and prints warnings only after a
 * successful write. play runs the pass through Performer, repeating it with --loop until SIGINT;
 * the interrupt flag stops the sequence and drops queued sound, and at the end it is raised again.
 */
#include "cli/cliutil.h"
#include "cli/commands.h"
#include "console/exportpass.h"
#include "console/render.h"
#include "console/sequence.h"
#include "console/slotsound.h"
#include "console/tonesettings.h"
#include "fileio/files.h"
#include "numerology/letters.h"
#include "soundfile/soundformat.h"
#include "tonegen/soundoutput.h"
#include "tonegen/tonegen.h"

#include <QFileInfo>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <variant>

namespace cli {

namespace {

// What a command plays: the final settings and the digit string after conversion.
struct Pass
{
    ConsoleSettings settings;
    QString digits;
};

// The options that render and play share. addTo must be called before parsing, and read after it.
struct PassOptions
{
    QCommandLineOption settings{
        QStringLiteral("settings"),
        QStringLiteral("Tone settings file (default: the built-in start-up settings)."),
        QStringLiteral("FILE.tns")};
    QCommandLineOption method{QStringLiteral("method"),
                              QStringLiteral("Letter table: pythagorean or chaldean."),
                              QStringLiteral("method")};
    QCommandLineOption spaceBlank{
        QStringLiteral("space-blank"),
        QStringLiteral("A blank gives a blank (no tone) instead of digit 0.")};
    QCommandLineOption digits{QStringLiteral("digits"),
                              QStringLiteral("The digit string itself; may hold P/p pauses."),
                              QStringLiteral("STRING")};

    void addTo(QCommandLineParser& parser) const
    {
        parser.addOptions({settings, method, spaceBlank, digits});
        parser.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("The text to play."),
                                     QStringLiteral("[TEXT]"));
    }

    // The settings and the digit string to play; an exit status when the inputs are refused.
    std::variant<Pass, int> read(const QCommandLineParser& parser, const QString& command) const
    {
        const auto bad = [&](const QString& what) {
            return fail(BadInput, command + QStringLiteral(": ") + what);
        };
        // The built-in settings are the base. A settings file replaces them whole, and --method
        // and --space-blank then change them, whatever their order on the command line.
        Pass pass{ConsoleSettings::builtInDefaults(), {}};
        if (parser.isSet(settings)) {
            const QString path = parser.value(settings);
            QString error;
            const std::optional<QByteArray> bytes = fileio::readFile(path, &error);
            if (!bytes)
                return bad(QStringLiteral("cannot read %1: %2").arg(path, error));
            const std::optional<ConsoleSettings> read =
                tonesettings::settingsOf(tonesettings::readLines(*bytes), &error);
            if (!read)
                return bad(QStringLiteral("%1: %2").arg(path, error));
            pass.settings = *read;
        }
        if (parser.isSet(method)) {
            const std::optional<int> flag = methodNamed(parser.value(method));
            if (!flag)
                return bad(QStringLiteral("unknown method '%1' (pythagorean or chaldean)")
                               .arg(parser.value(method)));
            pass.settings.method = *flag;
        }
        if (parser.isSet(spaceBlank))
            pass.settings.spaceAsZero = false;

        const QStringList texts = parser.positionalArguments();
        // Exactly one source is allowed. The check fails when both or neither are given, or when
        // more than one TEXT is. Example: 'play hello --digits 123' has digits set and a TEXT, so
        // both sides are true and it is refused.
        if (parser.isSet(digits) == !texts.isEmpty() || texts.size() > 1)
            return bad(QStringLiteral("give either one TEXT or --digits STRING"));
        // The conversion uses the method and the blank handling settled above.
        pass.digits = parser.isSet(digits)
                          ? parser.value(digits)
                          : numerology::TextToDigits(texts.front(), pass.settings.method,
                                                     pass.settings.spaceAsZero);
        return pass;
    }
};

// An interrupt (Ctrl+C) is the console's Stop: the tone heard goes on to its end, nothing
// after it sounds, and the command ends, as interrupted.
std::atomic<bool> interrupted{false};

// Only sets the flag. The play loop, Performer and the between-sounds hook read it.
void interrupt(int)
{
    interrupted.store(true);
}

// Plays a pass through the sound output, as the console does, printing each digit as it
// starts.
class Performer final : public sequence::Player
{
public:
    // One generator per slot 0 to 9, each set up from the settings, with its envelope prepared
    // before any pass.
    explicit Performer(const ConsoleSettings& settings)
        : pauseMs_(slotsound::milliseconds(settings.durationSeconds))
    {
        for (std::size_t i = 0; i < generators_.size(); ++i) {
            generators_[i] = std::make_unique<TToneGen>();
            slotsound::setUpSlot(*generators_[i], int(i), settings);
            generators_[i]->PrepareADSR();
        }
    }

    void show(qsizetype) override {}
    // The digit is printed as its tone is heard, not when the tone is handed over.
    void playSlot(int slot) override
    {
        // The print is handed to the output, to run when the tone is heard. If takeHeardAction
        // still hands it back after PlayADSR, the digit is printed at once.
        const auto print = [slot] {
            std::printf("%d\n", slot);
            std::fflush(stdout);
        };
        SoundOutput::instance().setHeardAction(print);
        generators_[std::size_t(slot)]->PlayADSR();
        if (SoundOutput::instance().takeHeardAction())
            print();
    }
    // A pause is silence on the output, lasting one tone's duration.
    void pause() override { SoundOutput::instance().playSilence(pauseMs_); }
    bool stopRequested() override { return interrupted.load(); }

private:
    int pauseMs_;
    std::array<std::unique_ptr<TToneGen>, 10> generators_;
};

}  // namespace

// Picks the format from --format, or else from the file's extension, checks the quality, reads the
// pass and writes the file. Refused inputs give BadInput, and a file that cannot be written gives
// IoFailure.
int runRender(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the sound of one pass of the console's sequencer as a sound file: WAVE, FLAC, "
        "Ogg Vorbis, Opus or MP3 (Opus and MP3 resampled from 96,000 to 48,000 frames a "
        "second), or a Standard MIDI File with one note per digit."));
    const PassOptions inputs;
    inputs.addTo(parser);
    const QCommandLineOption output(
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("The file to write; its extension (.wav .flac .ogg .opus .mp3 .mid) "
                       "chooses the format."),
        QStringLiteral("FILE"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("The format, whatever the extension: wav, flac, ogg, opus, mp3 or mid."),
        QStringLiteral("format"));
    const QCommandLineOption quality(
        QStringLiteral("quality"),
        QStringLiteral("The lossy formats' quality, 0 (smallest) to 10 (best); default %1.")
            .arg(soundfile::kDefaultQuality),
        QStringLiteral("0..10"));
    parser.addOptions({output, format, quality});
    if (const auto done = parseCommand(parser, arguments))
        return *done;
    if (!parser.isSet(output))
        return fail(BadInput, QStringLiteral("render: no output file given (-o FILE.wav)"));
    const QString path = parser.value(output);
    const QString formatName =
        parser.isSet(format) ? parser.value(format) : QFileInfo(path).suffix();
    const std::optional<soundfile::Format> chosen = soundfile::formatOfSuffix(formatName);
    if (!chosen) {
        return fail(BadInput,
                    parser.isSet(format)
                        ? QStringLiteral("render: unknown format '%1' (wav, flac, ogg, opus, "
                                         "mp3 or mid)")
                              .arg(formatName)
                        : QStringLiteral("render: cannot tell the format of %1 from its "
                                         "extension (.wav .flac .ogg .opus .mp3 .mid); give "
                                         "--format")
                              .arg(path));
    }
    exportpass::Request request;
    request.format = *chosen;
    if (parser.isSet(quality)) {
        bool whole = false;
        request.quality = parser.value(quality).toInt(&whole);
        // A value that is not a whole number is refused by toInt. A number such as 11 parses but
        // is out of range. Both give BadInput.
        if (!whole || request.quality < 0 || request.quality > 10)
            return fail(BadInput, QStringLiteral("render: the quality must be a whole number "
                                                 "from 0 to 10, not '%1'")
                                      .arg(parser.value(quality)));
    }
    const std::variant<Pass, int> pass = inputs.read(parser, QStringLiteral("render"));
    if (const int* status = std::get_if<int>(&pass))
        return *status;
    const Pass& ready = std::get<Pass>(pass);
    const QStringList texts = parser.positionalArguments();
    // The tags name the TEXT when one was given, and otherwise the digits themselves.
    request.tags = exportpass::tagsOf(texts.isEmpty() ? ready.digits : texts.front(), ready.digits,
                                      ready.settings.method);
    // What the user may not have meant, said once the file is there.
    QStringList notes;
    const std::optional<soundfile::Format> named =
        soundfile::formatOfSuffix(QFileInfo(path).suffix());
    if (parser.isSet(format) && named && *named != *chosen)
        notes << QStringLiteral("writing %1 into %2, whose extension says %3")
                     .arg(soundfile::nameOf(*chosen), path, soundfile::nameOf(*named));
    const bool lossy = *chosen == soundfile::Format::Ogg || *chosen == soundfile::Format::Opus ||
                       *chosen == soundfile::Format::Mp3;
    if (parser.isSet(quality) && !lossy)
        notes << QStringLiteral("--quality has no effect on %1, which is not compressed with loss")
                     .arg(soundfile::nameOf(*chosen));

    const soundfile::Written written =
        exportpass::exportPassTo(path, ready.digits, ready.settings, request);
    // fileFailed separates a file that could not be written, IoFailure, from any other failure in
    // written.error, which counts as bad input.
    if (written.fileFailed)
        return fail(IoFailure,
                    QStringLiteral("render: cannot write %1: %2").arg(path, written.error));
    if (!written.ok())
        return fail(BadInput, QStringLiteral("render: ") + written.error);
    // Told once the file is there: a file that could not be written has nothing to warn of.
    for (const QString& warning : notes + written.warnings)
        warn(QStringLiteral("render: ") + warning);
    return Success;
}

int runPlay(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays one pass of the console's sequencer, or repeats it until interrupted."));
    const PassOptions inputs;
    inputs.addTo(parser);
    const QCommandLineOption loop(
        QStringLiteral("loop"),
        QStringLiteral("Repeat the pass, 500 ms apart, until interrupted."));
    const QCommandLineOption stats(
        QStringLiteral("stats"),
        QStringLiteral(
            "At the end, also after an interrupt, print \"passes N underruns N "
            "worst-lag-ms X\" on standard error: the passes played whole, the "
            "underruns the sound server reported while more sound waited (holes in what is "
            "heard), and the longest a digit was printed after its tone was heard."));
    parser.addOptions({loop, stats});
    if (const auto done = parseCommand(parser, arguments))
        return *done;
    const std::variant<Pass, int> pass = inputs.read(parser, QStringLiteral("play"));
    if (const int* status = std::get_if<int>(&pass))
        return *status;
    const Pass& ready = std::get<Pass>(pass);
    // Checked after the inputs, so bad arguments are reported even when there is no sound device.
    if (!SoundOutput::instance().hasDevice())
        return fail(IoFailure, QStringLiteral("play: no sound device found"));

    // A second interrupt ends the command at once.
    struct sigaction action = {};
    action.sa_handler = interrupt;
    // SA_RESETHAND restores the default action once this handler has run, which is what lets a
    // second Ctrl+C end the process at once.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    SoundOutput& output = SoundOutput::instance();
    // What is handed over ahead of its time is dropped again when an interrupt comes first.
    output.setBetweenSounds([&output] {
        if (interrupted.load())
            output.dropQueued();
    });

    Performer performer(ready.settings);
    int passes = 0;
    do {
        // Only a pass that runPass reports as whole is counted for --stats.
        if (sequence::runPass(ready.digits, performer))
            ++passes;
        // No gap is queued once interrupted, and the loop then ends.
        if (parser.isSet(loop) && !interrupted.load())
            output.playSilence(500);
    } while (parser.isSet(loop) && !interrupted.load());
    // Waits until everything queued has been heard before the statistics are read and the hook is
    // removed.
    output.drain();
    output.setBetweenSounds({});
    if (parser.isSet(stats)) {
        const SoundOutput::Statistics heard = output.statistics();
        std::fprintf(stderr, "passes %d underruns %d worst-lag-ms %.1f\n", passes, heard.underruns,
                     heard.worstLagMs);
    }
    if (interrupted.load())
        std::raise(SIGINT);  // the handler is gone: the command ends as interrupted
    return Success;
}

}  // namespace cli
