#include "boardpicture.h"

#include "base/integerreader.h"

#include <QColor>
#include <QFont>
#include <QPainter>

namespace {

const QColor PlayerColour(0, 255, 0);
const QColor HomeColour(0, 0, 255);
const QColor RivalColour(0, 128, 0);
const QColor EmptyColour(255, 255, 255);
const QColor WallColour(255, 0, 0);
const QColor TreasureColour(255, 255, 0);
const QColor OutlineColour(0, 0, 0);
// The window-text colour of the standard colour scheme.
const QColor TextColour(0, 0, 0);
constexpr int TextOffset = 5;
constexpr int TextPointSize = 8;

// The first condition that applies wins.
QColor cellColour(const TGameState &state, TPoint cell)
{
    if (cell == state.PlayerPos)
        return PlayerColour;
    if (cell == state.HomePos)
        return HomeColour;
    if (cell == state.RivalPos)
        return RivalColour;
    switch (cellAt(state.Board, cell).Kind) {
    case TCellKind::ckEmpty:
        return EmptyColour;
    case TCellKind::ckWall:
        return WallColour;
    case TCellKind::ckTreasure:
        return TreasureColour;
    }
    return EmptyColour;
}

} // namespace

QImage boardPicture(const TGameState &state)
{
    QImage picture(BoardPictureSize, BoardPictureSize, QImage::Format_RGB32);
    QPainter painter(&picture);
    QFont font;
    font.setPointSize(TextPointSize);
    painter.setFont(font);
    painter.setPen(TextColour);
    painter.setBackgroundMode(Qt::OpaqueMode);
    const int ascent = painter.fontMetrics().ascent();
    // Rows outside, columns inside: a number too wide for its square is covered by the squares
    // drawn after it.
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x) {
            const TPoint cell{x, y};
            const QColor fill = cellColour(state, cell);
            const QRect square(x * BoardCellSize, y * BoardCellSize, BoardCellSize, BoardCellSize);
            painter.fillRect(square, OutlineColour);
            painter.fillRect(square.adjusted(1, 1, -1, -1), fill);
            const TCell &content = cellAt(state.Board, cell);
            if (content.Kind == TCellKind::ckTreasure) {
                painter.setBackground(fill);
                // The text's top-left corner is given; drawText() takes its baseline.
                painter.drawText(square.topLeft() + QPoint(TextOffset, TextOffset + ascent),
                                 decimalText(content.Value));
            }
        }
    }
    return picture;
}
