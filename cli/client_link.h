#pragma once

#include "command/command_protocol.h"

#include <QString>

#include <chrono>

namespace kavri {

// Where `kavri` finds the running client, and how it starts one.
struct ClientLink
{
    QString serverName;
    // `KavriVPN`, started with --background when no client answers.
    QString clientProgram;
    std::chrono::milliseconds startLimit{std::chrono::seconds(20)};
    // A connect waits for its verification; nothing a verb does takes longer than this.
    std::chrono::milliseconds answerLimit{std::chrono::minutes(10)};
};

// Sends one request to the running client (started first when none runs) and returns its
// answer; a failure says what went wrong on the way.
CommandAnswer exchange(const ClientLink &link, const CommandRequest &request);

} // namespace kavri
