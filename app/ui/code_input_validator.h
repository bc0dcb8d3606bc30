#pragma once

#include <QValidator>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// What can be typed into the sign-in code field: ASCII digits, at most six.
class CodeInputValidator : public QValidator
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};

} // namespace kavri
