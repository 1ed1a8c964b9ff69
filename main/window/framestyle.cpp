#include "framestyle.h"

#include <QPainter>
#include <QRegion>
#include <QStyleOptionGroupBox>
#include <qdrawutil.h>

namespace {

// Between a check box's box and its caption.
constexpr int CheckBoxLabelSpacing = 3;
// From a group box's left edge to its caption, whose own blanks keep the frame off the text.
constexpr int CaptionIndent = 8;

} // namespace

int FrameStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                            const QWidget *widget) const
{
    if (metric == PM_CheckBoxLabelSpacing)
        return CheckBoxLabelSpacing;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect FrameStyle::subElementRect(SubElement element, const QStyleOption *option,
                                 const QWidget *widget) const
{
    // The style's own covers the box and the caption's text only, which in Tahoma leaves the
    // control's bottom row and right end dead.
    if (element == SE_CheckBoxClickRect)
        return option->rect;
    return QProxyStyle::subElementRect(element, option, widget);
}

QRect FrameStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                 SubControl subControl, const QWidget *widget) const
{
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control != CC_GroupBox || !box || box->text.isEmpty())
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QFontMetrics metrics = box->fontMetrics;
    const QRect caption(box->rect.left() + CaptionIndent, box->rect.top(),
                        metrics.horizontalAdvance(box->text), metrics.height());
    switch (subControl) {
    case SC_GroupBoxLabel:
        return caption;
    case SC_GroupBoxFrame:
        return box->rect.adjusted(0, caption.center().y() - box->rect.top(), 0, 0);
    case SC_GroupBoxContents:
        return box->rect.adjusted(0, caption.bottom() + 1 - box->rect.top(), 0, 0);
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

void FrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                    QPainter *painter, const QWidget *widget) const
{
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control != CC_GroupBox || !box || box->text.isEmpty()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // An etched frame with a gap where the caption is drawn.
    if (box->subControls & SC_GroupBoxFrame) {
        painter->save();
        painter->setClipRegion(QRegion(box->rect) -
                               QRegion(subControlRect(control, box, SC_GroupBoxLabel, widget)));
        qDrawShadeRect(painter, subControlRect(control, box, SC_GroupBoxFrame, widget),
                       box->palette, true, 1, 0);
        painter->restore();
    }
    QStyleOptionGroupBox part = *box;
    part.subControls = box->subControls & ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &part, painter, widget);
}
