/*
 * Runs the help viewer against the help file whose path the build supplies.
 * HelpViewer::DisplayTopic takes that path, optionally followed by "::/" and a page path, and
 * opens or reuses one HelpWindow. Problems with the file come back as RecordingUiServices
 * messages, while a missing page is explained as text in the window. THookHelpSystem routes
 * numbered help commands to a viewer. The newest hook is current, and when it goes the one before
 * is current again and its help windows close.
 */
#include "shell/ui/helpviewer.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/hookhelpsystem.h"
#include "support/controls.h"
#include "support/recordinguiservices.h"
#include "support/textlinks.h"

#include <QDialog>
#include <QFile>
#include <QHelpContentWidget>
#include <QHelpEngineCore>
#include <QLineEdit>
#include <QMultiMap>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QWindow>

namespace {

// Fixed at build time from a macro holding the help file's path.
const QString kHelpFile = QStringLiteral(SONARITH_HELP_FILE);

// The page shown, as its path inside the help file ("html/index.htm").
QString pageShown(const HelpWindow& window)
{
    // The path is cut after its second slash: "/doc/html/index.htm" splits into "", "doc", "html"
    // and "index.htm", and from the third of these on it reads "html/index.htm".
    return window.currentPage().path().section(u'/', 2);
}

}  // namespace

// The help viewer on the help file the build makes, as the program's windows use it.
class TestHelpViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // services_ is a member kept across tests, so each test starts with no recorded messages.
    void init() { services_.clear(); }
    void showsTheTopicOfAnAddress_data();
    void showsTheTopicOfAnAddress();
    void oneWindowFollowsLinksBackAndForwardBesideAModalWindow();
    void contentsAndIndexLeadToPages();
    void everyLinkLeadsToAPlace();
    void unreadableFileIsSaidOnce_data();
    void unreadableFileIsSaidOnce();
    void missingPageIsSaidInTheWindow();
    void contextRequest_data();
    void contextRequest();
    void hookIsInForceWhileItLives();

private:
    RecordingUiServices services_;
};

void TestHelpViewer::showsTheTopicOfAnAddress_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    // An empty topic leaves the file path alone, which shows the default page.
    QTest::newRow("file alone: default page") << QString() << "html/index.htm"
                                              << "Sonarith Help - The tone console";
    QTest::newRow("numerology calculator") << "::/html/veln7lf6.htm"
                                           << "html/veln7lf6.htm"
                                           << "Sonarith Help - Numerology calculator";
    QTest::newRow("date calculator") << "::/html/veln3x2q.htm"
                                     << "html/veln3x2q.htm"
                                     << "Sonarith Help - Date calculator";
    QTest::newRow("math calculator") << "::/html/veln5n02.htm"
                                     << "html/veln5n02.htm"
                                     << "Sonarith Help - Math calculator";
    QTest::newRow("catalogue") << "::/html/veln9eat.htm"
                               << "html/veln9eat.htm"
                               << "Sonarith Help - Tone database maintenance";
}

void TestHelpViewer::showsTheTopicOfAnAddress()
{
    QFETCH(QString, topic);
    QFETCH(QString, page);
    QFETCH(QString, title);
    HelpViewer viewer;
    // DisplayTopic returns true when the topic is shown; the window then exists and is visible.
    QVERIFY(viewer.DisplayTopic(kHelpFile + topic));
    HelpWindow* window = viewer.window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(pageShown(*window), page);
    QCOMPARE(window->windowTitle(), title);
    // The page's text is there, not just its address.
    QVERIFY(findControl<QTextBrowser>(*window, "Browser")->toPlainText().size() > 500);
    QVERIFY(services_.messages.isEmpty());
}

// A modal window blocks the others; the help opened from it is read and used all the same.
void TestHelpViewer::oneWindowFollowsLinksBackAndForwardBesideAModalWindow()
{
    QDialog modal;
    // Application-modal: while it shows, input to the program's other windows is blocked unless
    // they are set apart from it.
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&modal));

    HelpViewer viewer;
    QVERIFY(viewer.DisplayTopic(kHelpFile));
    // A QPointer turns null when the window is deleted, which is checked after CloseAll below.
    QPointer<HelpWindow> window = viewer.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* browser = findControl<QTextBrowser>(*window, "Browser");
    auto* back = findControl<QToolButton>(*window, "BackBtn");
    auto* forward = findControl<QToolButton>(*window, "ForwardBtn");
    QVERIFY(!back->isEnabled());

    // linkPoint gives the point where the link to that page is drawn in the browser, or a null
    // point if the link is not found.
    const QPoint link = linkPoint(*browser, QStringLiteral("veln5n02.htm"));
    QVERIFY(!link.isNull());
    // Clicked through the window system, which drops the input of a blocked window.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      browser->viewport()->mapTo(window, link));
    // QTRY_COMPARE waits, as the click's page change may come after the event is handled.
    QTRY_COMPARE(pageShown(*window), QStringLiteral("html/veln5n02.htm"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Sonarith Help - Math calculator"));

    // One link followed enables Back. Back and then Forward return to the index and then to the
    // linked page again.
    QVERIFY(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(pageShown(*window), QStringLiteral("html/index.htm"));
    QVERIFY(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(pageShown(*window), QStringLiteral("html/veln5n02.htm"));

    // The next request shows its page in the same window.
    QVERIFY(viewer.DisplayTopic(kHelpFile + QStringLiteral("::/html/veln9eat.htm")));
    QCOMPARE(viewer.window(), window.data());
    QCOMPARE(pageShown(*window), QStringLiteral("html/veln9eat.htm"));
    QTest::mouseClick(findControl<QToolButton>(*window, "HomeBtn"), Qt::LeftButton);
    QCOMPARE(pageShown(*window), QStringLiteral("html/index.htm"));

    // CloseAll deletes the help window but leaves the modal dialog showing.
    viewer.CloseAll();
    QVERIFY(window.isNull());
    QVERIFY(modal.isVisible());
}

void TestHelpViewer::contentsAndIndexLeadToPages()
{
    HelpViewer viewer;
    QVERIFY(viewer.DisplayTopic(kHelpFile));
    HelpWindow& window = *viewer.window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The contents, read in the background, mark the page shown.
    auto* contents = findControl<QHelpContentWidget>(window, "Contents");
    // Six top-level entries; the current one is the entry for the page shown.
    QTRY_COMPARE(contents->model()->rowCount(), 6);
    QTRY_COMPARE(contents->currentIndex().data().toString(),
                 QStringLiteral("Sonarith: the tone console"));
    // Row 1 of the model, the second entry, is clicked at the middle of where it is drawn.
    const QModelIndex numerology = contents->model()->index(1, 0);
    QCOMPARE(numerology.data().toString(), QStringLiteral("Numerology calculator"));
    QTest::mouseClick(contents->viewport(), Qt::LeftButton, {},
                      contents->visualRect(numerology).center());
    QTRY_COMPARE(pageShown(window), QStringLiteral("html/veln7lf6.htm"));

    // A keyword typed in the index and Enter show its page.
    findControl<QTabWidget>(window, "NavTabs")->setCurrentIndex(1);
    auto* find = findControl<QLineEdit>(window, "IndexFind");
    // qWait(0) lets pending events run once before the index is polled.
    QTest::qWait(0);
    QTRY_VERIFY(findControl<QAbstractItemView>(window, "Index")->model()->rowCount() > 20);
    // Typing "Sum" selects a keyword, and Return shows its page.
    QTest::keyClicks(find, QStringLiteral("Sum"));
    QTest::keyClick(find, Qt::Key_Return);
    QTRY_COMPARE(pageShown(window), QStringLiteral("html/veln5n02.htm"));
}

// Each link of each page of the help file leads to a page of it, and to a place marked on that
// page where it names one; every window's page links to the pages of what its buttons open.
void TestHelpViewer::everyLinkLeadsToAPlace()
{
    QTemporaryDir folder;
    // A throwaway collection in a temporary folder. setReadOnly(false) lets setupData create it
    // before the help file is registered.
    QHelpEngineCore engine(folder.filePath(QStringLiteral("collection.qhc")));
    engine.setReadOnly(false);
    QVERIFY(engine.setupData());
    QVERIFY2(engine.registerDocumentation(kHelpFile), qPrintable(engine.error()));
    // All .htm files of the file's namespace; at least eight pages are expected.
    const QList<QUrl> files =
        engine.files(QStringLiteral("sonarith.help"), QStringList(), QStringLiteral("htm"));
    QVERIFY(files.size() >= 8);
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    QMultiMap<QString, QString> links;  // page -> page linked to
    for (const QUrl& page : files) {
        const QString html = QString::fromUtf8(engine.fileData(page));
        for (const QRegularExpressionMatch& match : link.globalMatch(html)) {
            // Each href is resolved against its page, so relative links become full addresses
            // inside the help file.
            const QUrl target = page.resolved(QUrl(match.captured(1)));
            // Links with another scheme and links to style sheets are not pages of the help file,
            // so they are skipped.
            if (target.scheme() != page.scheme() || target.path().endsWith(u".css"))
                continue;
            QUrl file = target;
            // Without its fragment, the target must be one of the file's pages. With a fragment,
            // that page must hold a matching name attribute, so "page.htm#sum" needs name="sum".
            file.setFragment(QString());
            QVERIFY2(files.contains(file),
                     qPrintable(page.path() + QStringLiteral(" -> ") + target.toString()));
            if (target.hasFragment()) {
                const QString name = QStringLiteral("name=\"%1\"").arg(target.fragment());
                QVERIFY2(QString::fromUtf8(engine.fileData(file)).contains(name),
                         qPrintable(page.path() + QStringLiteral(" -> ") + target.toString()));
            }
            // Kept by file name only, for the pairs checked below.
            links.insert(page.fileName(), file.fileName());
        }
    }
    const std::pair<const char*, const char*> expected[] = {
        {"veln7lf6.htm", "velnrprt.htm"},  // Print, Export
        {"veln7lf6.htm", "velnlink.htm"},  // Internet
        {"veln9eat.htm", "velnrprt.htm"},  // Reports
        {"veln9eat.htm", "velnlink.htm"},  // Internet
        {"index.htm", "velnrprt.htm"},     // the preview's help
        {"index.htm", "velnlink.htm"},     // Exit and the donation window
    };
    for (const auto& [from, to] : expected)
        QVERIFY2(links.contains(QLatin1String(from), QLatin1String(to)),
                 qPrintable(QStringLiteral("%1 does not link to %2").arg(from, to)));
}

void TestHelpViewer::unreadableFileIsSaidOnce_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addColumn<QString>("said");
    // %1 in each text stands for the file's path.
    QTest::newRow("missing") << QByteArray() << "The help file %1 was not found.";
    QTest::newRow("not a help file")
        << QByteArray("plain text\n") << "The help file %1 cannot be read.";
}

void TestHelpViewer::unreadableFileIsSaidOnce()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, said);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Velnora.chm"));
    if (!content.isEmpty()) {
        QFile written(file);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(content);
    }
    HelpViewer viewer;
    // Either failure returns false, gives one warning and opens no window.
    QVERIFY(!viewer.DisplayTopic(file + QStringLiteral("::/html/veln7lf6.htm")));
    QCOMPARE(services_.messages.size(), 1);
    QCOMPARE(services_.messages.first().text, said.arg(file));
    QCOMPARE(services_.messages.first().kind, UiServices::MessageKind::Warning);
    QVERIFY(!viewer.window());
}

void TestHelpViewer::missingPageIsSaidInTheWindow()
{
    HelpViewer viewer;
    // A page missing from a readable file still opens the window and returns true. The window
    // explains the problem, and no message is given.
    QVERIFY(viewer.DisplayTopic(kHelpFile + QStringLiteral("::/html/nothere.htm")));
    QVERIFY(viewer.window()->isVisible());
    QCOMPARE(findControl<QTextBrowser>(*viewer.window(), "Browser")->toPlainText(),
             QStringLiteral("This page is not in the help file: html/nothere.htm"));
    QVERIFY(services_.messages.isEmpty());
}

void TestHelpViewer::contextRequest_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::newRow("help file there") << true;
    QTest::newRow("no help file") << false;
}

// A context number opens the help file at its page (the report preview's, 1, at the reports'
// page), any other at the default page; without a help file that can be shown there is no
// viewer to open, and the program says so.
void TestHelpViewer::contextRequest()
{
    QFETCH(bool, fileThere);
    QTemporaryDir folder;
    // Without the file, the path names one never written, in an empty folder.
    const QString file = fileThere ? kHelpFile : folder.filePath(QStringLiteral("Velnora.chm"));
    HelpViewer viewer;
    THookHelpSystem hook(file, viewer);
    // Both commands are tried, each starting from cleared services and no window.
    for (THookHelpSystem::Command command :
         {THookHelpSystem::HelpContext, THookHelpSystem::HelpContextPopup}) {
        services_.clear();
        viewer.CloseAll();
        // Request returns true even without the help file. Context 42 opens the default page.
        QVERIFY(THookHelpSystem::Request(command, 42));
        if (fileThere) {
            QVERIFY(services_.messages.isEmpty());
            QVERIFY(viewer.window() && viewer.window()->isVisible());
            QCOMPARE(pageShown(*viewer.window()), QStringLiteral("html/index.htm"));
            QVERIFY(THookHelpSystem::Request(command, 1));  // the report preview's
            QCOMPARE(pageShown(*viewer.window()), QStringLiteral("html/velnrprt.htm"));
        } else {
            // Without a readable file, the request gives one warning and opens no viewer window.
            QCOMPARE(services_.messages.size(), 1);
            QCOMPARE(services_.messages.first().text,
                     QStringLiteral("MS Html Help is not installed on this PC."));
            QCOMPARE(services_.messages.first().kind, UiServices::MessageKind::Warning);
            QVERIFY(!viewer.window());
        }
    }
}

void TestHelpViewer::hookIsInForceWhileItLives()
{
    // No hook exists yet, so a request finds no handler and returns false.
    QCOMPARE(THookHelpSystem::current(), nullptr);
    QVERIFY(!THookHelpSystem::Request(THookHelpSystem::HelpContext, 1));
    HelpViewer viewer;
    QPointer<HelpWindow> window;
    {
        THookHelpSystem hook(kHelpFile, viewer);
        QCOMPARE(THookHelpSystem::current(), &hook);
        // The position is packed with y in the high 16 bits and x in the low ones: (20 << 16) | 10
        // gives QPoint(10, 20).
        QVERIFY(THookHelpSystem::Request(THookHelpSystem::HelpSetPopupPos, (20 << 16) | 10));
        QCOMPARE(hook.PopupPosition(), QPoint(10, 20));
        // Command 2 is not one the hook handles, so the request returns false.
        QVERIFY(!THookHelpSystem::Request(THookHelpSystem::Command(2), 0));
        {
            // A second handler asks the first before it answers, and hands back to it.
            HelpViewer second;
            THookHelpSystem inner(kHelpFile, second);
            QCOMPARE(THookHelpSystem::current(), &inner);
            // One request opens a window in both viewers, the inner one's and the outer one's.
            QVERIFY(THookHelpSystem::Request(THookHelpSystem::HelpContext, 7));
            QVERIFY(viewer.window() && second.window());
        }
        // With the inner hook gone, the outer one is current again.
        QCOMPARE(THookHelpSystem::current(), &hook);
        window = viewer.window();
        QVERIFY(window && window->isVisible());
    }
    // The hook closes the help windows as it goes.
    QCOMPARE(THookHelpSystem::current(), nullptr);
    QVERIFY(window.isNull());
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
