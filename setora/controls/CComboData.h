#pragma once
// Lists whose value is the item's data word or index: display and rectification modes, motor control,
// scan axes, scan units, techniques, and the velocity kind.
#include "CComboBase.h"
#include "outside/corvat/UTTypes.h"

// Shared by the lists whose value is an item's data word.
class CComboDataBase : public CComboBase {
    Q_OBJECT
public:
    using CComboBase::CComboBase;
    using CComboBase::Get;
    using CComboBase::Set;

protected:
    // Fills the list with (text, data) items.
    void fill(const QList<QPair<QString, DWORD>>& items);
    // Selects the item with that data; when none, the selection is cleared (clearOnMiss) or the first
    // item chosen. The index selected, or -1.
    int selectData(DWORD data, bool clearOnMiss);
    // The selection's data word as a T; FALSE (nothing written) when nothing is selected.
    template <typename T> BOOL getData(T* value) const {
        DWORD data = 0;
        if (!GetData(&data))
            return FALSE;
        if (value)
            *value = static_cast<T>(data);
        return TRUE;
    }
};

class CComboDisplayMode : public CComboDataBase {
    Q_OBJECT
public:
    using CComboDataBase::CComboDataBase;
    using CComboDataBase::Get;
    using CComboDataBase::Init;
    using CComboDataBase::Set;
    // The display modes of a technique, then "Interface" when the interface flag is set.
    virtual int Init(int technique, int interfaceFlag);
    virtual BOOL Get(int* mode, int validate);
    // The item with that data; when none, the selection is cleared and the result is 0.
    virtual BOOL Set(int mode);
    // Selects the function a gate has: one the technique does not list is added (after the listed
    // ones, replacing one added before) so that the box never hides the stored function. FALSE for
    // a value that names no function.
    BOOL ShowMode(int mode);

private:
    int m_nListed = 0;
};

class CComboRectMode : public CComboDisplayMode {
    Q_OBJECT
public:
    using CComboDisplayMode::CComboDisplayMode;
    using CComboDisplayMode::Init;
    int Init() override;
};

class CComboMtrCtrl : public CComboDataBase {
    Q_OBJECT
public:
    using CComboDataBase::CComboDataBase;
    using CComboDataBase::Get;
    using CComboDataBase::Init;
    using CComboDataBase::Set;
    // "Motorised", "Encoder", "Simulate" and, with the array flag, "Array".
    virtual int Init(int arrayFlag);
    virtual BOOL Get(DriveType* type, int validate);
    // The item with that data, else the selection cleared; the index selected, or -1.
    virtual int Set(DriveType type);
};

class CComboScanAxis : public CComboBase {
    Q_OBJECT
public:
    using CComboBase::CComboBase;
    using CComboBase::Get;
    using CComboBase::Set;
    // "%s (Axis %d)" for every axis of the context's manipulator; keeps the previous index when it is
    // still listed, else selects the first.
    virtual int Init(CUTContext* context);
    int Init() override { return Init(GetUTContext()); }
    // The selected index (axis number - 1); 0 when nothing is selected.
    BOOL Get(short* index, int validate) override;
    // Selects that index; without such an item selects the first and answers 0.
    BOOL Set(short index) override;
};

class CComboScanUnits : public CComboDataBase {
    Q_OBJECT
public:
    using CComboDataBase::CComboDataBase;
    using CComboDataBase::Get;
    using CComboDataBase::Init;
    using CComboDataBase::Set;
    // Millimetres and degrees, and inches for the techniques whose units may be inches.
    virtual int Init(UTTechniqueType technique);
    virtual BOOL Get(AxisUnit* unit, int validate);
    // The item with that data, else the first; the index selected.
    virtual int Set(AxisUnit unit);
};

class CComboTechnique : public CComboDataBase {
    Q_OBJECT
public:
    using CComboDataBase::CComboDataBase;
    using CComboDataBase::Get;
    using CComboDataBase::Set;
    // Only empties the list; the owner adds the techniques with AddStringItem.
    int Init() override;
    virtual BOOL Get(UTTechniqueType* technique, int validate);
    // The item with that data, else the first; the index selected.
    virtual int Set(UTTechniqueType technique);
};

// The velocity kind: a plain list of three fixed entries chosen by index.
class CComboVelocity : public QComboBox {
    Q_OBJECT
public:
    explicit CComboVelocity(QWidget* parent = nullptr,
                            const QStringList& items = {QStringLiteral("Compress"), QStringLiteral("Shear"),
                                                        QStringLiteral("Couplant")});
    // The selected index; 0 when nothing is selected.
    BOOL Get(int* index, int validate);
    // Index 0, 1 or 2 only; 0 for any other.
    BOOL Set(int index);
};
