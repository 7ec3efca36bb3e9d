#pragma once
// The UDP capture link with a capture program. The main program creates and opens it; the
// application deletes it at exit when it still holds it.
#include "platform/WinTypes.h"

class K9ZTComs {
public:
    K9ZTComs();
    virtual ~K9ZTComs();

    // Closes the link; 1.
    virtual BOOL Close();
    BOOL IsConnected() const { return m_bConnected; }

protected:
    BOOL m_bConnected = FALSE;
};
