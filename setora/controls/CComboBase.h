#pragma once
// Base of the drop-down lists of the settings pages and dialogs: fills its own list, converts between a
// selection and a setting value, and steps an inverted list (values ascending downwards) with the
// keyboard in the direction of the value.
#include <QComboBox>
#include <QString>

#include "CfgWindow.h"
#include "platform/WinTypes.h"

class CComboBase : public QComboBox {
    Q_OBJECT
public:
    explicit CComboBase(QWidget* parent = nullptr);

    // Fills the list; the base empties it.
    virtual int Init();
    // The selected item's text; 0 when nothing is selected.
    virtual BOOL Get(QString* text, int validate);
    // The value of the selection; the base writes 0.
    virtual BOOL Get(short* value, int validate);
    // Selects the first item whose text begins with text (any letter case), searching from the second
    // item round to the first; 0 for null or no match.
    virtual BOOL Set(const char* text);
    // Selects by value; the base selects that index.
    virtual BOOL Set(short value);
    virtual void CalcInversion();
    virtual CUTCaps* GetUTCaps() const;
    virtual CUTContext* GetUTContext() const;

    // Adds an item with its data word; its index, negative on failure.
    int AddStringItem(const char* text, DWORD data);
    // The data word of the selection (0 when nothing is selected).
    BOOL GetData(DWORD* data) const;
    // Selects the first item with that data word; 0 when none.
    BOOL SetData(DWORD data);

    bool inverted() const { return m_inverted != 0; }

protected:
    // Selects index and tells the owner, as if the user had chosen it.
    void selectAndNotify(int index);
    // The item numbers as atof reads their texts.
    QList<double> itemNumbers() const;
    void keyPressEvent(QKeyEvent* event) override;

    int m_inverted = 0;
};

// Lists whose value is the number of the item text, chosen nearest at or above: averages, block sizes and
// digitiser bits.
class CComboAvg : public CComboBase {
    Q_OBJECT
public:
    using CComboBase::CComboBase;
    using CComboBase::Get;
    using CComboBase::Set;
    int Init() override;
    BOOL Get(short* value, int validate) override;
    // 0 selects "None"; other values the nearest item at or above.
    BOOL Set(short value) override;
};

class CComboBlkSize : public CComboAvg {
    Q_OBJECT
public:
    explicit CComboBlkSize(QWidget* parent = nullptr);
    using CComboAvg::Init;
    using CComboAvg::Set;
    // n, n - 1, ... 1 (n <= 1 means 16); n becomes the largest block size.
    virtual int Init(int n);
    int Init() override { return Init(m_largest); }
    BOOL Set(short value) override;
    int largest() const { return m_largest; }

private:
    int m_largest = 16;
};

class CComboDigBits : public CComboAvg {
    Q_OBJECT
public:
    using CComboAvg::CComboAvg;
    using CComboAvg::Set;
    int Init() override;
    BOOL Set(short value) override;
};

// The context's DAC curves 1 up to the capabilities' count; disabled when none is listed.
class CComboDAC : public CComboBase {
    Q_OBJECT
public:
    using CComboBase::CComboBase;
    using CComboBase::Get;
    using CComboBase::Set;
    int Init() override;
    BOOL Get(short* value, int validate) override;
    BOOL Set(short value) override;
};

// The numbers of the context's existing channels.
class CComboAscanChan : public CComboBase {
    Q_OBJECT
public:
    using CComboBase::CComboBase;
    using CComboBase::Get;
    using CComboBase::Set;
    // 0 without a reachable context (the list stays empty).
    int Init() override;
    BOOL Get(short* value, int validate) override;
    // The last item with that number; the first item for 0 or a number not listed.
    BOOL Set(short value) override;
};
