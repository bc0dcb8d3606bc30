#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace kavri {

// Every failure a flow can meet is one of these (or std::invalid_argument); the model's
// `friendly` turns any of them into the text the user sees.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The account service or a flow's own check said no; `status` is the HTTP status when there was one.
class AccountError : public Error
{
public:
    explicit AccountError(const QString &message, std::optional<int> status = std::nullopt)
        : Error(message), m_status(status)
    {}
    std::optional<int> status() const { return m_status; }

private:
    std::optional<int> m_status;
};

// Carries a sentence meant for the user, shown unchanged.
class FormatError : public Error
{
public:
    using Error::Error;
};

class TimeoutError : public Error
{
public:
    using Error::Error;
};

class SocketError : public Error
{
public:
    using Error::Error;
};

// No connection to the peer could be made (refused, unreachable, dropped until the limit):
// nothing of the request reached it.
class UnreachableError : public SocketError
{
public:
    using SocketError::SocketError;
};

// A value had the wrong JSON type, or a member that must be there was missing.
class TypeError : public Error
{
public:
    using Error::Error;
};

} // namespace kavri
