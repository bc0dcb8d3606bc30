// The profile file and the "Configure" input: a profile that parses renders to a text that parses
// to the same profile and renders to the same text again; anything else must be a ProfileError.
#include "fuzz_check.h"
#include "protocol/tunnel_profile.h"

#include <cstddef>
#include <cstdint>

using kavri::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        kavri::decodeProfileInput(bytes);
    } catch (const kavri::ProfileError &) {}
    kavri::TunnelProfile profile;
    try {
        profile = kavri::parseProfile(bytes);
    } catch (const kavri::ProfileError &) {
        return 0;
    }
    const QByteArray rendered = kavri::profileText(profile);
    kavri::TunnelProfile again;
    try {
        again = kavri::parseProfile(rendered);
    } catch (const kavri::ProfileError &) {
        require(false, "tunnel_profile_fuzz", "a rendered profile is refused");
    }
    require(again == profile, "tunnel_profile_fuzz", "a rendered profile reads back differently");
    require(kavri::profileText(again) == rendered, "tunnel_profile_fuzz", "rendering is not stable");
    return 0;
}
