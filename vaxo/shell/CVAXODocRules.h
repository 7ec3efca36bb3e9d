#pragma once
// Pure rules of the scan document: technique names, the modified mark in titles and the message for a
// file that no file object reads. Kept apart from the document so they are testable without a window.
#include <QByteArray>
#include <QString>

namespace scandoc {

// The technique's name ("TOFD", "Encoded Corrosion", ...); empty for a number without one.
QString techniqueName(int technique);

// The title a document shows: text with one "*" appended when modified, unless text is empty or already
// ends in "*".
QString markedTitle(const QString& text, bool modified);
// text without the one "*" markedTitle appends.
QString unmarkedTitle(const QString& text);

// The suffix of "Import library(s) do not support the specified file type%s" for a file that starts with
// start: "\n\n[Header: " + the printable characters of its first 79 bytes + "]", or empty. Line feed,
// carriage return and tab read as a blank, 0xE6 and 0xB5 as a micro sign; any other byte outside 32..127
// ends the text.
QString unsupportedFileSuffix(const QByteArray& start);

} // namespace scandoc
