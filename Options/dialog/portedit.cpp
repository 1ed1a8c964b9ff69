#include "portedit.h"

#include "settings/portrules.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <utility>

PortEdit::PortEdit(QWidget *parent) : QAbstractSpinBox(parent), m_beep(QApplication::beep) {}

std::int32_t PortEdit::value() const
{
    return readPort(text());
}

void PortEdit::setValue(std::int32_t value)
{
    lineEdit()->setText(QString::number(clampPort(value)));
}

void PortEdit::setBeep(std::function<void()> beep)
{
    m_beep = std::move(beep);
}

void PortEdit::stepBy(int steps)
{
    // In 64 bits, so that a text at the 32-bit limits steps without overflowing.
    const std::int64_t stepped = std::int64_t{value()} + std::clamp(steps, -1, 1);
    setValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(stepped, MinPort, MaxPort)));
}

QAbstractSpinBox::StepEnabled PortEdit::stepEnabled() const
{
    // At the limits a step sets the limit again: the buttons never grey out.
    return StepUpEnabled | StepDownEnabled;
}

void PortEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Only the arrow keys step.
        event->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The field takes Enter for itself, so it never reaches the dialog's default button.
        m_beep();
        return;
    default:
        break;
    }
    if (typesRefusedCharacter(*event)) {
        m_beep();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

bool PortEdit::typesRefusedCharacter(const QKeyEvent &event) const
{
    // With Ctrl held a key is a command such as paste, whatever text the platform attaches;
    // Ctrl with Alt is AltGr, which types.
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier))
        return false;
    const QString decimalPoint = locale().decimalPoint();
    const QString text = event.text();
    return std::any_of(text.begin(), text.end(), [&](QChar c) {
        const bool control = !c.isPrint();
        const bool numeric = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
                             QStringView(&c, 1) == decimalPoint;
        return !control && !numeric;
    });
}

void PortEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusOutEvent(event);
    // Only a move to another control of the window clamps: a window that closes or loses the
    // focus to another one leaves the text as typed.
    const QWidget *next = QApplication::focusWidget();
    if (!next || next == this || next->window() != window())
        return;
    const std::int32_t read = value();
    if (clampPort(read) != read)
        setValue(read);
}
