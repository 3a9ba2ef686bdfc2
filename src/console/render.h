#pragma once

#include "console/consolesettings.h"
#include "tonegen/synthesis.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class TToneGen;

// The samples of one pass of a digit string, made tone by tone: each digit the samples its
// slot's generator plays, configured from the settings as the console configures it; "P" or
// "p" silence of the pass's pause length; anything else nothing. Each slot's tone is built at
// its first digit and kept, so that the pass takes no more memory than its ten tones.
class PassSamples
{
public:
    PassSamples(const QString& digits, const ConsoleSettings& settings);
    ~PassSamples();
    PassSamples(const PassSamples&) = delete;
    PassSamples& operator=(const PassSamples&) = delete;

    static synthesis::SampleFormat format();
    // The length of the samples, in bytes.
    std::int64_t dataLength() const { return dataLength_; }
    // Whether the pass sounds at all (holds a digit or a pause).
    bool empty() const { return steps_ == 0; }

    // Hands the samples to take in order, at most maxBytes at a time; stops early when take
    // answers false. False, with the reason in error, when a tone cannot be built.
    bool forEachPiece(qsizetype maxBytes, const std::function<bool(QByteArrayView)>& take,
                      QString* error);

private:
    QString digits_;
    std::array<std::unique_ptr<TToneGen>, 10> generators_;
    std::int64_t pauseBytes_ = 0;
    std::int64_t dataLength_ = 0;
    int steps_ = 0;
};

// The sound of one pass as a standard WAVE file (44-byte header and the samples, no padding).
// None, with the reason in error, when the sound would not fit in a WAVE file (4 GiB) or a tone
// cannot be built.
std::optional<QByteArray> renderPass(const QString& digits, const ConsoleSettings& settings,
                                     QString* error);
