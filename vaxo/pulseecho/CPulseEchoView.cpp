#include "CPulseEchoView.h"

#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CscanImage.h"

#include "outside/corvat/CUTContext.h"
#include "outside/vunlib/CVunDIB.h"

CPulseEchoView::CPulseEchoView(QWidget* parent) : CVAXOView(parent) {}

CPulseEchoView::~CPulseEchoView() { delete m_pImage; }

CPulseEchoDoc* CPulseEchoView::GetDocument() const { return dynamic_cast<CPulseEchoDoc*>(View::GetDocument()); }

BOOL CPulseEchoView::BuildColourTable(CVunDIB* image) {
    CPulseEchoDoc* doc = GetDocument();
    if (!image || !image->GetBitmapInfoAddress() || !doc)
        return FALSE;
    CUTContext* context = doc->GetUTContext();
    cscan::buildColourTable(image->GetClrTabAddress(), *context->GetDepthColourTable(),
                            *context->GetAmpColourTable(), *context->GetTypeColourTable());
    BITMAPINFOHEADER& header = image->GetBitmapInfoAddress()->bmiHeader;
    header.biClrUsed = cscan::kUsedColours;
    header.biClrImportant = cscan::kUsedColours;
    image->MakePaletteBMI();
    return TRUE;
}

BOOL CPulseEchoView::RenderRows(CVunDIB* image, int mode, int first, int end, BOOL stride) {
    CPulseEchoDoc* doc = GetDocument();
    if (!image || !doc)
        return FALSE;
    CUTContext* context = doc->GetUTContext();
    const UTFn9& table = (mode == PE_MIN_AMP || mode == PE_MAX_AMP) ? *context->GetAmpColourTable()
                                                                     : *context->GetDepthColourTable();
    cscan::RowTarget target{image->GetBitsAddress(), image->DibWidth(), image->DibPixelHeight(),
                            stride ? image->BytesPerLine() : image->DibWidth()};
    return cscan::renderRows(*doc->GetPeaks(), mode, table, target, first, end, m_pRowDone.get(), m_pColumnValues)
               ? TRUE
               : FALSE;
}

BOOL CPulseEchoView::RenderImage(CVunDIB* image, int mode, BOOL stride) {
    CPulseEchoDoc* doc = GetDocument();
    if (!image || !doc)
        return FALSE;
    int size[2];
    doc->GetGridSize(size);
    if (!image->Create(size[0], size[1]))
        return FALSE;
    if (!BuildColourTable(image))
        return FALSE;
    if (size[0] == 0 || size[1] == 0)
        return TRUE;
    return RenderRows(image, mode, 0, size[1], stride);
}

BYTE CPulseEchoView::CalcPaletteIndex(float value, const UTFn9& table) { return cscan::calcPaletteIndex(value, table); }

BOOL CPulseEchoView::InitGateInfo(BOOL reset) {
    if (CPulseEchoDoc* doc = GetDocument())
        cscan::initGateInfo(*doc->GetUTContext(), m_Display, reset);
    return TRUE;
}

void CPulseEchoView::GetAxisTitle() {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return;
    const cscan::AxisTitles t = cscan::axisTitles(*doc->GetUTContext());
    m_XTitle = t.xTitle;
    m_YTitle = t.yTitle;
    m_XUnits = t.xUnits;
    m_YUnits = t.yUnits;
}

QString CPulseEchoView::GetUnitsText(const QString& text) { return cscan::unitsText(text); }

QString CPulseEchoView::DrawScaleLabels(int valueMode, int colourMode, const QString* units) {
    return cscan::scaleLabels(valueMode, colourMode, units);
}
