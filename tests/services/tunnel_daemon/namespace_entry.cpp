/*
 * Switches the calling thread into another network namespace and back. The constructor opens the
 * current namespace before it goes anywhere, so that the destructor has a way home, and a step
 * that fails on the way in throws with the reason from errno.
 */
#include "namespace_entry.h"

#include <QFile>

#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace kavri::test {

namespace {

int openNamespace(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open the network namespace " + path.toStdString() + ": " +
                                 std::strerror(errno));
    return fd;
}

void enter(int fd, const char *what)
{
    if (::setns(fd, CLONE_NEWNET) != 0)
        throw std::runtime_error(std::string("cannot enter ") + what + ": " + std::strerror(errno));
}

} // namespace

NamespaceEntry::NamespaceEntry(const QString &name)
{
    m_home = openNamespace(QStringLiteral("/proc/self/ns/net"));
    const int target = openNamespace(QStringLiteral("/run/netns/") + name);
    // No destructor runs for an object whose constructor throws, so both descriptors are closed
    // here before the error goes on.
    try {
        enter(target, "the world's namespace");
    } catch (...) {
        ::close(target);
        ::close(m_home);
        throw;
    }
    ::close(target);
}

NamespaceEntry::~NamespaceEntry()
{
    // Failing to get home would leave the rest of the program in a namespace about to vanish.
    if (::setns(m_home, CLONE_NEWNET) != 0)
        std::abort();
    ::close(m_home);
}

} // namespace kavri::test
