#include "controls/backgroundwork.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <thread>

bool WorkProgress::report(double done)
{
    permille_.store(std::clamp(int(done * 1000), 0, 1000));
    return !cancelled();
}

bool WorkProgress::commit()
{
    int expected = Running;
    return state_.compare_exchange_strong(expected, Committed) || expected == Committed;
}

bool WorkProgress::cancel()
{
    int expected = Running;
    return state_.compare_exchange_strong(expected, Cancelled) || expected == Cancelled;
}

bool runInBackground(QWidget* parent, const QString& title, const QString& label,
                     const std::function<void(WorkProgress&)>& work)
{
    WorkProgress progress;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work(progress);
        finished.store(true);
    });

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished.load())
            loop.quit();
    });
    poll.start();
    // Short work ends before anything is shown; input waits until it does.
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();

    if (!finished.load()) {
        QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, 1000, parent);
        dialog.setWindowTitle(title);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        // Cancel, Escape or closing the dialog closes it; the work stops at its next report (or,
        // once committed, goes on to its end), input waiting till then.
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
            progress.cancel();
            loop.quit();
        });
        bool offersCancel = true;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            dialog.setValue(progress.permille());
            if (offersCancel && progress.committed()) {
                dialog.setCancelButton(nullptr);
                offersCancel = false;
            }
        });
        dialog.setValue(progress.permille());
        dialog.show();
        loop.exec();
        dialog.hide();
        if (!finished.load()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            QApplication::restoreOverrideCursor();
        }
    }
    worker.join();
    return !progress.cancelled();
}
