/*
 * Runs a real X desktop for journey tests. VirtualScreen starts Xvfb and points DISPLAY at it;
 * that must happen before QGuiApplication, xdotool, xclip or xcb connect, since all of them find
 * the server through DISPLAY. The desktop functions send real pointer and key input through
 * xdotool, read the clipboard through xclip, and send a window-manager close request over xcb.
 * RunningProgram copies the data folder into a temporary folder and starts the program there, then
 * finds its windows by process id and title. Every child process is tied to the test's life
 * through dieWithParent.
 */
#include "journeys/desktop.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <xcb/xcb.h>

namespace {

// Returns only trimmed standard output; the exit status and standard error are ignored. On timeout
// the process is killed, and whatever it printed before that is still returned.
QString run(const QString& program, const QStringList& arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Copies files, hidden ones included, recursively, recreating each file's relative path under to.
// Empty directories are not copied. It stops with false at the first failed mkpath or copy, and
// QFile::copy refuses to overwrite an existing target.
bool copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

}  // namespace

void dieWithParent(QProcess& process)
{
    // The modifier runs in the child between fork and exec, so PR_SET_PDEATHSIG sends SIGTERM to
    // it when the parent goes. It stays in force for every later start of that QProcess.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

bool VirtualScreen::start(QString* error)
{
    // The server picks a free display itself and names it: no race with another server
    // started at the same moment.
    for (int attempt = 0; attempt < 2; ++attempt) {
        dieWithParent(server_);
        // -displayfd 1 makes Xvfb write its chosen display number and a newline to its standard
        // output, which the loop below collects.
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QElapsedTimer waited;
        waited.start();
        QByteArray display;
        // Polls in 100 ms steps until the newline arrives, the server exits, or 10 s pass.
        while (!display.endsWith('\n') && server_.state() != QProcess::NotRunning &&
               waited.elapsed() < 10000) {
            server_.waitForReadyRead(100);
            display += server_.readAllStandardOutput();
        }
        if (display.endsWith('\n')) {
            // For example, output "99\n" sets DISPLAY to ":99" in this process, and every child
            // started afterwards inherits it.
            qputenv("DISPLAY", ":" + display.trimmed());
            return true;
        }
        // Now and then the server's first start dies at once: a second try follows.
        server_.kill();
        server_.waitForFinished();
    }
    *error = QStringLiteral("Xvfb did not start: ") +
             QString::fromLocal8Bit(server_.readAllStandardError());
    return false;
}

void VirtualScreen::stop()
{
    // Asks politely first, allows 5 s, then kills.
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished();
    }
}

namespace desktop {

QString xdotool(const QStringList& arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

void moveTo(QPoint at)
{
    // A move to where the pointer already is would wait for a motion that never comes.
    const QString here = xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    // The newline after each number stops X=64 from matching X=640.
    if (here.contains(QStringLiteral("X=%1\n").arg(at.x())) &&
        here.contains(QStringLiteral("Y=%1\n").arg(at.y())))
        return;
    // --sync makes xdotool wait until the pointer has arrived.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
             QString::number(at.y())});
}

void click(QPoint at)
{
    moveTo(at);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    // Gives the program 150 ms to take in the click before the test's next step.
    QThread::msleep(150);
}

void type(const QString& text)
{
    // Leaves 40 ms between keystrokes.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    QThread::msleep(150);
}

void key(const QString& keys)
{
    xdotool({QStringLiteral("key"), keys});
    QThread::msleep(150);
}

void closeAsWindowManager(qulonglong window)
{
    // A null display name connects through DISPLAY, the one VirtualScreen::start set. qFatal ends
    // the whole test run.
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x))
        qFatal("cannot reach the X server to close window %llu", window);
    // Interns the atom, creating it if it is missing. The reply is freed, and XCB_ATOM_NONE comes
    // back if no reply arrived.
    const auto atom = [x](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            x, xcb_intern_atom(x, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    // This is the WM_DELETE_WINDOW client message: type WM_PROTOCOLS, the protocol atom in
    // data32[0], a timestamp in data32[1]. Format 32 is what makes data32 the valid view. With no
    // event mask it goes to the client that owns the window.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    // The flush puts the message on the wire before the connection closes.
    xcb_flush(x);
    xcb_disconnect(x);
    QThread::msleep(150);
}

QString clipboard()
{
    return run(QStringLiteral("xclip"),
               {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
               3000);
}

QString saveScreen(const QString& name)
{
    QDir().mkpath(QStringLiteral(SONARITH_JOURNEY_OUTPUT));
    const QString path =
        QDir(QStringLiteral(SONARITH_JOURNEY_OUTPUT)).filePath(name + QStringLiteral(".png"));
    // Window 0 is the root window, so this grabs the whole screen. The save result is not checked,
    // and the path comes back regardless.
    QGuiApplication::primaryScreen()->grabWindow(0).save(path, "PNG");
    return path;
}

}  // namespace desktop

RunningProgram::~RunningProgram()
{
    // Members are destroyed after this body, process_ before folder_, so the program has ended
    // before its folder copy is removed.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

bool RunningProgram::start(QString* error, const QMap<QString, QByteArray>& files)
{
    // The copy must go into an empty folder, because QFile::copy does not overwrite.
    if (!folder_.isValid() || !copyFolder(QStringLiteral(SONARITH_DATA), folder_.path())) {
        *error = QStringLiteral("cannot copy the data folder");
        return false;
    }
    for (auto file = files.begin(); file != files.end(); ++file) {
        // Keys are paths relative to the data folder. WriteOnly truncates an existing file, and a
        // short write counts as failure.
        QFile written(QDir(folder_.path()).filePath(file.key()));
        if (!written.open(QIODevice::WriteOnly) || written.write(*file) != file->size()) {
            *error = QStringLiteral("cannot write ") + written.fileName();
            return false;
        }
    }
    process_.setWorkingDirectory(folder_.path());
    dieWithParent(process_);
    // SONARITH_JOURNEY_COMMAND starts the program another way, such as the launcher of an
    // installed package inside a Debian root; it must exec the program in the end, since the
    // program's windows are found by the process id.
    QStringList command = QProcess::splitCommand(qEnvironmentVariable("SONARITH_JOURNEY_COMMAND"));
    if (command.isEmpty())
        command << QStringLiteral(SONARITH_PROGRAM);
    process_.start(command.takeFirst(), command);
    if (!process_.waitForStarted(10000)) {
        *error = QStringLiteral("sonarith did not start: ") + process_.errorString();
        return false;
    }
    // Allows 20 s for the main window. On failure, the program's standard error goes into the
    // message.
    if (!waitForWindow(QStringLiteral("Sonarith Ver. 1.50"), 20000)) {
        *error = QStringLiteral("the main window did not show: ") + errors();
        return false;
    }
    return true;
}

qulonglong RunningProgram::waitForWindow(const QString& title, int timeoutMs) const
{
    QElapsedTimer waited;
    waited.start();
    // The do-while checks at least once, so a timeout of 0 is a single look. If several windows
    // match, the last id returned is used.
    do {
        if (const QList<qulonglong> found = windows(title); !found.isEmpty())
            return found.constLast();
        QThread::msleep(50);
    } while (waited.elapsed() < timeoutMs);
    return 0;
}

QList<qulonglong> RunningProgram::windows(const QString& title) const
{
    // The anchored, escaped pattern keeps "Sonarith" from matching "Sonarith Ver. 1.50". xdotool
    // prints one decimal id per line.
    const QStringList found =
        desktop::xdotool(
            // --all: the pid and the title must both match (xdotool's default is either).
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(process_.processId()),
             QStringLiteral("--name"),
             QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<qulonglong> ids;
    for (const QString& id : found)
        ids << id.toULongLong();
    return ids;
}

bool RunningProgram::waitUntilGone(const QString& title, int timeoutMs) const
{
    QElapsedTimer waited;
    waited.start();
    // Titles must match exactly. Polls every 50 ms, and returns true at once if the title is
    // already absent.
    while (windowTitles().contains(title)) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

QStringList RunningProgram::windowTitles() const
{
    QStringList titles;
    const QStringList windows =
        desktop::xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                          QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(process_.processId()), QStringLiteral("--name"),
                          QStringLiteral(".+")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& window : windows)
        titles << desktop::xdotool({QStringLiteral("getwindowname"), window});
    titles.removeAll(QString());
    return titles;
}

QRect RunningProgram::geometry(qulonglong window) const
{
    const QString shell = desktop::xdotool(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    QRect rect;
    // Each line is KEY=value, and section(1) takes the text after the first '='. moveLeft keeps
    // the width and setWidth keeps the left edge, so the line order does not matter. Keys that are
    // missing leave QRect's defaults.
    for (const QString& line : shell.split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("X=")))
            rect.moveLeft(value.toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            rect.moveTop(value.toInt());
        else if (line.startsWith(QLatin1String("WIDTH=")))
            rect.setWidth(value.toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            rect.setHeight(value.toInt());
    }
    return rect;
}

bool RunningProgram::waitForExit(int timeoutMs)
{
    return process_.waitForFinished(timeoutMs);
}

QPoint centreOf(const QWidget& window, const char* control)
{
    const auto* child = window.findChild<QWidget*>(QLatin1String(control));
    if (!child)
        qFatal("no control %s", control);
    // The form must already be laid out. The child's centre is mapped into the window's own
    // coordinates.
    return child->mapTo(&window, child->rect().center());
}

bool screenShows(const QRect& window, QWidget& form, const char* control)
{
    auto* child = form.findChild<QWidget*>(QLatin1String(control));
    if (!child)
        qFatal("no control %s", control);
    // Adds the child's offset inside form to the window's top-left on the screen. A child-sized
    // area there is compared pixel for pixel with the child's own painting. Both images are
    // converted to RGB32 so their formats agree, and any differing pixel gives false.
    const QPoint origin = window.topLeft() + child->mapTo(&form, QPoint(0, 0));
    const QImage shown =
        QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), child->width(), child->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QImage expected = child->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shown == expected;
}
