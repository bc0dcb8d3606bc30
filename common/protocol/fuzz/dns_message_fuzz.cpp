// DNS messages: a query the recorder accepts is answered with an answer the client reads back
// under the same id, and its name is one the client could have asked for.
#include "fuzz_check.h"
#include "protocol/dns_message.h"

#include <cstddef>
#include <cstdint>

using kavri::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray packet(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto question = kavri::dns::parseQuery(packet)) {
        require(kavri::dns::isHostName(question->name), "dns_message_fuzz", "a query with no host name accepted");
        const auto again = kavri::dns::parseQuery(kavri::dns::query(question->id, question->name));
        require(again && again->name == question->name, "dns_message_fuzz", "a name does not survive a query");
        const auto answer = kavri::dns::parseReply(kavri::dns::reply(*question, 0x7f000001));
        require(answer && answer->id == question->id, "dns_message_fuzz", "an answer lost its id");
        require(answer->answers == (question->type == 1 ? 1 : 0), "dns_message_fuzz", "a wrong answer count");
    }
    if (const auto answer = kavri::dns::parseReply(packet))
        require(answer->rcode < 16, "dns_message_fuzz", "an rcode out of range");
    return 0;
}
