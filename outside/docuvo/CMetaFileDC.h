#pragma once
// CMetaFileDC: the drawing context of a report picture. It draws on an image of the picture's size,
// one pixel per logical unit (0.01 inch), y downwards, white to begin with; closing it hands the
// picture over.
#include "outside/vunlib/CDC.h"

#include <QImage>
#include <QPainter>

class CMetaFileDC : public CDC {
public:
    CMetaFileDC();
    ~CMetaFileDC() override;

    // Starts a picture of cx by cy units; FALSE for an empty size or one too large to hold.
    BOOL Create(int cx, int cy);
    BOOL IsOpen() const { return m_painter.isActive() ? TRUE : FALSE; }
    // Ends drawing and answers the picture (null when none was made).
    QImage Close();

private:
    QImage m_image;
    QPainter m_painter;
};
