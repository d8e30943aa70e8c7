#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include <vector>

// The canvas's frame as the screen shows it at a device pixel ratio: each device pixel takes the colour of
// the frame pixel that holds its centre. Which frame pixel that is depends on the device pixel alone, never
// on the area being drawn, so that a repainted area meets the pixels around it without a seam at any scale.
class ScaledFrame {
public:
    // Shows `frame`, which stays owned by the caller and must outlive this.
    explicit ScaledFrame(const QImage& frame);

    // Draws the device pixels that an area of frame pixels touches, even in part. The painter draws on a
    // device of this ratio; its transform is left as it was found.
    void draw(QPainter& painter, const QRect& area, qreal ratio);

private:
    QRect deviceArea(const QRect& area, qreal ratio) const;
    QImage part(const QRect& deviceArea, qreal ratio);
    void prepare(qreal ratio);

    const QImage& m_frame;
    qreal m_ratio = 0;
    // For each device column and row, the frame column and row it shows.
    std::vector<int> m_sourceColumn;
    std::vector<int> m_sourceRow;
};
