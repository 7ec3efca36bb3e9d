/*
 * Sets up the default axes and moves the record to and from a device; Load expects a tag and a
 * length ahead of the body.
 */
#include "UTFn15.h"
#include "UTSettingsIO.h"
#include <QIODevice>
#include <QtEndian>

namespace {
constexpr qint64 kMaxManipRecord = 1 << 20;
}

UTFn15::UTFn15() {
    for (int i = 0; i < kUTMaxAxes; ++i) {
        m_Axes[i].m_Name = QStringLiteral("Axis %1").arg(i + 1);
        m_Axes[i].m_Encoder = int16_t(i);
    }
}

BOOL UTFn15::SetNumAxes(int n) {
    if (n < 0 || n > kUTMaxAxes)
        return FALSE;
    // Lowering the count only hides the upper axes from GetAxis; their settings stay and return
    // when it is raised.
    m_NumAxes = n;
    return TRUE;
}

BOOL UTFn15::Save(QIODevice* file) const {
    if (!file)
        return FALSE;
    corvat::UTWriter w;
    corvat::WriteManip(w, *this);
    return file->write(w.Buffer()) == w.Buffer().size() ? TRUE : FALSE;
}

BOOL UTFn15::Load(QIODevice* file) {
    if (!file)
        return FALSE;
    QByteArray head = file->read(8);
    if (head.size() != 8 || !head.startsWith("MANP"))
        return FALSE;
    const qint64 len = qFromLittleEndian<uint32_t>(head.constData() + 4);
    // A sequential device can't tell its size, so only the 1 MiB cap applies; the length is
    // checked before the body is read.
    const qint64 left = file->isSequential() ? kMaxManipRecord : file->size() - file->pos();
    if (len > kMaxManipRecord || len > left)
        return FALSE;
    QByteArray body = file->read(len);
    if (body.size() != len)
        return FALSE;
    return corvat::ReadManip(corvat::UTReader(body.constData(), body.size()), *this) ? TRUE : FALSE;
}
