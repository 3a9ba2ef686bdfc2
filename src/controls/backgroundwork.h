#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

class QProgressDialog;
class QTimer;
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

// Work run on a thread of its own while the window's event loop goes on. Once the work has
// taken half a second, a progress dialog (modal, with the title and label) shows how far it is
// and offers Cancel. finished() comes on the window's thread when the work has ended.
class BackgroundJob : public QObject
{
    Q_OBJECT

public:
    BackgroundJob(QWidget* parent, const QString& title, const QString& label,
                  std::function<void(WorkProgress&)> work);
    // Cancels work still running and waits for it to stop, at its next report.
    ~BackgroundJob() override;

    void start();
    bool running() const { return worker_.joinable(); }
    // Shows the progress dialog at once, unless the work is ending.
    void showNow();

Q_SIGNALS:
    // cancelled: the user cancelled before the work committed.
    void finished(bool cancelled);

private:
    void showProgress();
    void workEnded();

    QWidget* parent_;
    QString title_;
    QString label_;
    std::function<void(WorkProgress&)> work_;
    WorkProgress progress_;
    std::thread worker_;
    QTimer* shower_ = nullptr;
    QTimer* poll_ = nullptr;
    QPointer<QProgressDialog> dialog_;
    bool waitCursor_ = false;
};
