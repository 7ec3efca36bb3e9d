#pragma once
// The accepted connection of a CListenSocket; when it closes, the listening socket lets it go and may
// accept the next pending request.

#include "CBaseSocket.h"

class CListenSocket;

class CServerSocket : public CBaseSocket {
    Q_OBJECT
public:
    explicit CServerSocket(CListenSocket* listener);

    CListenSocket* GetListener() const { return m_listener; }

protected:
    // Releases the connection from its listening socket (which deletes this object later).
    void OnClose() override;

private:
    CListenSocket* m_listener;
};
