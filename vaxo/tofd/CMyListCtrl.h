#pragma once
// CMyListCtrl: the groove summary's list: a report list whose Distance cells (column 2) take the text
// colour kept as each row's item data (0: the default colour).
#include "outside/widgora/gxListCtrl.h"

class CMyListCtrl : public gxListCtrl {
    Q_OBJECT
public:
    explicit CMyListCtrl(QWidget* parent = nullptr);
    // Gives every Distance cell the colour of its row's item data.
    void OnCustomDraw();
};
