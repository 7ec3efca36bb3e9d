#pragma once
// The UDP capture link with a capture program. The peer sends "CAPTURE"; the link marks itself
// connected and capturing and posts K9ZT_CAPTURE_MSG to the application's main window, and once
// the scan has been saved the scan view calls Complete, which sends "Completed" back to the port
// from which the peer last sent. The main program creates and opens it; the application deletes
// it at exit when it still holds it.
#include "platform/RegisteredMessage.h"
#include "platform/WinTypes.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class QObject;

// Posted to the main window when the peer asks for a capture (both parameters 0).
constexpr UINT K9ZT_CAPTURE_MSG = WM_USER + 33;

class K9ZTComs {
public:
    static constexpr int kDefaultPort = 7070;
    static constexpr UINT kDefaultTimeoutMs = 100;
    // Bytes read of one datagram; the text ends at its first NUL or here.
    static constexpr int kMaxDatagram = 1024;

    // Reads "K9ZT"/"Log" into the logging flag.
    K9ZTComs();
    // Closes the link.
    virtual ~K9ZTComs();
    K9ZTComs(const K9ZTComs&) = delete;
    K9ZTComs& operator=(const K9ZTComs&) = delete;

    // Binds the UDP socket to "K9ZT"/"Port" (loop-back only when the peer "K9ZT"/"Address" is the
    // loop-back address) and starts the receive thread; datagrams are honoured only from the peer
    // address. 0 when the socket cannot be created or bound (then no thread runs). An open link
    // is closed first.
    virtual BOOL Open();
    // Stops the receive thread and closes the socket; the capturing flag stays as it is. 1.
    virtual BOOL Close();
    // Sends text as one datagram to the peer; 0 before the first "CAPTURE" or when sending fails.
    BOOL Tx(const char* text);
    // Tx("Completed").
    BOOL Complete();

    BOOL IsConnected() const { return m_bConnected.load() ? TRUE : FALSE; }
    BOOL IsCapturing() const { return m_bCapturing.load() ? TRUE : FALSE; }
    void Capture(int on) { m_bCapturing = on != 0; }
    // Stores the time-out and applies it to an open socket's receive and send.
    void SetTimeout(UINT ms);
    UINT GetTimeout() const { return m_nTimeout; }
    // The receive thread, or null when none runs.
    const std::thread* GetScanThread() const { return m_pThread.get(); }
    int GetPort() const { return m_nPort; }
    // The port replies go to: the profile's at Open, then the one the peer last sent from.
    int GetPeerPort() const { return m_nPeerPort.load(); }

    // Appends one time-stamped line to "K9ZT.log" in the user's state folder while logging is on.
    static void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Log(int on) { m_fLog = on != 0; }
    static BOOL IsLogging() { return m_fLog.load() ? TRUE : FALSE; }
    // The log file's path: $XDG_STATE_HOME/Vaxo/K9ZT.log (XDG_STATE_HOME defaulting to
    // ~/.local/state).
    static QString LogPath();

    // Non-zero stops a pending receive and signals the thread to end; 0 clears the signal.
    void Terminate(int on);

    // The settings file a capture request opens ("K9ZT"/"SetFile") and the file a captured scan is
    // saved to ("K9ZT"/"ScanFile"), expanded; by default auto.set and auto.scn in the user's
    // Documents/K9ZT folder.
    static QString GetSetFile();
    static QString GetScanFile();
    // Expands %NAME%, ${NAME} and $NAME from the environment (USERPROFILE defaulting to the home
    // folder; unknown names stay as written) and turns backslashes into slashes.
    static QString ExpandPath(const QString& path);

    // Whether a received datagram's text (up to its first NUL) asks for a capture.
    static bool IsCaptureText(const char* text);

private:
    // The receive loop; requests go to mainWnd.
    void ScanThreadMultiple(QPointer<QObject> mainWnd);
    // Handles one datagram from sender (IPv4 address and port in host order).
    void OnDatagram(const char* text, uint32_t senderAddress, uint16_t senderPort,
                    const QPointer<QObject>& mainWnd);
    void KillScanThread();
    void CloseSocket();

    int m_nPort = kDefaultPort;
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bCapturing{false};
    std::unique_ptr<std::thread> m_pThread;
    std::atomic<bool> m_bTerminate{false};
    std::atomic<int> m_socket{-1};
    QPointer<QObject> m_hMainWnd;
    UINT m_nTimeout = kDefaultTimeoutMs;
    uint32_t m_nPeerAddress = 0;
    std::atomic<uint16_t> m_nPeerPort{0};

    static std::atomic<bool> m_fLog;
};
