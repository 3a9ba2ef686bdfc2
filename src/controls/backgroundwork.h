#pragma once

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

// What a piece of work running off the user-interface thread tells, and asks, the window that
// waits for it. Safe to use from the work's thread.
class WorkProgress
{
public:
    // How far the work is, 0 to 1; false once the user pressed Cancel.
    bool report(double done);
    // The work is about to do what cannot be taken back (replacing a file); false when the user
    // pressed Cancel first, and from then on Cancel is no longer offered.
    bool commit();

    bool cancelled() const { return state_.load() == Cancelled; }

    // The waiting window's side: Cancel, which holds unless the work committed first; how far
    // the work is, in thousandths; whether it committed.
    bool cancel();
    int permille() const { return permille_.load(); }
    bool committed() const { return state_.load() == Committed; }

private:
    enum State { Running, Cancelled, Committed };
    std::atomic<int> permille_{0};
    std::atomic<int> state_{Running};
};

// Runs work on a thread of its own. The windows are drawn meanwhile but take no input; once the
// work has taken half a second, a progress dialog with title and label shows how far it is and
// offers Cancel. Returns false when the user cancelled before the work committed.
bool runInBackground(QWidget* parent, const QString& title, const QString& label,
                     const std::function<void(WorkProgress&)>& work);
