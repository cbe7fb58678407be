/*
 * Only passes the parent on to QObject.
 */
#include "update/availableupdate.h"

AvailableUpdate::AvailableUpdate(QObject *parent) : QObject(parent) {}
