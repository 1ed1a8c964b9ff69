#pragma once

#include <QAbstractSpinBox>

#include <cstdint>
#include <functional>

class QFocusEvent;
class QKeyEvent;

// The port field: an edit with two small arrow buttons. Unlike QSpinBox it neither validates
// nor clamps what the user types: reading takes the text unchanged, and only setting a
// value, stepping and leaving for another control of the window clamp it into 1..65535.
class PortEdit : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit PortEdit(QWidget *parent = nullptr);

    // The text read by the integer reader, unclamped; text that it rejects reads as 1.
    std::int32_t value() const;
    // Shows the value clamped into 1..65535, in decimal.
    void setValue(std::int32_t value);

    // What sounds when a key is refused: QApplication::beep until replaced.
    void setBeep(std::function<void()> beep);

    // One step up or down whatever the modifiers or the wheel's speed, from the value read.
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool typesRefusedCharacter(const QKeyEvent &event) const;

    std::function<void()> m_beep;
};
