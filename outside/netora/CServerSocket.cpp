/*
 * Reports the end of a connection to its listener, if it has one.
 */
#include "CServerSocket.h"

#include "CListenSocket.h"

CServerSocket::CServerSocket(CListenSocket* listener) : m_listener(listener) {}

void CServerSocket::OnClose() {
    if (m_listener)
        m_listener->ReleaseConnection(this);
}
