#include "CMetaFileDC.h"

namespace {
// One pixel per 0.01 inch: 100 dots per inch, so fonts given in points keep their size.
constexpr int kDotsPerMetre = 3937;
// The largest picture side held: 2 m of paper.
constexpr int kMaxSide = 8000;
} // namespace

CMetaFileDC::CMetaFileDC() : CDC(&m_painter, &m_image) {}

CMetaFileDC::~CMetaFileDC() {
    if (m_painter.isActive())
        m_painter.end();
}

BOOL CMetaFileDC::Create(int cx, int cy) {
    Close();
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide)
        return FALSE;
    m_image = QImage(cx, cy, QImage::Format_RGB32);
    if (m_image.isNull())
        return FALSE;
    m_image.setDotsPerMeterX(kDotsPerMetre);
    m_image.setDotsPerMeterY(kDotsPerMetre);
    m_image.fill(Qt::white);
    if (!m_painter.begin(&m_image))
        return FALSE;
    SetPrinting(true);
    return TRUE;
}

QImage CMetaFileDC::Close() {
    if (m_painter.isActive())
        m_painter.end();
    QImage picture = m_image;
    m_image = QImage();
    return picture;
}
