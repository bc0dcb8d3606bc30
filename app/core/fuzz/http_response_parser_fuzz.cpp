// Feeds arbitrary bytes to the response parser in arbitrary pieces; the first byte picks the
// piece size, so chunk and line boundaries fall everywhere.
#include "core/http_response_parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0] % 16) + 1;
    kavri::HttpResponseParser parser(512, 4096);
    const QByteArrayView input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    for (qsizetype at = 0; at < input.size(); at += piece)
        parser.feed(input.sliced(at, std::min(piece, input.size() - at)));
    parser.finish();
    if (parser.state() == kavri::HttpResponseParser::State::Complete && parser.body().size() > 4096)
        __builtin_trap();
    return 0;
}
