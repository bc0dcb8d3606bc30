/*
 * Turns channel values, replies and calls into text for QtTest. The overloads stand in the types'
 * own namespace, where argument-dependent lookup finds them, and QtTest deletes the returned
 * buffers.
 */
#pragma once

#include "channel/channel_value.h"
#include "channel/method_codec.h"

#include <QtTest>

// Readable values in QCOMPARE failures.
namespace kavri {

inline char *toString(const ChannelValue &value)
{
    return QTest::toString(value.toDebugString());
}

inline char *toString(const MethodReply &reply)
{
    return QTest::toString(reply.toDebugString());
}

inline char *toString(const MethodCall &call)
{
    return QTest::toString(call.method + u' ' + call.argument.toDebugString());
}

} // namespace kavri
