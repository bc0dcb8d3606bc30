// The development services' request reader, called as a connection calls it: again on all the
// bytes so far each time more arrive (the first byte picks how many). A request it takes has an
// origin-form path and exactly the body its Content-Length announced, and its cookie and JSON
// readers cope with whatever the head and body hold.
#include "devserver/http_server.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using kavri::RequestParse;
using kavri::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0] % 64) + 1;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    qsizetype end = 0;
    do {
        end = std::min(end + piece, input.size());
        kavri::HttpRequest request;
        const RequestParse result = kavri::parseHttpRequest(input.left(end), request);
        if (result == RequestParse::Done) {
            require(request.path.startsWith(u'/'), "http_request_fuzz", "a request without an origin-form path");
            require(request.body.size() == request.header("content-length").toLongLong(), "http_request_fuzz",
                    "a body that is not the announced length");
            request.cookie(QStringLiteral("session"));
            request.jsonBody();
        }
        if (result != RequestParse::Incomplete)
            break;
    } while (end < input.size());
    return 0;
}
