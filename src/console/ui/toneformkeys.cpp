// The console's keys: every key meant for a control of the window is seen here first (key
// preview), for F1, Escape, the disarming of an armed pass and the numerology field's filter.
#include "console/ui/toneform.h"
#include "controls/uiservices.h"
#include "ui_toneform.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace {

// The character a key press types, as a character message would carry it; none for keys
// that type nothing (arrows, Delete, Tab, function keys, modifiers alone).
std::optional<QChar> typedCharacter(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int key = event->key();
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(key - Qt::Key_A + 1);
        if (key == Qt::Key_Backspace)
            return QChar(0x7f);
        return std::nullopt;
    }
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(u'\b');
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return std::nullopt;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return std::nullopt;
    return text.front();
}

// Backspace, a blank, a digit or a pause mark.
bool isNumerologyFieldCharacter(QChar c)
{
    return c == u'\b' || c == u' ' || (c >= u'0' && c <= u'9') || c == u'P' || c == u'p';
}

}  // namespace

bool TToneFrm::FormKeyDown(QKeyEvent* event)
{
    // A key press cancels a pass that is waiting to start.
    Timer1->stop();
    Timer2->stop();
    switch (event->key()) {
    case Qt::Key_F1:
        HelpBtnClick();
        return true;
    case Qt::Key_Escape:
        StopBtnClick();
        return true;
    default:
        return false;
    }
}

bool TToneFrm::NumbBxKeyPress(const QKeyEvent* event)
{
    const std::optional<QChar> typed = typedCharacter(event);
    if (!typed || isNumerologyFieldCharacter(*typed))
        return false;
    UiServices::instance().beep();
    return true;
}

bool TToneFrm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The start-up text is selected whenever the data field takes the focus or a click until
    // it changes, so that what is typed replaces it; after the click, which places the caret.
    if ((type == QEvent::FocusIn || type == QEvent::MouseButtonRelease) && watched == ui->DataBx &&
        startupText_)
        QTimer::singleShot(0, ui->DataBx, &QLineEdit::selectAll);
    if (type != QEvent::KeyPress && type != QEvent::InputMethod)
        return QWidget::eventFilter(watched, event);
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return QWidget::eventFilter(watched, event);

    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key))
            return true;
        if (watched == ui->NumbBx && NumbBxKeyPress(key))
            return true;
    } else if (watched == ui->NumbBx) {
        // Text composed by an input method is typed too, and passes the same filter.
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        if (!std::all_of(committed.begin(), committed.end(), isNumerologyFieldCharacter)) {
            UiServices::instance().beep();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
