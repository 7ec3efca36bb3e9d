#pragma once
// CLineBasePlot: one column of the line-scan strip. It owns the per-position values of a channel (or
// of all channels), merges hits into them, paints its rows lazily into its own pixel columns of the
// strip image (a row is painted again only after its rendered flag was cleared), draws its value
// scale above the strip and its title below it, and writes the read-out for a mouse position.
#include "linescan/LinePlotHost.h"
#include "linescan/LineRowRules.h"

#include "outside/corvat/UTFn3.h"
#include "outside/vunlib/VunGeometry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CDC;
class CUTContext;
class CVunDIB;
class CVunScale;

class CLineBasePlot {
public:
    CLineBasePlot();
    virtual ~CLineBasePlot();
    CLineBasePlot(const CLineBasePlot&) = delete;
    CLineBasePlot& operator=(const CLineBasePlot&) = delete;

    virtual BOOL IsChannel(int channel) const { return channel == m_Channel ? TRUE : FALSE; }
    // n zeroed positions (rendered flags and values); FALSE, arrays absent, for 0 or no memory.
    virtual BOOL Alloc(int n);
    // Keeps the first positions, clears new ones; FALSE for 0 or no memory.
    virtual BOOL Realloc(int n);
    // Paints rows first to last - 1 whose flag is clear; answers how many were painted.
    virtual int RenderRows(int first, int last);
    virtual BOOL RenderRow(int row);
    virtual void Attach(LinePlotHost* view, int rows, int channel, int displayMode);
    // The pixel columns [left, right) of the strip image; every row is painted again.
    virtual void SetColumns(int left, int right);
    virtual void DrawScale(CDC* dc, const CRect* band);
    virtual void DrawTitle(CDC* dc, const CRect* band);
    // The read-out of a strip point (x a pixel column of the plot, y a strip row); TRUE.
    virtual BOOL ShowStatus(const CPoint* point, BOOL updateAscan);
    virtual BOOL AddHit(const UTFn2* hit, int row);
    virtual BOOL ClearRow(int row);
    virtual BOOL Reset();
    // The title texts to try, widest first.
    virtual QStringList TitleCandidates();

    void SetRange(float min, float max) {
        m_Min = min;
        m_Max = max;
    }
    void SetUnitsText(const QString& units) { m_Units = units; }
    // TRUE makes a value scale (set up when drawn); FALSE removes it.
    void ShowScale(BOOL show);
    void InvalidateRow(int row);
    BOOL ContainsX(const CPoint* point) const { return point->x >= m_Left && point->x < m_Right; }
    void SetImage(CVunDIB* image) { m_pImage = image; }
    BOOL IsRendered(int row) const { return validRow(row) && m_pRendered[size_t(row)] ? TRUE : FALSE; }
    CVunScale* GetScale() const { return m_pScale.get(); }
    // Columns the plot paints: its own, clipped to the image.
    int Width() const;

    int m_nRows = 0;
    std::vector<uint8_t> m_pRendered;
    int m_Left = 0;
    int m_Right = 0;
    CVunDIB* m_pImage = nullptr;
    LinePlotHost* m_pView = nullptr;
    float m_Min = 0.0f;
    float m_Max = 0.0f;
    int m_DisplayMode = 0;
    QString m_Units;
    int m_RowOffset = 0;
    int m_nPositions = 0;
    int m_Channel = 0;
    QString m_Title;
    QString m_PosText;
    QString m_AmpText;

protected:
    bool validRow(int row) const { return row >= 0 && row < m_nRows && size_t(row) < m_pRendered.size(); }
    // The row's pixels, or none when the row is already painted, outside the plot or too narrow.
    linerows::Row beginRow(int row) const;
    void endRow(int row) { m_pRendered[size_t(row)] = 1; }
    void clearFlags();
    bool hasRange() const { return m_Max != m_Min; }
    // The scan position of a strip row and the value of a pixel column.
    float scanPos(int row) const;
    float valueAt(int x) const;
    CUTContext* context() const;
    UTFn3* hitRow(int row) const;
    // Amplitude colours of whole percents come from a table taken at Attach and SetColumns.
    BYTE ampColour(int amplitude) const { return m_AmpColours[size_t(amplitude & 0xFF)]; }
    BYTE depthColour(float depth) const;
    void takeColours();
    // The base read-out panes, and the A-scan pane following the channel at the point's row.
    BOOL showBase();
    void followAscan(const CPoint* point, BOOL updateAscan, bool withCursor, float value);
    void setTexts(const QString& amp, const QString& pos);
    // "Pos: <value><units>, <scan position><axis units>" with the value to the decimals given.
    QString posText(int decimals, const CPoint* point) const;
    QString viewUnits() const { return m_pView ? m_pView->GetUnitsText() : QString(); }
    // Draws text into a logical rectangle with Qt alignment flags.
    static void drawText(CDC* dc, const CRect& rect, const QString& text, int flags);
    CRect bandColumns(const CRect* band) const;

    std::unique_ptr<CVunScale> m_pScale;
    BYTE m_AmpColours[256] = {};
};
