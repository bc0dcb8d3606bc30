#pragma once

#include <QString>

#include <stdexcept>

namespace kavri {

// A failure whose sentence is meant for the user and is shown as it is: a service's answer to
// the command that met it.
class SentenceError : public std::runtime_error
{
public:
    explicit SentenceError(const QString &sentence) : std::runtime_error(sentence.toStdString()), m_sentence(sentence)
    {}
    QString sentence() const { return m_sentence; }

private:
    QString m_sentence;
};

} // namespace kavri
