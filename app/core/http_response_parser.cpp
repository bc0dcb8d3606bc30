/*
 * Assembles one HTTP response from pieces of any size. feed() appends to a buffer and parse()
 * loops over step functions, which consume what they can and return true when another step may be
 * tried without new bytes. The head comes first; the framing chosen from it decides which body
 * step then moves bytes into m_body. Complete and Failed are final, and later input is ignored.
 */
#include "core/http_response_parser.h"

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

bool isDigits(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Used for header names. A space before the colon, as in "Content-Length : 5", makes the name
// invalid.
bool isToken(QByteArrayView text)
{
    static constexpr QByteArrayView separators = "()<>@,;:\\\"/[]?={} \t";
    return !text.isEmpty() &&
        std::all_of(text.begin(), text.end(), [](char c) { return c > 32 && c < 127 && !separators.contains(c); });
}

// A decimal number that fits comfortably in 64 bits, or none.
std::optional<qint64> parseDecimal(QByteArrayView text)
{
    // The largest number of 18 digits is below 2^63, so the conversion cannot overflow. Signs are
    // refused by isDigits().
    if (!isDigits(text) || text.size() > 18)
        return std::nullopt;
    return text.toLongLong();
}

// Reads the hexadecimal size and drops any extension: "1A;x=y" gives 26. Fifteen hex digits are at
// most 60 bits, which fits qint64.
std::optional<qint64> parseChunkSize(QByteArrayView line)
{
    const qsizetype extension = line.indexOf(';');
    const QByteArrayView digits = (extension < 0 ? line : line.first(extension)).trimmed();
    if (digits.isEmpty() || digits.size() > 15)
        return std::nullopt;
    bool ok = false;
    const qint64 size = digits.toLongLong(&ok, 16);
    // The conversion alone would also take a sign or a "0x" prefix, so each character is checked
    // as well.
    if (!ok || size < 0 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)); }))
        return std::nullopt;
    return size;
}

} // namespace

void HttpResponseParser::feed(QByteArrayView data)
{
    if (m_state == State::Complete || m_state == State::Failed)
        return;
    m_buffer.append(data);
    parse();
}

void HttpResponseParser::finish()
{
    if (m_state == State::Complete || m_state == State::Failed)
        return;
    if (m_state == State::Body && m_framing == Framing::UntilClose) {
        m_state = State::Complete;
        return;
    }
    fail(u"the connection closed before the response was complete"_s);
}

// Gives the first value when the name repeats, and an empty array when it is missing.
QByteArray HttpResponseParser::header(QByteArrayView name) const
{
    const QByteArray wanted = name.toByteArray().toLower();
    for (const auto &[key, value] : m_headers) {
        if (key == wanted)
            return value;
    }
    return {};
}

QByteArrayList HttpResponseParser::headers(QByteArrayView name) const
{
    const QByteArray wanted = name.toByteArray().toLower();
    QByteArrayList values;
    for (const auto &[key, value] : m_headers) {
        if (key == wanted)
            values.append(value);
    }
    return values;
}

void HttpResponseParser::parse()
{
    bool progress = true;
    while (progress && m_state != State::Complete && m_state != State::Failed) {
        if (m_state == State::Head)
            progress = parseHead();
        else if (m_framing == Framing::Length)
            progress = parseLengthBody();
        else if (m_framing == Framing::Chunked)
            progress = parseChunkedBody();
        else {
            // Framing::UntilClose: whatever has arrived is body, and only finish() can complete
            // it.
            appendBody(m_buffer);
            m_buffer.clear();
            progress = false;
        }
    }
}

bool HttpResponseParser::parseHead()
{
    qsizetype end = m_buffer.indexOf("\r\n\r\n");
    qsizetype separator = 4;
    // Bare line feeds may end the head too, and the earlier blank line wins. In "HTTP/1.1 200
    // OK\n\nab\r\n\r\n" the head ends at 15, not at 19, so "ab" stays in the body.
    if (const qsizetype bare = m_buffer.indexOf("\n\n"); bare >= 0 && (end < 0 || bare < end)) {
        end = bare;
        separator = 2;
    }
    if (end < 0) {
        if (m_buffer.size() > m_maxHead)
            fail(u"the response head is too long"_s);
        return false;
    }
    // Checked again here, since an overlong head may arrive whole in one piece and never meet the
    // check above.
    if (end > m_maxHead) {
        fail(u"the response head is too long"_s);
        return false;
    }
    QByteArrayList lines = m_buffer.first(end).split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // What stays in the buffer is the start of the body, or the next head after an interim
    // response.
    m_buffer.remove(0, end + separator);
    if (!parseHeadLines(lines))
        return false;
    // The state is still Head, so returning true makes parse() look for the next head at once. 101
    // counts as final because the connection changes protocol after it.
    if (m_status >= 100 && m_status < 200 && m_status != 101) {
        m_headers.clear(); // an interim response; the real one follows
        return true;
    }
    return chooseFraming();
}

bool HttpResponseParser::parseHeadLines(const QByteArrayList &lines)
{
    const QByteArray &statusLine = lines.front();
    const QList<QByteArray> parts = statusLine.split(' ');
    // The reason phrase may be missing: "HTTP/1.1 200" passes. A second space after the version
    // leaves parts[1] empty and fails.
    if (parts.size() < 2 || (parts[0] != "HTTP/1.1" && parts[0] != "HTTP/1.0") || parts[1].size() != 3 ||
        !isDigits(parts[1])) {
        fail(u"the status line is malformed"_s);
        return false;
    }
    m_status = parts[1].toInt();
    if (m_status < 100) {
        fail(u"the status line is malformed"_s);
        return false;
    }
    m_headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // Refuses a line with no colon or an empty name, and also a folded continuation line,
        // since its leading space is no token character.
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) {
            fail(u"a header line is malformed"_s);
            return false;
        }
        m_headers.append({line.first(colon).toLower(), line.sliced(colon + 1).trimmed()});
    }
    return true;
}

bool HttpResponseParser::chooseFraming()
{
    m_state = State::Body;
    // These statuses have no body whatever the headers say, so no length or coding is looked at.
    if (m_status == 204 || m_status == 304) {
        m_framing = Framing::None;
        m_state = State::Complete;
        return false;
    }
    QList<QByteArray> codings;
    std::optional<QByteArray> length;
    for (const auto &[key, value] : m_headers) {
        if (key == "transfer-encoding") {
            for (const QByteArray &coding : value.split(','))
                codings.append(coding.trimmed().toLower());
        } else if (key == "content-length") {
            // Compared as text: a repeated "5" is accepted, while "5" and "05" count as different.
            if (length && *length != value) {
                fail(u"the response gives two different lengths"_s);
                return false;
            }
            length = value;
        }
    }
    // Transfer-Encoding takes precedence over Content-Length. Codings from several header lines
    // are joined in order, so "gzip" followed by "chunked" is read as chunked, and the body stays
    // gzipped.
    if (!codings.isEmpty()) {
        // Only a final "chunked" frames the body; any other coding runs to the end of the connection.
        m_framing = codings.back() == "chunked" ? Framing::Chunked : Framing::UntilClose;
        return true;
    }
    if (length) {
        const auto size = parseDecimal(*length);
        if (!size) {
            fail(u"the response length is malformed"_s);
            return false;
        }
        if (*size > m_maxBody) {
            fail(u"the response body is too long"_s);
            return false;
        }
        m_framing = Framing::Length;
        m_remaining = *size;
        // A length of zero also returns true, so that parseLengthBody() runs and completes the
        // response without waiting for more input.
        return true;
    }
    m_framing = Framing::UntilClose;
    return true;
}

bool HttpResponseParser::parseLengthBody()
{
    // With 10 bytes remaining and 4 buffered, this takes 4 and waits for 6. Bytes past the stated
    // length are left in the buffer unread.
    const qsizetype take = qsizetype(std::min<qint64>(m_remaining, m_buffer.size()));
    appendBody(QByteArrayView(m_buffer).first(take));
    m_buffer.remove(0, take);
    m_remaining -= take;
    if (m_remaining == 0 && m_state != State::Failed)
        m_state = State::Complete;
    return false;
}

// Takes one step per call and keeps its place in m_chunkStep between feeds. For
// "5\r\nhello\r\n0\r\n\r\n", Size reads 5, Data moves "hello", DataEnd takes the empty rest of
// that line, Size reads 0 and Trailer ends at the empty line.
bool HttpResponseParser::parseChunkedBody()
{
    switch (m_chunkStep) {
    case ChunkStep::Size: {
        const auto line = takeLine();
        if (!line)
            return false;
        const auto size = parseChunkSize(*line);
        if (!size) {
            fail(u"a chunk size is malformed"_s);
            return false;
        }
        // Refused as soon as it is announced: with a bound of 4096 and 4000 bytes held, a chunk of
        // 97 fails before its data is read.
        if (*size > m_maxBody - m_body.size()) {
            fail(u"the response body is too long"_s);
            return false;
        }
        m_remaining = *size;
        m_chunkStep = *size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
        return true;
    }
    case ChunkStep::Data: {
        const qsizetype take = qsizetype(std::min<qint64>(m_remaining, m_buffer.size()));
        appendBody(QByteArrayView(m_buffer).first(take));
        m_buffer.remove(0, take);
        m_remaining -= take;
        if (m_remaining > 0)
            return false;
        m_chunkStep = ChunkStep::DataEnd;
        return true;
    }
    case ChunkStep::DataEnd: {
        const auto line = takeLine();
        if (!line)
            return false;
        if (!line->isEmpty()) {
            fail(u"a chunk does not end where its size says"_s);
            return false;
        }
        m_chunkStep = ChunkStep::Size;
        return true;
    }
    case ChunkStep::Trailer: {
        const auto line = takeLine();
        if (!line)
            return false;
        // Trailer fields are read and dropped; they do not reach m_headers.
        if (line->isEmpty())
            m_state = State::Complete;
        return true;
    }
    }
    return false;
}

// Returns none both when the line is still incomplete and when the parse has just failed, so
// callers simply stop. The line comes without its ending.
std::optional<QByteArray> HttpResponseParser::takeLine()
{
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0) {
        if (m_buffer.size() > m_maxHead)
            fail(u"a line of the response is too long"_s);
        return std::nullopt;
    }
    QByteArray line = m_buffer.first(end);
    m_buffer.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

void HttpResponseParser::appendBody(QByteArrayView data)
{
    // Checked before appending, so m_body never grows past m_maxBody and a piece that is too long
    // is not added in part.
    if (data.size() > m_maxBody - m_body.size()) {
        fail(u"the response body is too long"_s);
        return;
    }
    m_body.append(data);
}

// Headers and body read so far are kept; only unparsed input is dropped.
void HttpResponseParser::fail(const QString &why)
{
    m_state = State::Failed;
    m_error = why;
    m_buffer.clear();
}

} // namespace kavri
