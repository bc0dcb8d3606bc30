#pragma once

#include <QString>

#include <stdexcept>

namespace kavri::tunneld {

// A step of the tunnel or the firewall failed; the sentence is the answer to the command.
class TunnelError : public std::runtime_error
{
public:
    explicit TunnelError(const QString &sentence) : std::runtime_error(sentence.toStdString()), m_sentence(sentence) {}
    QString sentence() const { return m_sentence; }

private:
    QString m_sentence;
};

} // namespace kavri::tunneld
