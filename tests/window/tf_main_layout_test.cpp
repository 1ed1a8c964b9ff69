/*
 * Checks a newly built main window against its design: places, captions, states, fonts, menu, step
 * timer, tab order and the painted group box frames. Controls are looked up by object name, and
 * tables of expected values are compared with the live widgets in loops, where SCOPED_TRACE names
 * the row that failed. Some tests show the window first, because visibility, focus and exposure
 * depend on it. The frame tests render a group box with pictureOf and look for its line in the
 * pixels with frameTop. The caption width test covers the options dialog as well.
 */
#include "mainwindowfixture.h"
#include "support/printers.h"
#include "window/boardview.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

using TF_MainLayout = MainWindowFixture;

// QPushButton and QCheckBox are both caught by the QAbstractButton case. A widget of any other
// kind, such as BoardView, gives a null QString, which compares equal to the empty caption
// expected for DXDraw1.
QString captionOf(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    return {};
}

// The group box alone, without its controls.
QImage pictureOf(QGroupBox *box)
{
    // A new QImage holds undefined pixels, so DrawWindowBackground has to fill it; leaving out
    // DrawChildren keeps the controls off the picture. The picture has the box's own size, so a
    // pixel's coordinates are also the box's coordinates. RGB32 carries no transparency, which
    // lets pixels be compared as plain QRgb values.
    QImage picture(box->size(), QImage::Format_RGB32);
    box->render(&picture, {}, {}, QWidget::DrawWindowBackground);
    return picture;
}

// The row of the frame's top line, found beyond the caption's end.
int frameTop(const QImage &picture, QRgb background)
{
    // In a box 185 pixels wide this is column 177, a little inside the right edge.
    const int x = picture.width() - 8;
    int top = 0;
    // Goes down from row 0 to the first pixel that differs from the background. If the column has
    // no line, the result is the picture's height, one past its last row.
    while (top < picture.height() && picture.pixel(x, top) == background)
        ++top;
    return top;
}

} // namespace

TEST_F(TF_MainLayout, EveryControlStandsWhereTheDesignPutsItWithItsCaptionAndState)
{
    // One value stands for two properties. A Hidden control is still expected to be enabled,
    // because only Disabled turns the isEnabled check round.
    enum Shown { Enabled, Disabled, Hidden };
    const struct
    {
        const char *name;
        const char *className;
        const char *parent;
        // Relative to the parent named above, as QWidget::geometry reports it: B_UI_Step's {16,
        // 24, 113, 25} counts from the corner of GB_UI, not of the window.
        QRect geometry;
        QString caption;
        Shown shown;
    } controls[] = {
        {"DXDraw1", "BoardView", "centralWidget", {8, 8, 200, 200}, u""_s, Enabled},
        {"GroupBox1", "QGroupBox", "centralWidget", {214, 8, 185, 110}, u" Já "_s, Enabled},
        {"GB_Pohyb",
         "QGroupBox",
         "centralWidget",
         {405, 8, 185, 110},
         u" Ovládání hráče "_s,
         Enabled},
        {"B_Up", "QPushButton", "GB_Pohyb", {66, 24, 29, 25}, u"^"_s, Disabled},
        {"B_Right", "QPushButton", "GB_Pohyb", {99, 55, 27, 24}, u">"_s, Disabled},
        {"B_Down", "QPushButton", "GB_Pohyb", {66, 54, 29, 25}, u"v"_s, Disabled},
        {"B_Left", "QPushButton", "GB_Pohyb", {37, 54, 26, 25}, u"<"_s, Disabled},
        {"CHB_Keyboard",
         "QCheckBox",
         "GB_Pohyb",
         {9, 85, 152, 17},
         u"Ovladani sipkami klavesnice"_s,
         Enabled},
        {"GB_UI",
         "QGroupBox",
         "centralWidget",
         {214, 121, 376, 105},
         u" Umělá inteligence "_s,
         Enabled},
        {"B_UI_Step", "QPushButton", "GB_UI", {16, 24, 113, 25}, u"Provest krok"_s, Disabled},
        {"CHB_AutoUI",
         "QCheckBox",
         "GB_UI",
         {16, 55, 161, 17},
         u"Automaticky provadet kroky"_s,
         Disabled},
        {"Button1", "QPushButton", "GB_UI", {184, 24, 129, 25}, u"Vyber nejlepsi reseni"_s, Hidden},
        {"CHB_DeepMode",
         "QCheckBox",
         "GB_UI",
         {16, 72, 193, 17},
         u"Hluboky mod hleadni pokladu"_s,
         Hidden},
    };
    // isVisible is true only once all the ancestors are visible too, so the rows marked Enabled or
    // Disabled would fail on a window that is not shown.
    window.show();
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        const QWidget *widget = control<QWidget>(c.name);
        // A missing control ends the whole test here, before the pointer is used. The EXPECT
        // checks that follow let the remaining rows run after a mismatch.
        ASSERT_NE(widget, nullptr);
        // The lookup accepts any QWidget, so the actual class is compared by its meta-object name.
        EXPECT_STREQ(widget->metaObject()->className(), c.className);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        EXPECT_EQ(widget->geometry(), c.geometry);
        EXPECT_EQ(captionOf(widget), c.caption);
        EXPECT_EQ(widget->isVisible(), c.shown != Hidden);
        EXPECT_EQ(widget->isEnabled(), c.shown != Disabled);
        if (const auto *box = qobject_cast<const QCheckBox *>(widget)) {
            EXPECT_FALSE(box->isChecked());
        }
        // Screen readers and tests find a control by its caption.
        if (!c.caption.isEmpty() && c.shown != Hidden) {
            // The cast is needed because queryAccessibleInterface takes a non-const QObject.
            QAccessibleInterface *accessible =
                QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget));
            ASSERT_NE(accessible, nullptr);
            // Both sides are trimmed because the group box titles carry blanks at their ends: " Já
            // " is compared as "Já".
            EXPECT_EQ(accessible->text(QAccessible::Name).trimmed(), c.caption.trimmed());
        }
    }
}

TEST_F(TF_MainLayout, LabelsSizeToTheirTextAndValueLabelsEndAtTheGroupBoxsX178)
{
    const struct
    {
        const char *caption;
        const char *value;
        // Only the position is fixed for these labels; their size has to equal the size hint,
        // which follows from text and font.
        QPoint captionPlace;
        QString captionText;
    } rows[] = {
        {"Label1", "L_Nese", {16, 16}, u"Prave neseno:"_s},
        {"Label2", "L_Odneseno", {16, 32}, u"Celkove odneseno:"_s},
        {"Label3", "L_tahu_celkem", {16, 48}, u"Celkovy ocet tahu:"_s},
        {"Label4", "L_Tahu_zbyva", {16, 64}, u"Zbyvajici pocet tahu:"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.caption);
        const QLabel *caption = control<QLabel>(row.caption);
        const QLabel *value = control<QLabel>(row.value);
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(caption->parentWidget()->objectName(), u"GroupBox1"_s);
        EXPECT_EQ(caption->text(), row.captionText);
        EXPECT_EQ(caption->pos(), row.captionPlace);
        EXPECT_EQ(caption->size(), caption->sizeHint());
        EXPECT_EQ(value->text(), u"-"_s);
        EXPECT_EQ(value->y(), caption->y());
        // x plus width is the first column after the label. As the sum is fixed and not x, a
        // longer value has to start further left.
        EXPECT_EQ(value->x() + value->width(), 178);
        EXPECT_TRUE(value->alignment() & Qt::AlignRight);
    }
}

TEST_F(TF_MainLayout, TheWindowHasAFixedClientAreaBelowTheMenuAndNoMaximiseBox)
{
    window.show();
    // The sizes and the menu bar's height are compared once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.objectName(), u"F_Main"_s);
    EXPECT_EQ(window.windowTitle(), u"Tarvenka -- Orvelin (soutěžní číslo 46)"_s);
    const QWidget *client = window.centralWidget();
    EXPECT_EQ(client->size(), QSize(593, 235));
    EXPECT_EQ(client->y(), window.menuBar()->height());
    // The menu bar adds its height on top of the 235 pixels of client area instead of taking it
    // from them.
    EXPECT_EQ(window.size(), QSize(593, 235 + window.menuBar()->height()));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
}

TEST_F(TF_MainLayout, EveryControlUsesTahomaElevenPixelsHigh)
{
    QList<QWidget *> widgets = window.centralWidget()->findChildren<QWidget *>();
    // findChildren goes down through all levels but starts below the central widget, so the window
    // and its menu bar have to be added by hand.
    widgets << &window << window.menuBar();
    for (const QWidget *widget : widgets) {
        SCOPED_TRACE(widget->objectName().toStdString());
        // QFont::family gives the family that was asked for, so this holds even where Tahoma is
        // not installed and another font is drawn.
        EXPECT_EQ(widget->font().family(), u"Tahoma"_s);
        // pixelSize is -1 for a font whose size was set in points, so the size has to be set in
        // pixels.
        EXPECT_EQ(widget->font().pixelSize(), 11);
    }
}

TEST_F(TF_MainLayout, TheMenuHasTwoItemsWithoutSubItems)
{
    EXPECT_EQ(window.menuBar()->objectName(), u"MM_Main"_s);
    const QList<QAction *> items = window.menuBar()->actions();
    // Has to stop the test on a mismatch, because the loop below indexes two items.
    ASSERT_EQ(items.size(), 2);
    const struct
    {
        QString name;
        QString text;
    } expected[] = {{u"MI_NewGame"_s, u"Nová hra"_s}, {u"MI_Options"_s, u"Nastavení"_s}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->objectName(), expected[i].name);
        EXPECT_EQ(items[i]->text(), expected[i].text);
        // An action without a menu is triggered directly by a click on the menu bar.
        EXPECT_EQ(items[i]->menu(), nullptr);
        EXPECT_TRUE(items[i]->isEnabled());
    }
}

TEST_F(TF_MainLayout, TheStepTimerIsAPreciseFiftyMillisecondsAndDisabled)
{
    const QTimer *timer = window.findChild<QTimer *>(u"T_UI"_s);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 50);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    // A new window must not step by itself; the timer waits until something starts it.
    EXPECT_FALSE(timer->isActive());
}

TEST_F(TF_MainLayout, TabOrderRunsThroughTheGroupBoxesInDesignOrder)
{
    const QStringList expected{u"B_Up"_s,       u"B_Right"_s,      u"B_Down"_s,
                               u"B_Left"_s,     u"CHB_Keyboard"_s, u"B_UI_Step"_s,
                               u"CHB_AutoUI"_s, u"Button1"_s,      u"CHB_DeepMode"_s};
    QStringList chain;
    QWidget *first = control<QWidget>("B_Up");
    QWidget *walker = first;
    do {
        // The focus chain is a ring that also holds widgets which take no focus, so others are
        // passed over by name. Hidden and disabled controls stay in the chain, which is why
        // Button1 and CHB_DeepMode are expected.
        if (expected.contains(walker->objectName()))
            chain.append(walker->objectName());
        // Starting at B_Up makes the collected list begin there, and the ring leads back to it to
        // end the loop. The test comes after the step because walker equals first at the start.
        walker = walker->nextInFocusChain();
    } while (walker != first);
    EXPECT_EQ(chain, expected);
    // The board and the group boxes take no focus.
    for (const char *name : {"DXDraw1", "GroupBox1", "GB_Pohyb", "GB_UI"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(control<QWidget>(name)->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(TF_MainLayout, TheFocusStartsOnTheKeyboardCheckBox)
{
    window.show();
    window.activateWindow();
    // focusWidget is null while no window of the application is active, so activation has to be
    // waited for.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // This is also the first enabled control in the tab order, since the four move buttons before
    // it are disabled in a new window.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"CHB_Keyboard"_s);
}

TEST_F(TF_MainLayout, EveryCaptionOfBothWindowsFitsItsControlsDesignedWidth)
{
    // Of a label the whole width; of a check box or a button what its style leaves for text.
    const struct
    {
        // Both windows have a Label1 and a Label2, so each row names the window to search.
        const QWidget *window;
        const char *name;
        // The designed width is written out because a label sizes itself to its text; measured
        // against its own width it would fit whatever it says.
        int width;
        int height;
    } controls[] = {
        {&window, "Label1", 70, 13},        {&window, "Label2", 92, 13},
        {&window, "Label3", 91, 13},        {&window, "Label4", 101, 13},
        {&window, "B_Up", 29, 25},          {&window, "B_Right", 27, 24},
        {&window, "B_Down", 29, 25},        {&window, "B_Left", 26, 25},
        {&window, "CHB_Keyboard", 152, 17}, {&window, "B_UI_Step", 113, 25},
        {&window, "CHB_AutoUI", 161, 17},   {&window, "Button1", 129, 25},
        {&window, "CHB_DeepMode", 193, 17}, {&options, "Label1", 36, 13},
        {&options, "Label2", 24, 13},       {&options, "B_OK", 75, 25},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        const QWidget *widget = c.window->findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr);
        const QRect designed(0, 0, c.width, c.height);
        int room = c.width;
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            // initFrom copies the widget's state, font metrics and direction, and also its current
            // rectangle, so the designed one has to be set afterwards.
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = designed;
            option.text = button->text();
            const bool checkBox = qobject_cast<const QCheckBox *>(widget) != nullptr;
            // The style takes its own share off the designed width, such as the indicator and its
            // gap in a check box. Of CHB_Keyboard's 152 pixels only the rest is room for the
            // caption.
            room = widget->style()
                       ->subElementRect(checkBox ? QStyle::SE_CheckBoxContents
                                                 : QStyle::SE_PushButtonContents,
                                        &option, widget)
                       .width();
        }
        const QFontMetrics metrics(widget->font());
        // The message names the family really in use, as a substitute for Tahoma may have wider
        // letters.
        EXPECT_LE(metrics.horizontalAdvance(captionOf(widget)), room)
            << "in " << QFontInfo(widget->font()).family().toStdString();
        EXPECT_LE(metrics.height(), c.height);
    }
}

TEST_F(TF_MainLayout, GroupBoxFramesRunThroughTheirCaptionsAndCrossNoControl)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char *name : {"GroupBox1", "GB_Pohyb", "GB_UI"}) {
        SCOPED_TRACE(name);
        QGroupBox *box = control<QGroupBox>(name);
        const QImage picture = pictureOf(box);
        // The middle of the box is plain background because pictureOf leaves the controls out; in
        // a 185 by 110 box this is pixel (92, 55).
        const QRgb background = picture.pixel(box->width() / 2, box->height() / 2);

        // The top line lies in the caption's middle row.
        const int captionHeight = QFontMetrics(box->font()).height();
        // With a font 13 pixels high the line is expected at row 6, and rows 5 to 7 pass.
        EXPECT_NEAR(frameTop(picture, background), captionHeight / 2, 1);

        // Only direct children have a geometry in the box's coordinates, which are the picture's
        // too. Hidden controls are included.
        for (const QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            SCOPED_TRACE(child->objectName().toStdString());
            const QRect place = child->geometry();
            for (int y = place.top(); y <= place.bottom(); ++y) {
                for (int px = place.left(); px <= place.right(); ++px) {
                    if (picture.pixel(px, y) != background) {
                        ADD_FAILURE() << "the frame crosses it at " << px << ", " << y;
                        // Together with the break this ends both loops, so a control that is
                        // crossed reports one failure and not one for every pixel.
                        y = place.bottom();
                        break;
                    }
                }
            }
        }
    }
}

TEST_F(TF_MainLayout, GroupBoxCaptionsStandEightPixelsInWhereTheTopLineBreaksOff)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char *name : {"GroupBox1", "GB_Pohyb", "GB_UI"}) {
        SCOPED_TRACE(name);
        QGroupBox *box = control<QGroupBox>(name);
        const QImage picture = pictureOf(box);
        const QRgb background = picture.pixel(box->width() / 2, box->height() / 2);
        const int top = frameTop(picture, background);
        // The caption's blanks, at its two ends, keep the line off its letters.
        constexpr int Indent = 8;
        // The title is measured with its blanks. If it were 20 pixels wide, end would be 28: the
        // line has to show at columns 7 and 28, and background at 8 and 27.
        const int end = Indent + QFontMetrics(box->font()).horizontalAdvance(box->title());
        EXPECT_NE(picture.pixel(Indent - 1, top), background);
        EXPECT_EQ(picture.pixel(Indent, top), background);
        EXPECT_EQ(picture.pixel(end - 1, top), background);
        EXPECT_NE(picture.pixel(end, top), background);
    }
}
