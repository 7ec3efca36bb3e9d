#pragma once
// Shared helpers of the scan-plan tests: a private folder for files, the python3 scripts beside these
// tests, and a TOFD set-up with a scan to write.
#include "CSweeporaObject.h"

#include "outside/corvat/CUTContext.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const QString& s, std::ostream* os);

namespace scanplantest {

// Runs one of the python3 scripts beside these tests with its arguments; its standard output.
QByteArray runScript(const char* script, const QStringList& args = {});

// A two-channel TOFD set-up: channel 1 in mm gate units, channel 2 in microseconds; two manipulator
// axes (mm and degrees), two scan axes, a plate of 12.7 mm and some report texts. No samples.
CUTContext makeSetup();
// Gives channel id a scan of ascans x samples with sample (i, j) from pattern.
void giveScan(CUTContext& context, int id, int ascans, int samples, int8_t (*pattern)(int i, int j));
int8_t patternSample(int i, int j);

class ScanPlanTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QByteArray path(const char* name) const {
        return QFile::encodeName(dir.filePath(QString::fromLatin1(name)));
    }
    QByteArray write(const char* name, const QByteArray& bytes) const;
    QByteArray read(const QByteArray& file) const;
    // The file's rows as the filter reads them.
    QStringList rowsOf(const QByteArray& file) const;

    QTemporaryDir dir;
    CSweeporaObject filter;
};

} // namespace scanplantest
