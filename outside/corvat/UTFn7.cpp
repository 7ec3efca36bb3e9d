/*
 * Copies a channel with everything it owns and manages its gates by id. Gates are bound to the
 * channel that holds them, so both adding a gate and copying a channel end with a bind. The copy
 * constructor goes through the assignment, which therefore has to list every member, including any
 * new one.
 */
#include "UTFn7.h"

UTFn7::UTFn7(int id) : m_ID(id) {}

UTFn7::UTFn7(const UTFn7& other) { *this = other; }

UTFn7& UTFn7::operator=(const UTFn7& other) {
    if (this == &other)
        return *this;
    m_ID = other.m_ID;
    m_Defined = other.m_Defined;
    m_Enabled = other.m_Enabled;
    m_Flags = other.m_Flags;
    m_Gain = other.m_Gain;
    m_PulseWidth = other.m_PulseWidth;
    m_Voltage = other.m_Voltage;
    m_Prf = other.m_Prf;
    m_DigFreq = other.m_DigFreq;
    m_Averages = other.m_Averages;
    m_Velocity = other.m_Velocity;
    m_HighPass = other.m_HighPass;
    m_LowPass = other.m_LowPass;
    m_RectifyType = other.m_RectifyType;
    m_RectFreq = other.m_RectFreq;
    m_Units = other.m_Units;
    m_DACCurveID = other.m_DACCurveID;
    m_DACTrigger = other.m_DACTrigger;
    m_TxProbe = other.m_TxProbe;
    m_RxProbe = other.m_RxProbe;
    m_Gates = other.m_Gates;
    // The copy gets a TOFD record of its own; a source without one clears the record held here.
    m_Tofd = other.m_Tofd ? std::make_unique<CUTTofd>(*other.m_Tofd) : nullptr;
    Rebind();
    return *this;
}

void UTFn7::Rebind() {
    for (auto& [id, gate] : m_Gates)
        gate.Bind(this);
}

CUTGate* UTFn7::GetGate(int id) {
    auto it = m_Gates.find(id);
    return it == m_Gates.end() ? nullptr : &it->second;
}

const CUTGate* UTFn7::GetGate(int id) const {
    auto it = m_Gates.find(id);
    return it == m_Gates.end() ? nullptr : &it->second;
}

int UTFn7::GetGateID(int index) const {
    if (index < 0 || index >= GetNumGates())
        return 0;
    auto it = m_Gates.begin();
    std::advance(it, index);
    return it->first;
}

// Returns 0 when ids 1 to 9 are taken, an id that AddGate refuses, so the result can be passed on
// directly and yields no gate.
int UTFn7::GetFreeGateID() const {
    for (int id = 1; id <= 9; ++id) {
        if (!m_Gates.count(id))
            return id;
    }
    return 0;
}

CUTGate* UTFn7::AddGate(int id) {
    // Looked up before the limits, so an existing gate is still returned when the channel is full.
    if (CUTGate* g = GetGate(id))
        return g;
    if (id < kUTMinGateID || id > kUTMaxGateID || id == 0 || GetNumGates() >= kUTMaxGates)
        return nullptr;
    CUTGate& g = m_Gates.emplace(id, CUTGate(id)).first->second;
    g.Bind(this);
    return &g;
}

BOOL UTFn7::RemoveGate(int id) { return m_Gates.erase(id) ? TRUE : FALSE; }

CUTTofd* UTFn7::CreateTofdInfo() {
    if (!m_Tofd)
        m_Tofd = std::make_unique<CUTTofd>();
    return m_Tofd.get();
}
