#pragma once

#include "vpn_model/vpn_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// Declares the session model to QML, so the screens' bindings to its properties are typed.
// The model's own layer stays free of QML.
struct VpnModelType
{
    Q_GADGET
    QML_FOREIGN(kavri::VpnModel)
    QML_NAMED_ELEMENT(VpnModel)
    QML_UNCREATABLE("made by the app")
};

} // namespace kavri
