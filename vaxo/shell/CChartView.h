#pragma once
// CChartView: the chart window's view (chart template); a shell until the chart view fills it.
#include "outside/flowen/CProView.h"

class CChartView : public CProView {
public:
    using CProView::CProView;
};
