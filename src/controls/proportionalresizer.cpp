/*
 * Scales a window's child widgets along with the window. The constructor records each non-window
 * descendant's geometry and point size at the window's current size. Resize() lays each out again
 * from those records, using the ratio of the current size to the recorded one, then emits
 * PostResize with the two ratios.
 */
#include "controls/proportionalresizer.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

ProportionalResizer::ProportionalResizer(QWidget* window)
    : QObject(window), window_(window), size_(window->size())
{
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (child->isWindow())
            continue;
        // A font set in pixels reports a point size of -1; such widgets keep their font, since the
        // size checks below skip them.
        controls_.append({child, child->geometry(), child->font().pointSize()});
    }
}

void ProportionalResizer::Resize()
{
    // An empty recorded size would make the ratios divide by zero.
    if (size_.isEmpty())
        return;
    const double horizontal = double(window_->width()) / size_.width();
    const double vertical = double(window_->height()) / size_.height();
    // At the recorded size the records are restored exactly, with no rounding drift.
    const bool recorded = window_->size() == size_;
    for (const Control& control : std::as_const(controls_)) {
        if (!control.widget)
            continue;
        QFont font = control.widget->font();
        if (recorded) {
            control.widget->setGeometry(control.bounds);
            if (control.pointSize > 0)
                font.setPointSize(control.pointSize);
        } else {
            // Example: bounds (10, 20, 100, 30) at ratios 1.5 and 1.2 become (15, 24, 150, 36),
            // and a 10-point font becomes lround(10 × 1.2) = 12 points, within the clamp.
            const QRect& r = control.bounds;
            control.widget->setGeometry(
                int(std::lround(r.left() * horizontal)), int(std::lround(r.top() * vertical)),
                int(std::lround(r.width() * horizontal)), int(std::lround(r.height() * vertical)));
            // Text grows only as far as both directions allow, so that a caption stretched
            // in one direction alone still shows whole.
            if (control.pointSize > 0)
                font.setPointSize(
                    std::clamp(int(std::lround(control.pointSize * std::min(horizontal, vertical))),
                               kSmallestFont, kLargestFont));
        }
        if (control.pointSize > 0)
            control.widget->setFont(font);
    }
    Q_EMIT PostResize(horizontal, vertical);
}
