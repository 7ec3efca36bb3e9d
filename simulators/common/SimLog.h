#pragma once
// The simulator's running log and traffic counters (one set per process). Pieces are appended only
// while the output flag is on; the Display and Record flags let the frequent data commands be logged.

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

class SimLog : public QObject {
    Q_OBJECT
public:
    static SimLog& instance();

    // Appends one piece (already formatted) when the output flag is on.
    void append(const char* piece);
    // Appends whatever the output flag says (the banner is always logged).
    void appendAlways(const char* piece);
    void clear();
    const std::string& text() const { return m_text; }

    bool output() const { return m_output; }
    bool display() const { return m_display; }
    bool record() const { return m_record; }
    void setOutput(bool on) { m_output = on; }
    void setDisplay(bool on) { m_display = on; }
    void setRecord(bool on) { m_record = on; }

    void countSent(std::uint32_t bytes);
    void countReceived(std::uint32_t bytes);
    void resetCounters();
    std::uint32_t messagesSent() const { return m_msgsSent; }
    std::uint32_t messagesReceived() const { return m_msgsReceived; }
    std::uint32_t bytesSent() const { return m_bytesSent; }
    std::uint32_t bytesReceived() const { return m_bytesReceived; }
    // "Tx: %d(%1.1f kb),  Rx: %d(%1.1f kb)" of the counters.
    QString trafficText() const;

signals:
    void appended(const QString& piece);
    void cleared();

private:
    std::string m_text;
    bool m_output = false;
    bool m_display = false;
    bool m_record = false;
    std::uint32_t m_msgsSent = 0, m_msgsReceived = 0, m_bytesSent = 0, m_bytesReceived = 0;
};

// printf-style: formats one piece of at most 499 characters and appends it to the log.
void AppendLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
