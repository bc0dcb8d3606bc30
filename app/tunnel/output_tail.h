#pragma once

#include <QByteArray>
#include <QString>

namespace kavri {

// The last `limit` bytes of one of a child's streams, from which its answer is read. The child
// is never stalled by its own output, and its answer, which it writes last, survives whatever
// came before it.
class OutputTail
{
public:
    explicit OutputTail(qsizetype limit) : m_limit(limit) {}

    void append(const QByteArray &bytes);
    // The whole text, trimmed; once the bound was passed, only the last line that is not blank,
    // since the line at the cut is a fragment of what was discarded.
    QString text() const;

private:
    qsizetype m_limit;
    QByteArray m_bytes;
    bool m_cut = false;
};

} // namespace kavri
