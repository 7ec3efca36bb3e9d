#include "K9ZTComs.h"

K9ZTComs::K9ZTComs() = default;

K9ZTComs::~K9ZTComs() {
    K9ZTComs::Close();
}

BOOL K9ZTComs::Close() {
    m_bConnected = FALSE;
    return TRUE;
}
