#pragma once
// CRTFHelper: writes report pages into a Rich Text Format file that word processors open: the
// page's header table, then its picture as an embedded PNG. A page is appended to an existing
// report unless the report was marked to start anew (CReportHelper::SetOverwrite); the file is
// always written beside the old one and renamed over it, so a failed write leaves the old report.
#include "outside/vunlib/VunGeometry.h"
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class CMetaFileDC;
class CPrintHeader;
class QTemporaryFile;
class QWidget;

class CRTFHelper {
public:
    struct HeaderCell {
        QString caption;
        QString text;
    };

    // The view the report is made of (not used for drawing; kept for the caller's messages).
    explicit CRTFHelper(QWidget* view = nullptr);
    ~CRTFHelper();
    CRTFHelper(const CRTFHelper&) = delete;
    CRTFHelper& operator=(const CRTFHelper&) = delete;

    // Makes the temporary picture file; FALSE when it cannot be made.
    BOOL CreateWMF();
    // Starts a picture of size on dc; an empty size becomes the page's whole picture area. FALSE
    // without the temporary picture or when the picture cannot be made.
    BOOL InitDC(CMetaFileDC* dc, CSize& size);
    // Ends the picture on dc, and writes the page (header and picture) into the report at path.
    // flag 1 starts the page on a new page when the report already holds one. FALSE on failure,
    // the report file then unchanged.
    BOOL InsertScanSaveAndClose(CMetaFileDC* dc, const QString& path, int flag, CPrintHeader* header);
    // Deletes the temporary picture.
    void RemoveWMF();

    // The header of the page: cells row by row, columns to a row (set by CPrintHeader::Report).
    void SetHeader(std::vector<HeaderCell> cells, int columns);
    // Page margins in 0.01 inch: left, top, right, bottom (non-negative).
    void SetMargins(int left, int top, int right, int bottom);
    // The picture area of a page in 0.01 inch: the page inside the margins, below the header.
    CSize PictureArea() const;

    // The page size (A4) in 0.01 inch.
    static constexpr int kPageWidth = 827;
    static constexpr int kPageHeight = 1169;
    static constexpr int kDefaultMargin = 59;
    // Height of a header row in 0.01 inch.
    static constexpr int kHeaderRow = 22;

    // Pure rules of the file, for the writer and its tests.
    // Text as RTF: control characters escaped, beyond ASCII as \uN? escapes.
    static QByteArray Escape(const QString& text);
    // The body of one page: header table (when cells) and picture.
    static QByteArray PageBody(const std::vector<HeaderCell>& cells, int columns, const QImage& picture,
                               int pictureWidth, int pictureHeight, int textWidth);
    // A new document holding body, with these page margins (0.01 inch).
    static QByteArray NewDocument(const QByteArray& body, int left, int top, int right, int bottom);
    // body appended to an existing document, on a new page; empty when existing is no RTF.
    static QByteArray AppendToDocument(const QByteArray& existing, const QByteArray& body);

private:
    QWidget* m_pView;
    std::unique_ptr<QTemporaryFile> m_pPicture;
    std::vector<HeaderCell> m_Header;
    int m_nColumns = 3;
    int m_Margins[4] = {kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin};
};
