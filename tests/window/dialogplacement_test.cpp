/*
 * Checks that a dialog is centred on its owner and then moved right or down if it would begin
 * before the desktop's left or top edge.
 */
#include "dialog/dialogplacement.h"

#include <QRect>
#include <QSize>

#include <gtest/gtest.h>

TEST(DialogPlacement, CentresOnTheOwnerAndHoldsAtTheDesktopsLeftAndTopEdges)
{
    const QRect desktop(0, 0, 1920, 1080);
    // In the first case x = 100 + (606 - 290) / 2 = 258 and y = 50 + (300 - 124) / 2 = 138. With a
    // larger dialog (3 - 6) / 2 is -1, not -2, which gives 99 and 49. In the last case y = -300 +
    // 88 = -212 is raised to the desktop's top, -200.
    const struct
    {
        const char *name;
        QRect owner;
        QSize dialog;
        QRect desktop;
        QPoint place;
    } cases[] = {
        {"centred", {100, 50, 606, 300}, {290, 124}, desktop, {258, 138}},
        {"odd differences round down", {100, 50, 607, 301}, {290, 124}, desktop, {258, 138}},
        {"a larger dialog rounds towards zero", {100, 50, 3, 3}, {6, 6}, desktop, {99, 49}},
        {"held at the left edge", {-500, 50, 606, 300}, {290, 124}, desktop, {0, 138}},
        {"held at the top edge", {100, -250, 606, 300}, {290, 124}, desktop, {258, 0}},
        {"held at both", {-600, -400, 606, 300}, {290, 124}, desktop, {0, 0}},
        {"not held at the right and bottom edges",
         {1700, 1000, 606, 300},
         {290, 124},
         desktop,
         {1858, 1088}},
        {"a desktop that begins left of and above the origin",
         {-1900, -300, 606, 300},
         {290, 124},
         {-1920, -200, 3840, 1280},
         {-1742, -200}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(centredDialogPlace(c.owner, c.dialog, c.desktop), c.place);
    }
}
