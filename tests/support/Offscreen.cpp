#include "Offscreen.h"

#include <QByteArray>
#include <QtGlobal>

void UseOffscreenPlatformUnlessChosen() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}
