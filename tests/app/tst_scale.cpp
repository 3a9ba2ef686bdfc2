#include "app/program.h"
#include "catalogue/tonesdatabase.h"
#include "catalogue/ui/addform.h"
#include "catalogue/ui/deleteform.h"
#include "catalogue/ui/reportsetupform.h"
#include "console/ui/toneform.h"
#include "report/ui/reportpreview.h"
#include "shell/ui/helpviewer.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/internetform.h"
#include "support/recordinguiservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Every window shows each caption and value whole, at the scale and font size the test is run
// with (QT_SCALE_FACTOR; SONARITH_TEST_FONT_STEP points added to the desktop's font).
class TestScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyTextIsWhole();

private:
    RecordingUiServices services_;
    QTemporaryDir folder_;
    QString previous_;
    std::unique_ptr<Program> program_;
};

void TestScale::initTestCase()
{
    QVERIFY(folder_.isValid());
    const int step = qEnvironmentVariableIntValue("SONARITH_TEST_FONT_STEP");
    if (step != 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() + step);
        QApplication::setFont(font);
    }
    previous_ = QDir::currentPath();
    QVERIFY(QFile::copy(QStringLiteral(SONARITH_DATA "/Velnora.chm"),
                        folder_.filePath(QStringLiteral("Velnora.chm"))));
    QVERIFY(QDir::setCurrent(folder_.path()));
    program_ = std::make_unique<Program>();
    program_->ToneFrm().show();
    QVERIFY(QTest::qWaitForWindowExposed(&program_->ToneFrm()));
}

void TestScale::cleanupTestCase()
{
    program_.reset();
    QDir::setCurrent(previous_);
}

namespace {

QString plain(QString text)
{
    // "&Yes" shows as "Yes"; "&&" as "&".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Where a control shows its text, and the text.
struct Shown
{
    QRect room;
    QString text;
    bool wraps = false;
};

std::optional<Shown> shownText(QWidget& control)
{
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            Qt::mightBeRichText(label->text()))
            return std::nullopt;
        const int margin = label->margin();
        return Shown{label->contentsRect().adjusted(margin, margin, -margin, -margin),
                     label->text(), label->wordWrap()};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        if (button->text().isEmpty())
            return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(button))
            element = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(button))
            element = QStyle::SE_RadioButtonContents;
        else if (!qobject_cast<QPushButton*>(button))
            return Shown{button->contentsRect(), plain(button->text()), false};
        QRect room = button->style()->subElementRect(element, &option, button);
        if (!button->icon().isNull())
            room.setLeft(room.left() + button->iconSize().width() + 4);
        return Shown{room, plain(button->text()), false};
    }
    if (auto* field = qobject_cast<QLineEdit*>(&control); field && field->isReadOnly()) {
        // A result field shows its value whole.
        return Shown{field->contentsRect().adjusted(2, 0, -2, 0), field->text(), false};
    }
    if (auto* group = qobject_cast<QGroupBox*>(&control); group && !group->title().isEmpty()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect room = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxLabel, group);
        return Shown{QRect(room.topLeft(), QSize(group->width() - room.left(), room.height())),
                     group->title(), false};
    }
    return std::nullopt;
}

// Each control of the window whose text does not fit where it is shown, as
// "objectName: "text" needs W x H, has W x H".
QStringList cutTexts(QWidget& window)
{
    QStringList cut;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window) || control->window() != &window)
            continue;
        const std::optional<Shown> shown = shownText(*control);
        if (!shown)
            continue;
        const QFontMetrics metrics(control->font());
        QSize needed;
        if (shown->wraps) {
            needed = metrics
                         .boundingRect(QRect(0, 0, shown->room.width(), 100000), Qt::TextWordWrap,
                                       shown->text)
                         .size();
        } else {
            needed = QSize(metrics.horizontalAdvance(shown->text.trimmed()), metrics.height());
            if (shown->text.contains(u'\n'))
                needed = metrics.boundingRect(QRect(), 0, shown->text).size();
        }
        if (needed.width() > shown->room.width() || needed.height() > shown->room.height() + 2)
            cut << QStringLiteral("%1: \"%2\" needs %3 x %4, has %5 x %6")
                       .arg(control->objectName(), shown->text.simplified())
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(shown->room.width())
                       .arg(shown->room.height());
    }
    return cut;
}

// Controls of the window that lie over one another, as "a and b overlap".
QStringList overlaps(QWidget& window)
{
    QStringList found;
    const auto isControl = [&](QWidget* w) {
        return w->isVisibleTo(&window) && w->window() == &window && !w->isWindow() &&
               (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                qobject_cast<QLineEdit*>(w) || w->focusPolicy() != Qt::NoFocus);
    };
    QList<QWidget*> parents = window.findChildren<QWidget*>();
    parents << &window;
    for (QWidget* parent : std::as_const(parents)) {
        QList<QWidget*> controls;
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && isControl(w))
                controls << w;
        }
        for (qsizetype i = 0; i < controls.size(); ++i) {
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                if (controls[i]->geometry().intersects(controls[j]->geometry()))
                    found << QStringLiteral("%1 and %2 overlap")
                                 .arg(controls[i]->objectName(), controls[j]->objectName());
            }
        }
    }
    return found;
}

}  // namespace

void TestScale::everyTextIsWhole()
{
    catalogue::TonesDatabase& database = program_->ToneFrm().catalogueDatabase();
    TAddFrm maintenance(database);
    TDeleteFrm deletion(maintenance.Table1());
    TInternetFrm links;
    TReportSetupFrm chooser;
    program_->ToneFrm().OpenHelpTopic(QStringLiteral("::/html/index.htm"));
    HelpWindow* help = program_->ToneFrm().helpViewer().window();
    QVERIFY(help);
    ReportPreview preview(report::PreparedReport{}, QString());
    QList<QWidget*> windows = program_->windows();
    windows << &maintenance << &deletion << &links << &chooser << help << &preview;
    QStringList cut;
    for (QWidget* window : std::as_const(windows)) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        for (const QString& text : cutTexts(*window) + overlaps(*window))
            cut << QString::fromLatin1(window->metaObject()->className()) + u' ' + text;
        window->hide();
    }
    for (const QString& text : std::as_const(cut))
        qWarning("%s", qPrintable(text));
    QVERIFY2(cut.isEmpty(), "texts shown cut off (above)");
}

QTEST_MAIN(TestScale)
#include "tst_scale.moc"
