// The storage helper's checks of outside input. The first byte picks what the rest is: an
// assignment for "Prepare" (JSON), or the text one of the other actions checks. Whatever a check
// accepts must be one line of parsed values, and a prepared profile must be exactly what the
// profile reader reads back and renders again: no value can add a line, a key or a section.
#include "fuzz_check.h"
#include "input_checks.h"
#include "store_failure.h"
#include "wireguard_profile.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;
using kavri::fuzz::require;
namespace store = kavri::store;

namespace {

constexpr const char *target = "store_input_fuzz";
const QString deviceKey = u"wLJ0M6zXcPzMO0Ff+qXxK8TlTnSyZ8qEd+pGO7AcAWc="_s;

bool oneLine(const QString &text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

void prepare(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return;
    QByteArray text;
    try {
        text = store::WireGuardProfile::fromAssignment(document.object(), deviceKey).text();
    } catch (const store::StoreFailure &) {
        return;
    }
    require(!text.contains('\r') && !text.contains('\0'), target, "a prepared profile holds a control character");
    kavri::TunnelProfile profile;
    try {
        profile = kavri::parseProfile(text);
    } catch (const kavri::ProfileError &) {
        require(false, target, "a prepared profile is refused by the profile reader");
    }
    require(kavri::profileText(profile) == text, target, "a prepared profile holds more than its parsed values");
}

// Runs one check; true when it accepted the text.
template<typename Check>
bool accepts(Check check)
{
    try {
        check();
        return true;
    } catch (const store::StoreFailure &) {
        return false;
    }
}

void checkText(std::uint8_t which, const QString &text)
{
    const QString what = u"The value"_s;
    bool accepted = false;
    switch (which % 5) {
    case 0:
        accepted = accepts([&] { store::checkAccountId(text); });
        break;
    case 1:
        accepted = accepts([&] { store::checkSessionToken(text); });
        break;
    case 2:
        accepted = accepts([&] { store::checkBase64(text, what); });
        break;
    case 3:
        accepted = accepts([&] { store::checkExecutablePath(text, what); });
        break;
    case 4:
        accepted = accepts([&] {
            require(kavri::ipv4NetworkList(store::checkBypassNetworks(text)) == text, target,
                    "accepted bypass networks are not written back as given");
        });
        break;
    }
    require(!accepted || oneLine(text), target, "a check let a control character through");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] == 0)
        prepare(rest);
    else
        checkText(std::uint8_t(data[0] - 1), QString::fromUtf8(rest));
    return 0;
}
