#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <optional>

namespace kavri {

// Reads one HTTP/1.1 response as it arrives: the status line and headers, then a body framed by
// Content-Length, by chunked transfer coding, or by the end of the connection. Interim 1xx
// responses are skipped. Anything malformed, or a head or body past its bound, fails the parse.
class HttpResponseParser
{
public:
    enum class State { Head, Body, Complete, Failed };

    static constexpr qsizetype defaultMaxHead = 64 * 1024;
    static constexpr qsizetype defaultMaxBody = 1024 * 1024;

    explicit HttpResponseParser(qsizetype maxHead = defaultMaxHead, qsizetype maxBody = defaultMaxBody)
        : m_maxHead(maxHead), m_maxBody(maxBody)
    {}

    void feed(QByteArrayView data);
    // The connection has ended: completes a body that runs to the end of the connection and
    // fails a response that is still incomplete.
    void finish();

    State state() const { return m_state; }
    bool headComplete() const { return m_state == State::Body || m_state == State::Complete; }
    int status() const { return m_status; }
    QByteArray header(QByteArrayView name) const;
    // Every value of a header that may come more than once, in the order received.
    QByteArrayList headers(QByteArrayView name) const;
    const QByteArray &body() const { return m_body; }
    // Why the parse failed.
    const QString &error() const { return m_error; }

private:
    enum class Framing { Length, Chunked, UntilClose, None };
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    void parse();
    bool parseHead();
    bool parseHeadLines(const QByteArrayList &lines);
    bool chooseFraming();
    bool parseLengthBody();
    bool parseChunkedBody();
    std::optional<QByteArray> takeLine();
    void appendBody(QByteArrayView data);
    void fail(const QString &why);

    qsizetype m_maxHead;
    qsizetype m_maxBody;
    State m_state = State::Head;
    QByteArray m_buffer;
    int m_status = 0;
    QList<std::pair<QByteArray, QByteArray>> m_headers; // names in lower case
    Framing m_framing = Framing::None;
    qint64 m_remaining = 0;
    ChunkStep m_chunkStep = ChunkStep::Size;
    QByteArray m_body;
    QString m_error;
};

} // namespace kavri
