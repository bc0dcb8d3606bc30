// The account service's and the storage helper's JSON answers as the client reads them: strict
// UTF-8 holding one object, then each member read as text the way the model's records are. An
// accepted answer is valid UTF-8 and reads back to the same object once written out again.
#include "account/account_storage.h"
#include "account/strict_json.h"
#include "core/errors.h"
#include "fuzz_check.h"

#include <QJsonDocument>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;
using kavri::fuzz::require;

namespace {

constexpr const char *target = "account_record_fuzz";

void readMembers(const QJsonObject &record)
{
    for (auto it = record.begin(); it != record.end(); ++it) {
        kavri::jsonValueText(it.value());
        try {
            const std::optional<QString> optional = kavri::optionalString(record, it.key());
            require(optional.has_value() == it.value().isString(), target, "an optional member read wrongly");
            require(kavri::requiredString(record, it.key()) == *optional, target, "a required member read wrongly");
        } catch (const kavri::TypeError &) {}
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonObject record;
    try {
        record = kavri::decodeJsonObject(bytes, u"The answer"_s);
    } catch (const kavri::FormatError &) {
        return 0;
    } catch (const kavri::TypeError &) {
        return 0;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = utf8(bytes);
    require(!utf8.hasError(), target, "malformed UTF-8 was accepted");
    const QByteArray written = QJsonDocument(record).toJson(QJsonDocument::Compact);
    require(kavri::decodeJsonObject(written, u"The answer"_s) == record, target, "a record does not read back");
    readMembers(record);
    return 0;
}
