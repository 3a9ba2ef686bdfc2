#pragma once

#include "console/consolesettings.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The sound of one pass of a digit string as a standard WAVE file (44-byte header and the
// samples, no padding): each digit the samples its slot's generator plays, configured from
// the settings as the console configures it; "P" or "p" silence of the pass's pause length;
// anything else nothing. None, with the reason in error, when the sound would not fit in a
// WAVE file (4 GiB) or a tone cannot be built.
std::optional<QByteArray> renderPass(const QString& digits, const ConsoleSettings& settings,
                                     QString* error);

// Told how much of the file is made: its bytes (which never move while it is made), how many
// are made, and how many there will be. First once the whole length is laid out (the header's
// 44 bytes made, not yet written), then after each digit. When a tone cannot be built, told once
// more with no bytes before they are freed: it must not return while anyone still reads them.
using RenderProgress = std::function<void(const char* file, qsizetype made, qsizetype total)>;
// As above, telling made as the file grows, so that another thread can take the samples made.
std::optional<QByteArray> renderPass(const QString& digits, const ConsoleSettings& settings,
                                     QString* error, const RenderProgress& made);
