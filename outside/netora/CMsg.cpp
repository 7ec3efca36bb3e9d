/*
 * Builds a message from a copy, so the caller keeps its own buffer.
 */
#include "CMsg.h"

CMsg::CMsg(int length, const unsigned char* data) {
    if (length > 0 && data)
        m_bytes.assign(data, data + length);
}
