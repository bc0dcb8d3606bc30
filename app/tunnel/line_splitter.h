#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace kavri {

// Cuts a byte stream into lines ending at "\n", "\r\n" or "\r", however the stream is chunked:
// a "\r" at the end of one chunk and a "\n" at the start of the next end one line, not two.
// A line that grows past `maxLineLength` without an end makes the splitter overflow.
class LineSplitter
{
public:
    explicit LineSplitter(qsizetype maxLineLength) : m_maxLineLength(maxLineLength) {}

    // The lines completed by `chunk`, without their line ends.
    QByteArrayList feed(QByteArrayView chunk);
    // The unfinished last line, if any, once the stream has ended.
    QByteArrayList finish();
    bool overflowed() const { return m_overflowed; }

private:
    qsizetype m_maxLineLength;
    QByteArray m_partial;
    bool m_afterCarriageReturn = false;
    bool m_overflowed = false;
};

} // namespace kavri
