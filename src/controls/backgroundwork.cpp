/*
 * Runs a caller's work function on a std::thread while the event loop keeps going, and the two
 * threads share one WorkProgress through atomics. start() sets a wait cursor and arms a
 * half-second single-shot timer. If the work is still going when that timer fires, showProgress()
 * swaps the cursor for a modal progress dialog, and a 50 ms timer refreshes the dialog from the
 * shared thousandths. When the work function returns, the thread queues workEnded() onto the
 * object's thread, which joins, stops the timers, removes the dialog and cursor, then emits
 * finished.
 */
#include "controls/backgroundwork.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>

bool WorkProgress::report(double done)
{
    // Example: done 0.4567 gives int(456.7) = 456; values below 0 or above 1 clamp to 0 or 1000.
    permille_.store(std::clamp(int(done * 1000), 0, 1000));
    return !cancelled();
}

bool WorkProgress::commit()
{
    int expected = Running;
    // The swap succeeds only from Running. A repeated commit still returns true because expected
    // then reads Committed, while a commit after cancel returns false, and so does a cancel after
    // commit.
    return state_.compare_exchange_strong(expected, Committed) || expected == Committed;
}

bool WorkProgress::cancel()
{
    int expected = Running;
    return state_.compare_exchange_strong(expected, Cancelled) || expected == Cancelled;
}

BackgroundJob::BackgroundJob(QWidget* parent, const QString& title, const QString& label,
                             std::function<void(WorkProgress&)> work)
    : QObject(parent), parent_(parent), title_(title), label_(label), work_(std::move(work))
{}

BackgroundJob::~BackgroundJob()
{
    if (worker_.joinable()) {
        // The work may still be live here; cancelling first lets it stop at its next report, so
        // the join need not wait for the whole job.
        progress_.cancel();
        worker_.join();
    }
    delete dialog_;
    if (waitCursor_)
        QApplication::restoreOverrideCursor();
}

void BackgroundJob::start()
{
    // Short work ends before anything is shown; the hourglass says it runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
    shower_ = new QTimer(this);
    shower_->setSingleShot(true);
    connect(shower_, &QTimer::timeout, this, &BackgroundJob::showProgress);
    shower_->start(500);
    // The lambda captures this, so the object must outlive the thread; the destructor's join keeps
    // that.
    worker_ = std::thread([this] {
        work_(progress_);
        // Queued, so workEnded runs on the object's thread; the join there only waits for this
        // lambda to return.
        QMetaObject::invokeMethod(this, &BackgroundJob::workEnded, Qt::QueuedConnection);
    });
}

void BackgroundJob::showNow()
{
    // Once the worker has been joined, or the user cancelled, nothing is shown.
    if (!worker_.joinable() || progress_.cancelled())
        return;
    if (!dialog_) {
        shower_->stop();
        showProgress();
    } else {
        dialog_->show();
        dialog_->raise();
        dialog_->activateWindow();
    }
}

void BackgroundJob::showProgress()
{
    if (waitCursor_) {
        QApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
    auto* dialog = new QProgressDialog(label_, QStringLiteral("Cancel"), 0, 1000, parent_);
    dialog_ = dialog;
    dialog->setWindowTitle(title_);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // Cancel, Escape or closing the dialog closes it; the work stops at its next report (or,
    // once committed, goes on to its end).
    connect(dialog, &QProgressDialog::canceled, this, [this] {
        progress_.cancel();
        dialog_->hide();
    });
    poll_ = new QTimer(this);
    // offersCancel is this lambda's own copy, so the Cancel button is removed once, at the first
    // poll after the commit.
    connect(poll_, &QTimer::timeout, dialog, [this, dialog, offersCancel = true]() mutable {
        dialog->setValue(progress_.permille());
        if (offersCancel && progress_.committed()) {
            dialog->setCancelButton(nullptr);
            offersCancel = false;
        }
    });
    poll_->start(50);
    dialog->setValue(progress_.permille());
    dialog->show();
}

void BackgroundJob::workEnded()
{
    worker_.join();
    shower_->stop();
    if (poll_)
        poll_->stop();
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
    }
    if (waitCursor_) {
        QApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
    Q_EMIT finished(progress_.cancelled());
}
