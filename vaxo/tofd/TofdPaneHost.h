#pragma once
// TofdPaneHost: what the TOFD panes ask of the window that holds them (the TOFD view): its record,
// its B-scan plot, the interpolate flag, the slice position, the read-out units and the status panes.
// The panes find it by casting their parent window; a parent that is not one gives the panes' defaults.
#include "platform/WinTypes.h"

#include <QString>

class CUTContext;
class CUTTofd;
class CVunScrollPlot;
class QWidget;

class TofdPaneHost {
public:
    virtual ~TofdPaneHost() = default;

    // The record shown, or null.
    virtual CUTTofd* GetTofdRecord() const = 0;
    // The inspection context of the document shown (its markers hold the overlays), or null.
    virtual CUTContext* GetContext() const = 0;
    // The B-scan plot whose view the echodynamic profiles follow.
    virtual CVunScrollPlot* GetMainPlot() = 0;
    // The "InterpolateTofd" flag: interpolated image fill and slice traces drawn as lines.
    virtual BOOL GetInterpolate() const = 0;
    // The A-scan the vertical slice shows and the sample row the horizontal slice shows.
    virtual int GetSliceAscan() const = 0;
    virtual int GetSliceSample() const = 0;
    // Read-out units and decimals of both axes.
    virtual int GetHorzDecimals() const = 0;
    virtual int GetVertDecimals() const = 0;
    virtual QString GetHorzUnitText() const = 0;
    virtual QString GetVertUnitText() const = 0;
    // Shows a text in the status pane of a string-table id (an empty text clears it).
    virtual void SetPaneText(UINT paneId, const QString& text) = 0;

    // The host behind a window, or null.
    static TofdPaneHost* Of(QWidget* window);
};
