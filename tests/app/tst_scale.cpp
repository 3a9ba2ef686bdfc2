/*
 * Checks, at the scale and font size the test runs with, that no window shows a caption or value
 * cut off and that no two sibling controls lie over one another. initTestCase enlarges the
 * application font first, when asked, and only then has the EveryWindow helper start the windows
 * with the help file from the data folder, so every window is built with that font.
 * everyTextIsWhole passes EveryWindow a check that joins cutTexts and overlaps for a window.
 * shownText decides, for each kind of control, which rectangle holds the text and whether it
 * wraps, and cutTexts measures the text against that rectangle.
 */
#include "support/everywindow.h"
#include "support/recordinguiservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

// Every window shows each caption and value whole, at the scale and font size the test is run
// with (QT_SCALE_FACTOR; SONARITH_TEST_FONT_STEP points added to the desktop's font).
class TestScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyTextIsWhole();

private:
    RecordingUiServices services_;
    EveryWindow windows_;
};

void TestScale::initTestCase()
{
    // An unset or unreadable variable reads as 0, which keeps the desktop font; a step of 2 turns
    // a 9-point font into 11 points.
    const int step = qEnvironmentVariableIntValue("SONARITH_TEST_FONT_STEP");
    if (step != 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() + step);
        QApplication::setFont(font);
    }
    const QString failed = windows_.start(QStringLiteral(SONARITH_DATA "/Velnora.chm"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

namespace {

// "&&" is parked as \x01 before single ampersands are removed, so the literal one survives: "Save
// && &Quit" becomes "Save & Quit".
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
    // Empty labels and rich text are skipped, since plain font metrics cannot measure rich text;
    // the label's margin is taken off all four sides of its contents.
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
        // Push, check and radio buttons ask the style for their text area; any other button is
        // measured against its whole contents rectangle, with no allowance for an icon.
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(button))
            element = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(button))
            element = QStyle::SE_RadioButtonContents;
        else if (!qobject_cast<QPushButton*>(button))
            return Shown{button->contentsRect(), plain(button->text()), false};
        QRect room = button->style()->subElementRect(element, &option, button);
        // The style's contents rectangle still holds the icon, so its width plus 4 pixels of
        // spacing come off the left.
        if (!button->icon().isNull())
            room.setLeft(room.left() + button->iconSize().width() + 4);
        return Shown{room, plain(button->text()), false};
    }
    // Only read-only fields are checked, and they lose 2 pixels on each side for the frame's inner
    // spacing.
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
        // The title may run from the label's left edge to the group's right edge, not just across
        // the style's tight label rectangle.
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
        // The control's own font is used, since a control may carry a font other than the
        // window's.
        const QFontMetrics metrics(control->font());
        QSize needed;
        // Wrapping text is laid out in the room's width with an unbounded height, so only its
        // height can overflow; single-line text is measured trimmed, and text with line breaks by
        // its bounding box.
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
        // Two pixels of height are allowed over the room before a text counts as cut.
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
        // A control here is a label, button or line edit, or any widget taking focus; containers
        // that take no focus are left out.
        return w->isVisibleTo(&window) && w->window() == &window && !w->isWindow() &&
               (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                qobject_cast<QLineEdit*>(w) || w->focusPolicy() != Qt::NoFocus);
    };
    QList<QWidget*> parents = window.findChildren<QWidget*>();
    parents << &window;
    // Only children of the same parent are compared, so a control inside a group box is never
    // reported against the group; 4 controls make 6 pairs.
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
    // No value comes back when a window could not be shown; every finding is printed before the
    // final check, so one run lists them all.
    const std::optional<QStringList> cut =
        windows_.findings([](QWidget& window) { return cutTexts(window) + overlaps(window); });
    QVERIFY2(cut, "a window would not show");
    for (const QString& line : *cut)
        qWarning("%s", qPrintable(line));
    QVERIFY2(cut->isEmpty(), "texts shown cut off (above)");
}

QTEST_MAIN(TestScale)
#include "tst_scale.moc"
