/*
 * Drives a PortEdit through key, mouse, wheel, clipboard and focus events and checks the text
 * shown, the number value() reads and the beeps. The fixture supplies the window, the field and a
 * second control to move the focus to; the table test runs its rows one after another on that same
 * field, each as start value, typing, paste and one closing step. The rows rest on one
 * distinction: setValue(), a step and leaving for the sibling bring a number into 1 to 65535,
 * while typing and pasting leave it as entered.
 */
#include "dialog/portedit.h"
#include "support/printers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What ends a case once its text has been typed and pasted.
enum class Then {
    Nothing,
    KeyUp,
    KeyDown,
    // Qt's own spin boxes step by ten while Ctrl is held; the Ctrl rows expect a step of one.
    CtrlUp,
    CtrlWheelUp,
    PageUp,
    ButtonUp,
    ButtonDown,
    Enter,
    Backspace,
    // A letter typed with AltGr, which arrives with Ctrl and Alt held.
    AltGrLetter,
    // The focus moves to another control of the window.
    LeaveForSibling,
    // The window closes with the focus still in the field.
    CloseWindow,
    // Another window of the application takes the focus.
    ActivateAnotherWindow,
};

// The port field in a window of its own, next to another control, with the beeps counted.
class PortEditTest : public ::testing::Test
{
protected:
    PortEditTest()
    {
        // Created before the sibling, which puts it first in the tab order: Tab from the field
        // then lands on the sibling, as LeaveForSibling needs.
        field = new PortEdit(&window);
        sibling = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(sibling);
        field->setBeep([this] { ++beeps; });
    }

    void SetUp() override { showWindow(); }

    // Called again by the table test when a case has hidden the window or left it inactive. A
    // failed wait ends only this function, not its caller.
    void showWindow()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The field takes the focus as by Tab, with its whole text selected.
    void focusField()
    {
        // Taking the focus away first makes the next call a real focus change; on a field that
        // already has the focus it would do nothing, and the text would not be selected again.
        sibling->setFocus();
        field->setFocus(Qt::TabFocusReason);
    }

    void type(const QString &text)
    {
        // toLatin1() gives 0 for a character outside Latin-1, so typed texts must stay within it.
        // The letter đ does not, and goes in through its own event in then().
        for (const QChar c : text)
            QTest::keyClick(field, c.toLatin1());
    }

    void paste(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }

    void clickButton(QStyle::SubControl button)
    {
        // The style works out a button's place from this option, so the click follows whatever
        // style is in use instead of fixed coordinates.
        QStyleOptionSpinBox option;
        option.initFrom(field);
        option.subControls = QStyle::SC_All;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect place =
            field->style()->subControlRect(QStyle::CC_SpinBox, &option, button, field);
        QTest::mouseClick(field, Qt::LeftButton, {}, place.center());
    }

    void then(Then step)
    {
        switch (step) {
        case Then::Nothing:
            return;
        case Then::KeyUp:
            return QTest::keyClick(field, Qt::Key_Up);
        case Then::KeyDown:
            return QTest::keyClick(field, Qt::Key_Down);
        case Then::CtrlUp:
            return QTest::keyClick(field, Qt::Key_Up, Qt::ControlModifier);
        case Then::CtrlWheelUp: {
            const QPointF centre = QRectF(field->rect()).center();
            // An angle delta of 120 is one notch of an ordinary wheel, so the case expects a
            // single step.
            QWheelEvent wheel(centre, field->mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(field, &wheel);
            return;
        }
        case Then::PageUp:
            return QTest::keyClick(field, Qt::Key_PageUp);
        case Then::ButtonUp:
            return clickButton(QStyle::SC_SpinBoxUp);
        case Then::ButtonDown:
            return clickButton(QStyle::SC_SpinBoxDown);
        case Then::Enter:
            return QTest::keyClick(field, Qt::Key_Return);
        case Then::Backspace:
            return QTest::keyClick(field, Qt::Key_Backspace);
        case Then::AltGrLetter: {
            QKeyEvent letter(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier,
                             u"đ"_s);
            QCoreApplication::sendEvent(field, &letter);
            return;
        }
        case Then::LeaveForSibling:
            return QTest::keyClick(field, Qt::Key_Tab);
        case Then::CloseWindow:
            // close() hides the window without deleting it, so the field can still be read
            // afterwards.
            window.close();
            return;
        case Then::ActivateAnotherWindow: {
            QWidget elsewhere;
            auto *edit = new QLineEdit(&elsewhere);
            // Chosen before the window is shown, so the edit gets the focus once the window is
            // active. The checks below make sure the focus really left the field; without that, an
            // unchanged text would prove nothing.
            edit->setFocus();
            elsewhere.show();
            elsewhere.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
            EXPECT_TRUE(edit->hasFocus());
            return;
        }
        }
    }

    QWidget window;
    // Owned by window through the Qt parent, as is sibling.
    PortEdit *field;
    QLineEdit *sibling;
    // A running total over all rows of a test; a case has to compare the difference.
    int beeps = 0;
};

} // namespace

TEST_F(PortEditTest, SettingClampsIntoThePortRangeAndShowsDecimal)
{
    // The lower end is 1, so 0, -5 and INT32_MIN all show 1, and 70000 shows 65535. Comparing the
    // text also catches a group separator in 8080.
    const struct
    {
        std::int32_t set;
        QString shown;
    } cases[] = {{0, u"1"_s},         {-5, u"1"_s},        {1, u"1"_s},        {8080, u"8080"_s},
                 {65535, u"65535"_s}, {70000, u"65535"_s}, {INT32_MIN, u"1"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        field->setValue(c.set);
        EXPECT_EQ(field->text(), c.shown);
    }
}

// A step starts from the number read, moves by one and then clamps: 0 goes up to 1, 70000 goes
// down to 69999 and so to 65535, and abc, which reads as 1, goes up to 2. One more than 2147483647
// does not fit in 32 bits, yet the row still expects 65535. Leaving for the sibling clamps 70000,
// but +5 is in range and keeps its sign, and abc stays although it reads as 1.
TEST_F(PortEditTest, KeysAndFocusMovesGiveTheTextShownAndTheValueRead)
{
    const struct
    {
        const char *name;
        std::int32_t start;
        // Replaces the selected start text; an empty text types nothing and leaves the start text
        // selected for the paste or step that follows.
        QString typed;
        std::optional<QString> pasted;
        Then then;
        QString shown;
        // May lie outside the port range, since a typed 70000 is read as it stands until a step or
        // leaving clamps it.
        std::int32_t read;
        int beeps;
        // Decides which decimal separator can be typed: with the Czech comma, 1.5 loses its point
        // to a beep and becomes 15, while 1,5 stays and reads as 1.
        QLocale locale = QLocale::c();
    } cases[] = {
        {"digits replace the selected text", 8080, u"12"_s, {}, Then::Nothing, u"12"_s, 12, 0},
        {"0 reads as 0", 8080, u"0"_s, {}, Then::Nothing, u"0"_s, 0, 0},
        {"70000 reads as 70000", 8080, u"70000"_s, {}, Then::Nothing, u"70000"_s, 70000, 0},
        {"a sign", 8080, u"+5"_s, {}, Then::Nothing, u"+5"_s, 5, 0},
        {"a negative number", 8080, u"-5"_s, {}, Then::Nothing, u"-5"_s, -5, 0},
        {"a sign alone reads as 1", 8080, u"-"_s, {}, Then::Nothing, u"-"_s, 1, 0},
        {"a letter is refused", 8080, u"4a"_s, {}, Then::Nothing, u"4"_s, 4, 1},
        {"a blank is refused", 8080, u"4 "_s, {}, Then::Nothing, u"4"_s, 4, 1},
        {"a letter typed with AltGr is refused", 8080, u"4"_s, {}, Then::AltGrLetter, u"4"_s, 4, 1},
        {"the locale's decimal comma",
         8080,
         u"1,5"_s,
         {},
         Then::Nothing,
         u"1,5"_s,
         1,
         0,
         QLocale(QLocale::Czech)},
        {"a point where the locale has a comma",
         8080,
         u"1.5"_s,
         {},
         Then::Nothing,
         u"15"_s,
         15,
         1,
         QLocale(QLocale::Czech)},
        {"the locale's decimal point", 8080, u"1.5"_s, {}, Then::Nothing, u"1.5"_s, 1, 0},
        {"a pasted text is kept unfiltered", 8080, u""_s, u"abc"_s, Then::Nothing, u"abc"_s, 1, 0},
        {"a paste with blanks", 8080, u""_s, u" 80"_s, Then::Nothing, u" 80"_s, 80, 0},
        {"Enter is refused", 8080, u"5"_s, {}, Then::Enter, u"5"_s, 5, 1},
        {"Backspace is a control key", 8080, u"12"_s, {}, Then::Backspace, u"1"_s, 1, 0},
        {"up steps by one", 8080, u""_s, {}, Then::KeyUp, u"8081"_s, 8081, 0},
        {"down steps by one", 8080, u""_s, {}, Then::KeyDown, u"8079"_s, 8079, 0},
        {"up stops at 65535", 65535, u""_s, {}, Then::KeyUp, u"65535"_s, 65535, 0},
        {"down stops at 1", 1, u""_s, {}, Then::KeyDown, u"1"_s, 1, 0},
        {"up from 0 reads 0 first", 8080, u"0"_s, {}, Then::KeyUp, u"1"_s, 1, 0},
        {"down from 70000 reads 70000 first",
         8080,
         u"70000"_s,
         {},
         Then::KeyDown,
         u"65535"_s,
         65535,
         0},
        {"up from rejected text steps from 1", 8080, u""_s, u"abc"_s, Then::KeyUp, u"2"_s, 2, 0},
        {"up at the 32-bit limit", 8080, u"2147483647"_s, {}, Then::KeyUp, u"65535"_s, 65535, 0},
        {"down at the 32-bit limit", 8080, u"-2147483648"_s, {}, Then::KeyDown, u"1"_s, 1, 0},
        {"Ctrl with up still steps by one", 8080, u""_s, {}, Then::CtrlUp, u"8081"_s, 8081, 0},
        {"Ctrl with the wheel still steps by one",
         8080,
         u""_s,
         {},
         Then::CtrlWheelUp,
         u"8081"_s,
         8081,
         0},
        {"page up does not step", 8080, u""_s, {}, Then::PageUp, u"8080"_s, 8080, 0},
        {"the up button", 8080, u""_s, {}, Then::ButtonUp, u"8081"_s, 8081, 0},
        {"the up button from 70000", 8080, u"70000"_s, {}, Then::ButtonUp, u"65535"_s, 65535, 0},
        {"the down button stops at 1", 1, u""_s, {}, Then::ButtonDown, u"1"_s, 1, 0},
        {"the down button from 70000",
         8080,
         u"70000"_s,
         {},
         Then::ButtonDown,
         u"65535"_s,
         65535,
         0},
        {"leaving clamps 0", 8080, u"0"_s, {}, Then::LeaveForSibling, u"1"_s, 1, 0},
        {"leaving clamps 70000", 8080, u"70000"_s, {}, Then::LeaveForSibling, u"65535"_s, 65535, 0},
        {"leaving keeps a text in range as typed",
         8080,
         u"+5"_s,
         {},
         Then::LeaveForSibling,
         u"+5"_s,
         5,
         0},
        {"leaving keeps rejected text", 8080, u""_s, u"abc"_s, Then::LeaveForSibling, u"abc"_s, 1,
         0},
        {"closing the window does not clamp",
         8080,
         u"70000"_s,
         {},
         Then::CloseWindow,
         u"70000"_s,
         70000,
         0},
        {"another window taking the focus does not clamp",
         8080,
         u"70000"_s,
         {},
         Then::ActivateAnotherWindow,
         u"70000"_s,
         70000,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Key and focus events need an active window, and the case before may have closed it or
        // activated another.
        if (!window.isVisible() || !window.isActiveWindow())
            showWindow();
        field->setLocale(c.locale);
        // Leaves the field while it still holds the previous case's text, so any clamping happens
        // before the new start value is set.
        sibling->setFocus();
        field->setValue(c.start);
        focusField();
        // Taken after the field is set up, so that only the typing, the paste and the closing step
        // count.
        const int beepsBefore = beeps;
        type(c.typed);
        if (c.pasted)
            paste(*c.pasted);
        then(c.then);
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_EQ(field->value(), c.read);
        EXPECT_EQ(beeps - beepsBefore, c.beeps);
    }
}
