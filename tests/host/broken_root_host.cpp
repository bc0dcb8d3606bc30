// KavriVPN with a root screen that does not exist, for the test of the failed start.
#include "host_main.h"

int main(int argc, char *argv[])
{
    kavri::HostOptions options;
    options.root = QUrl(QStringLiteral("qrc:/qt/qml/Kavri/App/Missing.qml"));
    return kavri::runHost(argc, argv, options);
}
