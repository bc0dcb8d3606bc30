#pragma once

#include <QString>

#include <stdexcept>

namespace kavri::tunneld {

// A failure whose sentence is the answer to the command that met it, shown to the user as it is.
class SentenceError : public std::runtime_error
{
public:
    explicit SentenceError(const QString &sentence) : std::runtime_error(sentence.toStdString()), m_sentence(sentence) {}
    QString sentence() const { return m_sentence; }

private:
    QString m_sentence;
};

// A step of the tunnel or the firewall failed.
class TunnelError : public SentenceError
{
public:
    using SentenceError::SentenceError;
};

} // namespace kavri::tunneld
