#pragma once
// TofdScanPageUndo: what the TOFD scan page wrote into the context outside a save (the scan axes'
// manipulator axis numbers written when an axis box changes or the page activates, and the encoder
// directions written by Invert and Reverse), so that Cancel on a modal sheet puts back those values
// and nothing else.
#include <map>

class CCfgPropertyPage;
class CUTContext;

class TofdScanPageUndo {
public:
    // Sets scan axis n's manipulator axis number, remembering the first value it replaces.
    void SetAxisNumber(CUTContext& context, int scanAxis, int number);
    // Sets manipulator axis n's direction, remembering the first value it replaces.
    void SetDirection(CUTContext& context, int manipAxis, int direction);
    // Puts every remembered value back and forgets them.
    void Restore(CUTContext& context);
    // Forgets the remembered values (a save has written the page).
    void Clear();
    // On a modal sheet, Cancel (or closing the sheet by its window) puts back what was remembered
    // for page's context; nothing on a modeless sheet or without one.
    void RestoreOnCancel(CCfgPropertyPage& page);
    bool IsEmpty() const { return m_axisNumbers.empty() && m_directions.empty(); }

private:
    std::map<int, int> m_axisNumbers;
    std::map<int, int> m_directions;
};
