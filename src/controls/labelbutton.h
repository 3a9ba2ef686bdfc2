#pragma once

#include <functional>

class QLabel;

// A caption that acts as a button where a window draws its commands as plain text (the report
// chooser's "Preview", "Print" and "Exit"): pressed by a left click, and by Return, Enter or
// Space once Tab has reached it, when its text is underlined; a screen reader hears it as a
// push button it can press. Set before the label is first asked for by a screen reader.
void actAsButton(QLabel* label, std::function<void()> press);
