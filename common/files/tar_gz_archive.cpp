#include "files/tar_gz_archive.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace kavri::files {

namespace {

constexpr qsizetype blockSize = 512;
constexpr qsizetype nameSize = 100;

void checkName(const QByteArray &name)
{
    const bool fits = !name.isEmpty() && name.size() <= nameSize && !name.startsWith('/');
    const QList<QByteArray> parts = name.split('/');
    const bool plain =
        std::none_of(parts.begin(), parts.end(), [](const QByteArray &part) { return part.isEmpty() || part == ".."; });
    if (!fits || !plain)
        throw std::invalid_argument("not a relative archive member name of at most 100 bytes: " + name.toStdString());
}

// `value` in octal, zero-padded to fill `width` bytes of which the last is the terminating NUL.
void putOctal(char *field, qsizetype width, qint64 value)
{
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(width - 1, '0');
    std::copy(digits.begin(), digits.end(), field);
}

QByteArray header(const QByteArray &name, qint64 size, qint64 modified)
{
    QByteArray block(blockSize, '\0');
    char *h = block.data();
    std::copy(name.begin(), name.end(), h);
    putOctal(h + 100, 8, 0644);
    putOctal(h + 108, 8, 0); // owner
    putOctal(h + 116, 8, 0); // group
    putOctal(h + 124, 12, size);
    putOctal(h + 136, 12, modified);
    h[156] = '0'; // a regular file
    std::copy_n("ustar", 6, h + 257);
    std::copy_n("00", 2, h + 263);
    // The checksum is the sum of the header's bytes with its own field read as spaces.
    std::fill_n(h + 148, 8, ' ');
    unsigned sum = 0;
    for (const char byte : block)
        sum += static_cast<unsigned char>(byte);
    putOctal(h + 148, 7, sum);
    return block;
}

QByteArray gzip(const QByteArray &data)
{
    z_stream stream{};
    // 16 over the window bits asks zlib for the gzip wrapper instead of its own.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("the compressor could not start");
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("the compressor could not finish");
    return out;
}

} // namespace

QByteArray tarGzArchive(const QList<ArchiveMember> &members, const QDateTime &modified)
{
    QByteArray tar;
    for (const ArchiveMember &member : members) {
        const QByteArray name = member.name.toUtf8();
        checkName(name);
        tar += header(name, member.contents.size(), modified.toSecsSinceEpoch());
        tar += member.contents;
        tar += QByteArray((blockSize - member.contents.size() % blockSize) % blockSize, '\0');
    }
    tar += QByteArray(2 * blockSize, '\0'); // the end of the archive
    return gzip(tar);
}

} // namespace kavri::files
