/*
 * Lets a screen reader hear a slider's value the way a label beside it shows it. speakShownValue
 * stores the label on the slider as a dynamic property and, on its first call, installs a factory.
 * The factory builds ShownValueSlider only for sliders that carry that property. The interface
 * takes its value text from the label and parses the label's first integer as the numeric value,
 * while bounds and step come from the slider. On Qt 6.8 and later the label text is also given as
 * a custom valuetext attribute.
 */
#include "controls/shownvalue.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>

namespace {

constexpr char kShownBy[] = "sonarith_shownBy";

class ShownValueSlider final : public QAccessibleWidget,
                               public QAccessibleValueInterface
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    ,
                               public QAccessibleAttributesInterface
#endif
{
public:
    ShownValueSlider(QAbstractSlider* slider, const QLabel* shown)
        : QAccessibleWidget(slider, QAccessible::Slider), shown_(shown)
    {}

    // The value and, where built, attribute interfaces are this same object; anything else goes to
    // the widget base.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (type == QAccessible::AttributesInterface)
            return static_cast<QAccessibleAttributesInterface*>(this);
#endif
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shownText();
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override
    {
        // Example: a label reading "-12 dB" gives -12; a label with no digits gives 0.
        static const QRegularExpression number(QStringLiteral("-?\\d+"));
        const QRegularExpressionMatch match = number.match(shownText());
        return match.hasMatch() ? match.captured().toInt() : 0;
    }
    // The position that shows the value, as the position counts down from the top.
    void setCurrentValue(const QVariant& value) override
    {
        // Example: in a range of 0 to 100, a value of 30 sets position 70.
        slider()->setValue(slider()->maximum() + slider()->minimum() - value.toInt());
    }
    QVariant maximumValue() const override
    {
        return slider()->maximum();
    }
    QVariant minimumValue() const override
    {
        return slider()->minimum();
    }
    QVariant minimumStepSize() const override
    {
        return slider()->singleStep();
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The value with its unit, as the screen shows it; a screen reader speaks it so.
    QList<QAccessible::Attribute> attributeKeys() const override
    {
        return {QAccessible::Attribute::Custom};
    }
    QVariant attributeValue(QAccessible::Attribute key) const override
    {
        if (key != QAccessible::Attribute::Custom)
            return {};
        return QVariant::fromValue(
            QHash<QString, QString>{{QStringLiteral("valuetext"), shownText()}});
    }
#endif

private:
    QAbstractSlider* slider() const
    {
        return static_cast<QAbstractSlider*>(widget());
    }
    QString shownText() const
    {
        // shown_ is a QPointer, so once the label is deleted the text is empty.
        return shown_ ? shown_->text() : QString();
    }

    QPointer<const QLabel> shown_;
};

QAccessibleInterface* shownValueFactory(const QString& /*key*/, QObject* object)
{
    auto* slider = qobject_cast<QAbstractSlider*>(object);
    if (!slider)
        return nullptr;
    // A missing property, or one holding something other than a label, returns null, so the slider
    // keeps its default interface.
    const auto* shown = qobject_cast<const QLabel*>(slider->property(kShownBy).value<QObject*>());
    return shown ? new ShownValueSlider(slider, shown) : nullptr;
}

}  // namespace

void speakShownValue(QAbstractSlider* slider, const QLabel* shown)
{
    // The static initialiser installs the factory once, on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(shownValueFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The property stores a non-const QObject pointer; the label is only read through it.
    slider->setProperty(
        kShownBy, QVariant::fromValue(const_cast<QObject*>(static_cast<const QObject*>(shown))));
    // Where accessibility is on from the start, the slider's first value made it an interface
    // of its class already: that one goes, and the next question makes this one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(slider);
        made && !dynamic_cast<ShownValueSlider*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
