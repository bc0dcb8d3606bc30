/*
 * Supplies the tables that pin down the channel's binary format: values, calls and replies with
 * their exact bytes, and malformed messages with the offset at which decoding must fail. Small
 * builders turn spaced hex into bytes and make texts and nested lists too long to write out. A
 * value is a type byte followed by its content; a call is a method name and an argument, and a
 * reply starts with an envelope byte unless it is empty. Offsets and float padding count from the
 * start of the whole message.
 */
#pragma once

#include "channel/channel_value.h"
#include "channel/method_codec.h"

#include <QByteArray>
#include <QString>

#include <limits>
#include <vector>

// Messages written out byte by byte. The codec tests check them and the decoder's fuzz run
// starts from them.
namespace kavri::test {

inline QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(spaced); // spaces are skipped
}

inline ChannelValue text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A text value of `size` bytes of 'a' behind its hand-written type and size bytes.
inline QByteArray longText(const char *header, int size)
{
    return hex(header) + QByteArray(size, 'a');
}

// Each level is a list of one entry and the innermost entry is null, so depth 2 gives 0c 01 0c 01
// 00.
inline QByteArray nestedLists(int depth)
{
    return hex("0c 01").repeated(depth) + hex("00");
}

// Builds from the inside out the value that nestedLists writes as bytes: depth 2 is a list holding
// a list holding null.
inline ChannelValue nestedListValue(int depth)
{
    ChannelValue value;
    for (int i = 0; i < depth; ++i)
        value = ChannelList{value};
    return value;
}

struct ValueVector
{
    const char *name;
    QByteArray bytes; // what the encoder writes
    ChannelValue value;
};

// Vectors that must hold in both directions: the value encodes to exactly these bytes, and the
// bytes decode to the value.
inline std::vector<ValueVector> valueVectors()
{
    const auto as = [](int size) { return ChannelValue(QString(size, u'a')); };
    // A float64 starts at a multiple of 8, with zeros after its type byte. Behind 0c 02 07 02 61
    // 62 06, which is 7 bytes, one zero is enough; a float alone needs seven; and behind five
    // nulls in a list the type byte is the eighth, so none is needed. Sizes up to 253 take one
    // byte. From 254 the byte fe and a little-endian uint16 follow, and from 65536 the byte ff and
    // a uint32.
    return {
        {"null", hex("00"), {}},
        {"true", hex("01"), true},
        {"false", hex("02"), false},
        {"int32 negative", hex("03 fe ff ff ff"), qint32(-2)},
        {"int32 little-endian", hex("03 78 56 34 12"), qint32(0x12345678)},
        {"int64", hex("04 00 00 00 00 00 01 00 00"), qint64(1) << 40},
        {"int64 minimum", hex("04 00 00 00 00 00 00 00 80"), std::numeric_limits<qint64>::min()},
        {"float64 padded to 8", hex("06 00 00 00 00 00 00 00  00 00 00 00 00 00 f8 3f"), 1.5},
        {"float64 after a list header", hex("0c 01 06 00 00 00 00 00  00 00 00 00 00 00 f0 3f"), ChannelList{1.0}},
        {"float64 after a text", hex("0c 02 07 02 61 62 06 00  00 00 00 00 00 00 00 40"), ChannelList{text("ab"), 2.0}},
        {"float64 already aligned", hex("0c 06 00 00 00 00 00 06  00 00 00 00 00 00 08 40"),
         ChannelList{{}, {}, {}, {}, {}, 3.0}},
        {"empty text", hex("07 00"), QString()},
        {"two-byte UTF-8", hex("07 02 c3 a9"), text("é")},
        {"typographic apostrophe", hex("07 06 63 61 6e e2 80 99"), text("can’")},
        {"text of 253 bytes: one size byte", longText("07 fd", 253), as(253)},
        {"text of 254 bytes: 254 and a uint16", longText("07 fe fe 00", 254), as(254)},
        {"text of 65535 bytes: 254 and a uint16", longText("07 fe ff ff", 65535), as(65535)},
        {"text of 65536 bytes: 255 and a uint32", longText("07 ff 00 00 01 00", 65536), as(65536)},
        {"bytes", hex("08 03 00 ff 7f"), QByteArray::fromHex("00ff7f")},
        {"empty list", hex("0c 00"), ChannelList{}},
        {"list", hex("0c 02 03 01 00 00 00 07 01 61"), ChannelList{1, text("a")}},
        {"map", hex("0d 01 07 05 73 74 61 74 65 07 06 61 63 74 69 76 65"), ChannelMap{{text("state"), text("active")}}},
        {"nested maps", hex("0d 01 07 01 61 0d 02 07 01 62 00 07 01 63 0c 01 01"),
         ChannelMap{{text("a"), ChannelMap{{text("b"), {}}, {text("c"), ChannelList{true}}}}}},
        {"map with a non-text key", hex("0d 01 03 01 00 00 00 01"), ChannelMap{{1, true}}},
        {"lists nested 64 deep", nestedLists(64), nestedListValue(64)},
    };
}

// Accepted by the decoder although the encoder would write them differently.
inline std::vector<ValueVector> lenientVectors()
{
    // Both sizes are 1 and would fit in a single byte, so these rows can only be decoded, not
    // compared with the encoder's output.
    return {
        {"small size in the uint16 form", hex("07 fe 01 00 61"), text("a")},
        {"small size in the uint32 form", hex("08 ff 01 00 00 00 2a"), QByteArray("*")},
    };
}

// Bytes that must be refused. The offset is part of the contract, so a change in where the decoder
// notices a fault breaks these rows.
struct MalformedVector
{
    const char *name;
    QByteArray bytes;
    qsizetype offset; // where the decoder reports the fault
};

inline std::vector<MalformedVector> malformedValueVectors()
{
    // A bad type byte or bad UTF-8 is reported at the start of its value, missing content at the
    // place where that content should begin. The text 07 05 61 62 claims 5 bytes and has 2, so the
    // fault is at 2, just after the size. Counts are checked before any entry is read: two map
    // entries need at least 4 bytes, and 3 are left. Depth 64 is allowed, and the 65th list begins
    // at 64 times 2, or 128.
    return {
        {"nothing at all", {}, 0},
        {"large integer (type 5) is not ours", hex("05 01 31"), 0},
        {"typed list (type 9) is not ours", hex("09 00"), 0},
        {"type byte 255", hex("ff"), 0},
        {"int32 cut short", hex("03 01 02"), 1},
        {"int64 cut short", hex("04 01 02 03 04 05 06 07"), 1},
        {"float64 padding cut short", hex("06 00 00"), 1},
        {"float64 cut short", hex("06 00 00 00 00 00 00 00 00 00 f0"), 8},
        {"text longer than the bytes left", hex("07 05 61 62"), 2},
        {"uint16 size cut short", hex("07 fe 01"), 2},
        {"uint32 size of 4 GiB with nothing behind it", hex("08 ff ff ff ff ff"), 6},
        {"list count far beyond the bytes left", hex("0c ff ff ff ff 7f 00"), 6},
        {"map count needs two bytes per entry", hex("0d 02 00 00 00"), 2},
        {"list entry cut short", hex("0c 02 00 03 01"), 4},
        {"invalid UTF-8", hex("07 02 c3 28"), 0},
        {"overlong UTF-8", hex("07 02 c0 80"), 0},
        {"UTF-16 surrogate in UTF-8", hex("07 03 ed a0 80"), 0},
        {"bytes left over", hex("00 00"), 1},
        {"lists nested too deep", nestedLists(65), 128},
    };
}

struct CallVector
{
    const char *name;
    QByteArray bytes;
    MethodCall call;
};

// A call has no envelope: the method name comes first, encoded as a text value, and one argument
// follows directly.
inline std::vector<CallVector> callVectors()
{
    // In the float row the name and the type byte fill 4 bytes, so 4 zeros follow. Padding counted
    // from the argument would need 7. The update row keeps its map entries in the order written
    // here, which is not sorted.
    return {
        {"no argument", hex("07 08 69 6e 74 65 72 6e 65 74 00"), {QStringLiteral("internet"), {}}},
        {"flag argument", hex("07 04 6f 70 65 6e 01"), {QStringLiteral("open"), true}},
        {"float64 aligned from the start of the call",
         hex("07 01 78 06 00 00 00 00  00 00 00 00 00 00 f0 3f"),
         {QStringLiteral("x"), 1.0}},
        {"update",
         hex("07 06 75 70 64 61 74 65 0d 05"
             " 07 05 73 74 61 74 65 07 06 61 63 74 69 76 65"
             " 07 0a 6b 69 6c 6c 53 77 69 74 63 68 01"
             " 07 05 74 69 74 6c 65 07 0a 56 50 4e 20 61 63 74 69 76 65"
             " 07 07 6d 65 73 73 61 67 65 00"
             " 07 08 73 65 74 74 69 6e 67 73 02"),
         {QStringLiteral("update"),
          ChannelMap{{text("state"), text("active")},
                     {text("killSwitch"), true},
                     {text("title"), text("VPN active")},
                     {text("message"), {}},
                     {text("settings"), false}}}},
    };
}

struct ReplyVector
{
    const char *name;
    QByteArray bytes;
    MethodReply reply;
};

// An empty reply means not implemented. Otherwise 00 is followed by one value, and 01 by a code, a
// message and details, where null stands for a message or details not given.
inline std::vector<ReplyVector> replyVectors()
{
    return {
        {"not implemented", {}, MethodReply::notImplemented()},
        {"success with no value", hex("00 00"), MethodReply::success()},
        {"success with true", hex("00 01"), MethodReply::success(true)},
        {"error with a code only", hex("01 07 0e 69 6e 76 61 6c 69 64 5f 75 70 64 61 74 65 00 00"),
         MethodReply::error(QStringLiteral("invalid_update"))},
        {"error with message and details", hex("01 07 01 65 07 02 6f 6b 03 07 00 00 00"),
         MethodReply::error(QStringLiteral("e"), QStringLiteral("ok"), 7)},
    };
}

inline std::vector<MalformedVector> malformedCallVectors()
{
    // Faults inside the argument still count from the start of the call: in the last row its size
    // byte is at 4, so the missing text is reported at 5.
    return {
        {"method name not a text", hex("00 00"), 0},
        {"argument missing", hex("07 01 61"), 3},
        {"bytes left over", hex("07 01 61 00 00"), 4},
        {"malformed argument", hex("07 01 61 07 09"), 5},
    };
}

inline std::vector<MalformedVector> malformedReplyVectors()
{
    // The second byte of a reply is where its first value starts, so a code of the wrong type is
    // reported at 1. Behind the code 07 01 65 the message starts at 4, and behind a null message
    // the details start at 5.
    return {
        {"unknown envelope", hex("02 00"), 0},
        {"success without a value", hex("00"), 1},
        {"success with bytes left over", hex("00 00 00"), 2},
        {"error code not a text", hex("01 03 01 00 00 00 00 00"), 1},
        {"error message neither text nor null", hex("01 07 01 65 01 00"), 4},
        {"error without details", hex("01 07 01 65 00"), 5},
    };
}

} // namespace kavri::test
