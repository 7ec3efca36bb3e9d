#pragma once
// LinePlotHost: what the line-scan column plots and the point slice ask of the window that holds them
// (the line-scan view): its document, its strip image, the scan position of a strip row, the units
// of the fast axis, the A-scan pane and the cursor mode. A test gives the plots a host of its own.
#include "platform/WinTypes.h"

#include <QString>

class CCfgWeldOverlayPage;
class CLineDoc;
class CPeAscanSlice;
class CVunDIB;
class QWidget;

class LinePlotHost {
public:
    virtual ~LinePlotHost() = default;

    // The document shown (its hit store and context), or null.
    virtual CLineDoc* GetLineDoc() const = 0;
    // The strip image the plots paint into, or null.
    virtual CVunDIB* GetStripImage() const = 0;
    // The scan position of a strip row (the strip plot's real Y).
    virtual float GetStripRealY(int row) const = 0;
    // Units text of the fast manipulator axis.
    virtual QString GetUnitsText() const = 0;
    // The A-scan pane, or null when hidden; DrawAscanPane draws it at once.
    virtual CPeAscanSlice* GetAscanPane() const = 0;
    virtual void DrawAscanPane() = 0;
    // TRUE while the mouse is held to the strip for cursor read-outs.
    virtual BOOL IsCursorMode() const = 0;
    // The weld-overlay page data of the scan's geometry, or null.
    virtual CCfgWeldOverlayPage* GetWeldPage() = 0;
    // The window the value scales belong to, or null.
    virtual QWidget* GetWindow() = 0;
};
