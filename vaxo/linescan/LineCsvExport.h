#pragma once
// The per-channel CSV export of a line scan: one file per channel with waveform samples, one line per
// sample index and one value per A-scan (columns are scan positions), written in the C locale with CRLF.
#include <QString>

class CUTTofd;

namespace linecsv {

// The file of channel id for a base path: the name loses a "(Chan ...)" suffix (and the blanks
// before it) and gets "(Chan %d)"; folder and extension stay. scan.csv gives scan(Chan 1).csv.
QString ChannelPath(const QString& basePath, int id);
// Whether a record holds samples to export (a buffer, samples and A-scans).
bool HasSamples(const CUTTofd* record);
// Writes the record's samples to path beside the old file, renamed over it at the end; false (old
// file unchanged) when it cannot be created, written or closed.
bool WriteChannel(const QString& path, const CUTTofd& record);

} // namespace linecsv
