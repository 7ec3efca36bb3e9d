#pragma once
// CTextFile: a text file held as an array of lines (without line ends), loaded and saved whole, or
// written line by line as a stream (Create, Add, Close). Files are UTF-8; lines are read from LF or
// CRLF files and written with CRLF.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSaveFile;

class CTextFile : public QStringList {
public:
    CTextFile();
    // Closes an open stream (keeping what it wrote).
    virtual ~CTextFile();
    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;

    // Closes an open stream and removes every line.
    virtual void DeleteContents();
    // Closes the stream: TRUE when every streamed line was written and the file is in place.
    virtual BOOL Close();
    // Removes every line and opens path for streaming: from now on Add writes lines to the file. The
    // file appears (replacing an old one) when the stream is closed.
    virtual BOOL Create(const char* path);
    // Replaces the lines by the file's lines, right-trimmed of white space (a last line without a line
    // end counts too). FALSE when the file cannot be opened (the lines are gone) or reading fails (the
    // lines read so far stay). On success the file name becomes path.
    virtual BOOL Load(const char* path);
    // Writes every line (null path: the file name) beside the target and renames it over the target, so
    // a failed save leaves the old file whole. The file name is not changed.
    virtual BOOL Save(const char* path);
    // Adds a line, to the array or, while streaming, to the file (without any line feed or carriage
    // return of its own). The line is formatted printf-style, numbers in the C locale, only when the
    // format holds a "%" followed by a digit 1 to 9 or one of "+DLSU" in either case (see IsFormat);
    // otherwise the format text is the line. Outside text goes in through "%s", never as the format.
    virtual void Add(const char* format, ...);

    const QString& GetFileName() const { return m_strFileName; }
    BOOL IsStreaming() const { return m_pStream ? TRUE : FALSE; }

    // Whether Add formats this text rather than taking it literally.
    static bool IsFormat(const char* format);

protected:
    QString m_strFileName;
    std::unique_ptr<QSaveFile> m_pStream;
    int m_bStreamOk = 0;
};
