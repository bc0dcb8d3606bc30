#pragma once

#include <QString>

#include <stdexcept>

namespace kavri::store {

// Why the helper gives up: the exit code it leaves with and a line for standard error. The
// message never carries a secret.
enum class ExitCode { Usage = 2, BadInput = 3, Storage = 4, Keys = 5 };

class StoreFailure : public std::runtime_error
{
public:
    StoreFailure(ExitCode code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(code), m_message(message)
    {}
    ExitCode code() const { return m_code; }
    QString message() const { return m_message; }

private:
    ExitCode m_code;
    QString m_message;
};

inline StoreFailure badInput(const QString &message)
{
    return {ExitCode::BadInput, message};
}

} // namespace kavri::store
