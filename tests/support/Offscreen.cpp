/*
 * Leaves a platform named in the environment alone, except plain offscreen, which gains a screen
 * configuration.
 */
#include "Offscreen.h"

#include <QByteArray>
#include <QtGlobal>

void UseOffscreenPlatformUnlessChosen() {
    const QByteArray Chosen = qgetenv("QT_QPA_PLATFORM");
    if (!Chosen.isEmpty() && Chosen != "offscreen") return;
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=" BRIGHTCOLOURS_DESKTOP_SCREEN));
}
