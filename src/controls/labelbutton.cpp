/*
 * Makes a QLabel behave as a push button. actAsButton attaches a LabelPress child that filters the
 * label's events and holds the press callback, and on its first call installs a process-wide
 * accessibility factory. The factory gives a LabelButtonAccessible only to labels that carry such
 * a child, found by its object name, so other labels keep their default interface. A click, a key,
 * and a screen reader's press action all end in the same callback.
 */
#include "controls/labelbutton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Keeps the press of its label, and takes the label's clicks, keys and focus changes.
class LabelPress final : public QObject
{
public:
    LabelPress(QLabel* label, std::function<void()> press)
        : QObject(label), press_(std::move(press))
    {
        // The fixed object name is how of() and the factory find this object later; as the label's
        // child it is deleted with the label.
        setObjectName(QLatin1String(kName));
        label->installEventFilter(this);
    }

    static constexpr char kName[] = "sonarith_labelPress";

    // The press of a label made a button; none for any other.
    static const LabelPress* of(const QObject* label)
    {
        // Direct children only, so only a press set on this label itself is found.
        return dynamic_cast<const LabelPress*>(
            label->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
    }

    void press() const { press_(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = static_cast<QLabel*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A click counts only on a left-button release inside the label, so releasing after
            // dragging off does nothing; returning true keeps the label from also handling the
            // event.
            if (mouse->button() != Qt::LeftButton ||
                !label->rect().contains(mouse->position().toPoint()))
                break;
            press_();
            return true;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Any modifier other than the keypad one passes the key on, so Shift+Space or
            // Ctrl+Return do not press.
            if (key->modifiers() & ~Qt::KeypadModifier)
                break;
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
                key->key() != Qt::Key_Space)
                break;
            press_();
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            QFont font = label->font();
            // The underline is the label's focus mark, on while it has focus.
            font.setUnderline(event->type() == QEvent::FocusIn);
            label->setFont(font);
            break;
        }
        default:
            break;
        }
        // Focus events and everything not consumed above continue to the label's normal handling.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> press_;
};

class LabelButtonAccessible final : public QAccessibleWidget
{
public:
    explicit LabelButtonAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        // A label with no accessible name set is named by its own trimmed text.
        if (t == QAccessible::Name && accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text().trimmed();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        // The press action is listed first, ahead of the base widget's actions.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            if (const LabelPress* press = LabelPress::of(widget()))
                press->press();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QString accessibleName() const { return widget()->accessibleName(); }
};

QAccessibleInterface* labelButtonFactory(const QString& /*key*/, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    // Returning null leaves every other label to the default interfaces.
    if (!label || !LabelPress::of(label))
        return nullptr;
    return new LabelButtonAccessible(label);
}

}  // namespace

void actAsButton(QLabel* label, std::function<void()> press)
{
    // The static initialiser installs the factory once, on the first call, however many labels are
    // made buttons.
    static const bool installed = [] {
        QAccessible::installFactory(labelButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
    new LabelPress(label, std::move(press));
    // TabFocus: reached by Tab, not by a click.
    label->setFocusPolicy(Qt::TabFocus);
    // Where accessibility is on from the start, the label may have an interface of its class
    // already: that one goes, and the next question makes this one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
        made && !dynamic_cast<LabelButtonAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
