#pragma once

#include "protocol/sentence_error.h"

namespace kavri::tunneld {

// A step of the tunnel or the firewall failed.
class TunnelError : public SentenceError
{
public:
    using SentenceError::SentenceError;
};

} // namespace kavri::tunneld
