/*
 * Sorts a caught failure by its type: some messages are quoted as they came, the rest are replaced
 * by fixed sentences.
 */
#include "vpn_model/friendly.h"

#include "core/errors.h"

namespace kavri {

using namespace Qt::StringLiterals;

QString friendly(std::exception_ptr error)
{
    // `error` must hold an exception, as rethrowing a null pointer is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const FormatError &formatError) {
        return formatError.message();
    } catch (const AccountError &accountError) {
        const QString message = accountError.message();
        // A 401 is kept out of this branch: an "expired" there is about the sign-in, and would
        // otherwise read as lost VPN access.
        if (accountError.status() != 401 &&
            (message.contains(QLatin1String("expired")) || message.contains(QLatin1String("exhausted"))))
            return u"Your VPN access has ended or its data allowance is used up."_s;
        if (message.contains(QLatin1String("limit")))
            return u"Your device limit is reached. Remove an unused device in Account."_s;
        return message;
    } catch (const SocketError &) {
        return u"The connection is taking too long. Check your internet connection and try again."_s;
    } catch (const TimeoutError &) {
        return u"The connection is taking too long. Check your internet connection and try again."_s;
    } catch (...) {
        return u"We couldn\u2019t complete that request. Please try again."_s;
    }
}

} // namespace kavri
