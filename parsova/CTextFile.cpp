/*
 * Keeps text lines in memory or streams them straight to disk, depending on whether a stream is
 * open. Load splits the file into lines chunk by chunk and Save writes them back in blocks, while
 * Create switches Add from the array to the file until Close commits it. A failed streamed write
 * is remembered in the stream status, so the caller learns of it from Close and not from Add.
 */
#include "parsova/CTextFile.h"

#include "parsova/NumberText.h"

#include <QFile>
#include <QSaveFile>

#include <cstdarg>
#include <cstring>

namespace {

constexpr qint64 kReadChunk = 1 << 20;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The line in data[0, size), right-trimmed, as text.
QString trimmedLine(const char* data, qsizetype size) {
    // Trimming bytes before decoding cannot split a character, because every byte of a multi-byte
    // UTF-8 sequence is above 0x7F. It also drops the CR of a CRLF pair.
    while (size > 0 && isBlank(data[size - 1]))
        --size;
    return QString::fromUtf8(data, size);
}

QString pathOf(const char* path) {
    return QFile::decodeName(QByteArray(path));
}

} // namespace

CTextFile::CTextFile() = default;

CTextFile::~CTextFile() {
    DeleteContents();
}

void CTextFile::DeleteContents() {
    if (m_pStream)
        Close();
    clear();
}

BOOL CTextFile::Close() {
    if (!m_pStream)
        return FALSE;
    // The commit is skipped after a failed write; destroying the uncommitted QSaveFile then
    // discards its temporary file and leaves the old target in place.
    const bool ok = m_bStreamOk && m_pStream->commit();
    m_pStream.reset();
    m_bStreamOk = 0;
    return ok ? TRUE : FALSE;
}

BOOL CTextFile::Create(const char* path) {
    DeleteContents();
    if (!path || !*path)
        return FALSE;
    // The stream becomes a member only once it is open, so after a failed Create the object is not
    // streaming and Add still goes to the array.
    auto stream = std::make_unique<QSaveFile>(pathOf(path));
    if (!stream->open(QIODevice::WriteOnly))
        return FALSE;
    m_pStream = std::move(stream);
    m_bStreamOk = 1;
    return TRUE;
}

BOOL CTextFile::Load(const char* path) {
    clear();
    if (!path)
        return FALSE;
    QFile file(pathOf(path));
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    // Holds the start of a line whose LF has not been read yet. With chunks "ab\ncd" and "ef\n",
    // "ab" is added at once, "cd" waits here, and the second chunk completes "cdef".
    QByteArray pending;
    QByteArray chunk(kReadChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), kReadChunk);
        if (got < 0)
            return FALSE;
        if (got == 0)
            break;
        const char* data = chunk.constData();
        qint64 from = 0;
        while (from < got) {
            const void* lf = std::memchr(data + from, '\n', size_t(got - from));
            if (!lf) {
                pending.append(data + from, got - from);
                break;
            }
            const qint64 at = static_cast<const char*>(lf) - data;
            if (pending.isEmpty()) {
                append(trimmedLine(data + from, at - from));
            } else {
                pending.append(data + from, at - from);
                append(trimmedLine(pending.constData(), pending.size()));
                pending.clear();
            }
            from = at + 1;
        }
    }
    // A file ending in LF leaves nothing pending, so "a\n" gives one line and no empty line after
    // it.
    if (!pending.isEmpty())
        append(trimmedLine(pending.constData(), pending.size()));
    m_strFileName = pathOf(path);
    return TRUE;
}

BOOL CTextFile::Save(const char* path) {
    const QString target = path ? pathOf(path) : m_strFileName;
    if (target.isEmpty())
        return FALSE;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    QByteArray block;
    for (const QString& line : std::as_const(*this)) {
        block += line.toUtf8();
        block += "\r\n";
        // The block is tested after whole lines, so it may pass the threshold by part of a line
        // before it is written and emptied.
        if (block.size() >= kReadChunk) {
            if (file.write(block) != block.size()) {
                file.cancelWriting();
                return FALSE;
            }
            block.clear();
        }
    }
    if (!block.isEmpty() && file.write(block) != block.size()) {
        file.cancelWriting();
        return FALSE;
    }
    return file.commit() ? TRUE : FALSE;
}

bool CTextFile::IsFormat(const char* format) {
    if (!format)
        return false;
    // Looks at the character after each percent sign: "%s" and "%5.2f" qualify, while "50% of" and
    // "%.2f" stay literal. The test for the terminator is needed because strchr would find it in
    // the set.
    for (const char* p = std::strchr(format, '%'); p; p = std::strchr(p + 1, '%')) {
        const char next = p[1];
        if (next != '\0' && ((next >= '1' && next <= '9') || std::strchr("+DdLlSsUu", next)))
            return true;
    }
    return false;
}

void CTextFile::Add(const char* format, ...) {
    QString line;
    if (IsFormat(format)) {
        va_list args;
        va_start(args, format);
        line = QString::fromUtf8(parsova::formatList(format, args));
        va_end(args);
    } else if (format) {
        line = QString::fromUtf8(format);
    }
    if (!m_pStream) {
        append(line);
        return;
    }
    // Embedded line ends would split one Add into several file lines. The array branch above keeps
    // them.
    line.remove(QLatin1Char('\n'));
    line.remove(QLatin1Char('\r'));
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (m_pStream->write(bytes) != bytes.size())
        m_bStreamOk = 0;
}
